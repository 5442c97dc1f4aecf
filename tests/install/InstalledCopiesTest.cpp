// The installed-copies table: which file holds each location entry's data.
#include <gtest/gtest.h>

#include "install/InstalledCopies.h"

namespace orvo {
namespace {

TEST(InstalledCopies, RecordingAPathClearsOtherSlotsNamingTheSameFile) {
  TInstalledCopies copies(3);
  copies.Record(0, "C:\\App\\a.txt");
  copies.Record(1, "C:\\App\\b.txt");
  EXPECT_EQ(copies.Get(0), "C:\\App\\a.txt");
  // The same file in other letter case now holds location 2's data.
  copies.Record(2, "c:\\app\\A.TXT");
  EXPECT_EQ(copies.Get(0), "");
  EXPECT_EQ(copies.Get(1), "C:\\App\\b.txt");
  EXPECT_EQ(copies.Get(2), "c:\\app\\A.TXT");
  // A slot takes its newest file.
  copies.Record(1, "C:\\App\\c.txt");
  EXPECT_EQ(copies.Get(1), "C:\\App\\c.txt");
}

TEST(InstalledCopies, IndexesOutsideTheTableHoldNothing) {
  TInstalledCopies copies(1);
  copies.Record(5, "C:\\x");
  copies.Record(-1, "C:\\y");
  EXPECT_EQ(copies.Get(5), "");
  EXPECT_EQ(copies.Get(-1), "");
  EXPECT_EQ(copies.Get(0), "");
}

}  // namespace
}  // namespace orvo
