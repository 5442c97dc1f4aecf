/*
 * Writes and reads strings, integers and booleans through an INI file in a temporary folder, then
 * checks and deletes keys and sections. Each test has its own folder and starts without a file,
 * and later checks build on what the same test wrote before.
 */
#include "win/IniFunc.h"

#include <gtest/gtest.h>

#include "../TestTempDir.h"

namespace orvo {
namespace {

TEST(IniFunc, ReadWriteAndIntegerRules) {
  test::TTempDir dir;
  const std::string ini = dir.File("s.ini");
  EXPECT_EQ(GetIniString("S", "k", "def", ini), "def");
  ASSERT_TRUE(SetIniString("S", "k", "value", ini));
  EXPECT_EQ(GetIniString("S", "k", "def", ini), "value");

  struct Case { const char* text; int def, min, max, want; };
  // Text that is not wholly a number, or that overflows, gives the default. A value outside min to
  // max also gives the default and is not clamped: 5 with 1 to 3 gives 9. Equal limits switch the
  // range off, so 5 with 4 to 4 stays 5.
  const Case cases[] = {
      {"12", 0, 0, 0, 12}, {"-7", 0, 0, 0, -7}, {"", 9, 0, 0, 9}, {"x1", 9, 0, 0, 9},
      {"1x", 9, 0, 0, 9}, {"5", 9, 1, 3, 9}, {"2", 9, 1, 3, 2}, {"5", 9, 4, 4, 5},
      {"99999999999", 9, 0, 0, 9},
  };
  for (const auto& c : cases) {
    SetIniString("N", "i", c.text, ini);
    EXPECT_EQ(GetIniInt("N", "i", c.def, c.min, c.max, ini), c.want) << c.text;
  }
  SetIniBool("B", "t", true, ini);
  SetIniBool("B", "f", false, ini);
  SetIniInt("B", "two", 2, ini);
  EXPECT_EQ(GetIniString("B", "t", "", ini), "1");
  EXPECT_EQ(GetIniString("B", "f", "", ini), "0");
  // Any stored number other than 0 should read as true, here 2.
  EXPECT_TRUE(GetIniBool("B", "two", false, ini));
  EXPECT_FALSE(GetIniBool("B", "f", true, ini));
  EXPECT_TRUE(GetIniBool("B", "missing", true, ini));
}

TEST(IniFunc, KeyAndSectionTests) {
  test::TTempDir dir;
  const std::string ini = dir.File("s.ini");
  SetIniString("S", "empty", "", ini);
  SetIniString("S", "likedefault", "x1234x", ini);
  // A key counts as present whatever its value, even an empty one.
  EXPECT_TRUE(IniKeyExists("S", "empty", ini));
  EXPECT_TRUE(IniKeyExists("S", "likedefault", ini));
  EXPECT_FALSE(IniKeyExists("S", "missing", ini));
  EXPECT_FALSE(IsIniSectionEmpty("S", ini));
  EXPECT_TRUE(IsIniSectionEmpty("Other", ini));
  EXPECT_TRUE(DeleteIniEntry("S", "empty", ini));
  EXPECT_FALSE(IniKeyExists("S", "empty", ini));
  EXPECT_TRUE(DeleteIniSection("S", ini));
  EXPECT_TRUE(IsIniSectionEmpty("S", ini));
}

}  // namespace
}  // namespace orvo
