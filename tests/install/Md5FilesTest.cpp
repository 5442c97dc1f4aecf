/*
 * Compares file digests with the well-known MD5 values of "abc" and of empty input, and with the
 * digest of the same bytes held in memory. A file that cannot be opened must raise EFileError, not
 * give a digest.
 */
#include "install/Md5Files.h"

#include <gtest/gtest.h>

#include "TestFolder.h"
#include "base/Exception.h"

namespace orvo {
namespace {

TEST(GetMD5OfFile, DigestsOfFilesAndStrings) {
  TTestFolder dir;
  std::string big(200000, 'x');
  dir.WriteFile("abc", "abc");
  dir.WriteFile("big", big);
  dir.WriteFile("empty", "");
  EXPECT_EQ(MD5DigestToString(GetMD5OfFile(dir / "abc")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(MD5DigestToString(GetMD5OfFile(dir / "empty")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(GetMD5OfFile(dir / "big"), GetMD5OfString(big));  // read in several blocks
  EXPECT_EQ(MD5DigestToString(GetMD5OfString("abc")), "900150983cd24fb0d6963f7d28e17f72");
  try {
    GetMD5OfFile(dir / "missing");
    FAIL();
  } catch (const EFileError& e) {
    // 2 is ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(e.ErrorCode(), 2u);
    EXPECT_FALSE(e.Message().empty());
  }
}

}  // namespace
}  // namespace orvo
