/*
 * Checks the packed string list byte by byte, then reads it back. Each string is a length prefix
 * and its bytes, and 0xFF ends the list. Damaged input must yield empty strings instead of an
 * error.
 */
#include <gtest/gtest.h>

#include "formats/UninstallLog.h"

namespace orvo {
namespace {

TEST(UninstallPacking, LengthPrefixes) {
  struct Case { size_t length; std::string prefix; };
  // Lengths up to 252 are their own prefix byte. 0xFD announces a 16-bit length and 0xFE a 32-bit
  // one, low byte first: 65536 gives FE 00 00 01 00.
  const Case cases[] = {
      {0, std::string("\x00", 1)},
      {252, "\xFC"},
      {253, std::string("\xFD\xFD\x00", 3)},
      {65535, "\xFD\xFF\xFF"},
      {65536, std::string("\xFE\x00\x00\x01\x00", 5)},
  };
  for (const auto& c : cases) {
    std::string s(c.length, 'a');
    std::string packed = PackUninstallStrings({s});
    EXPECT_EQ(packed, c.prefix + s + "\xFF") << c.length;
    EXPECT_EQ(UnpackUninstallStrings(packed, 1)[0], s) << c.length;
  }
}

TEST(UninstallPacking, UnpackStopsAndFillsEmpty) {
  std::string packed = PackUninstallStrings({"one", "", "three"});
  // The explicit size 12 keeps the literal from ending at the zero prefix of the empty string.
  EXPECT_EQ(packed, std::string("\x03one\x00\x05three\xFF", 12));
  EXPECT_EQ(UnpackUninstallStrings(packed, 5), (std::vector<std::string>{"one", "", "three", "", ""}));
  EXPECT_EQ(UnpackUninstallStrings(packed, 2), (std::vector<std::string>{"one", ""}));
  EXPECT_EQ(UnpackUninstallStrings("\xFF", 10), std::vector<std::string>(10));
  EXPECT_EQ(UnpackAllUninstallStrings(packed), (std::vector<std::string>{"one", "", "three"}));
  EXPECT_TRUE(UnpackAllUninstallStrings("\xFF").empty());
  // Damaged data: a length past the end, a cut 16-bit prefix, no end byte.
  EXPECT_EQ(UnpackUninstallStrings("\x02" "ab\x09xyz", 3), (std::vector<std::string>{"ab", "", ""}));
  EXPECT_EQ(UnpackUninstallStrings("\xFD\x01", 2), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(UnpackUninstallStrings("\x01z", 2), (std::vector<std::string>{"z", ""}));
}

}  // namespace
}  // namespace orvo
