// Base-32 names, the simple string list and the WININIT.INI rename section.
#include <gtest/gtest.h>

#include "base/Base32.h"
#include "base/SimpleStringList.h"
#include "base/WininitRename.h"

namespace orvo {
namespace {

// Five digits of 5 bits each, highest first, using 0-9 and then A-V. 0x123456 splits into 1, 4,
// 13, 2, 22, which gives "14D2M". Bit 25 in the last case falls away, leaving only 31, or "V".
TEST(Base32, EncodesTheLow25Bits) {
  EXPECT_EQ(IntToBase32(0), "00000");
  EXPECT_EQ(IntToBase32(0x123456), "14D2M");
  EXPECT_EQ(IntToBase32(0x123457), "14D2N");
  EXPECT_EQ(IntToBase32(0x1FFFFFF), "VVVVV");
  EXPECT_EQ(IntToBase32(0x2000000 | 31), "0000V");
}

TEST(SimpleStringList, GrowsInTheEngineStepsAndComparesExactly) {
  TSimpleStringList l;
  std::vector<int> capacities;
  for (int i = 0; i < 100; ++i) {
    l.Add("s" + std::to_string(i));
    // Only changes of capacity are recorded. The steps are 4 up to 12, then 16 up to 76, then a
    // quarter of the current capacity: 76 + 19 = 95 and 95 + 23 = 118.
    if (capacities.empty() || capacities.back() != l.Capacity()) capacities.push_back(l.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
  EXPECT_EQ(l.Count(), 100);
  EXPECT_EQ(l[42], "s42");
  l.AddIfDoesntExist("s42");
  l.AddIfDoesntExist("S42");
  EXPECT_EQ(l.Count(), 101);
  // "S42" was added as a new string because the comparison respects case, while the second "s42"
  // was dropped.
  EXPECT_EQ(l.IndexOf("S42"), 100);
  EXPECT_EQ(l.IndexOf("nothing"), -1);
  EXPECT_THROW(l[101], std::out_of_range);
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.Capacity(), 0);
}

TEST(WininitRename, AppendsAtTheEndOfTheRenameSection) {
  struct Case {
    const char* before;
    const char* dest;
    const char* after;
  };
  // An empty destination is written as NUL. Only the first rename section is used, found
  // regardless of case and surrounding blanks; the new line goes just before the next section
  // header, or at the end of the text. Line ends come out as CRLF.
  const Case cases[] = {
      {"", "C:\\APP\\A.DLL", "[rename]\r\nC:\\APP\\A.DLL=C:\\APP\\OV-1.TMP\r\n"},
      {"", "", "[rename]\r\nNUL=C:\\APP\\OV-1.TMP\r\n"},
      {"[Rename]\nNUL=C:\\X.TMP\n[other]\nk=v\n", "C:\\APP\\A.DLL",
       "[Rename]\r\nNUL=C:\\X.TMP\r\nC:\\APP\\A.DLL=C:\\APP\\OV-1.TMP\r\n[other]\r\nk=v\r\n"},
      {"[other]\r\nk=v", "C:\\A", "[other]\r\nk=v\r\n[rename]\r\nC:\\A=C:\\APP\\OV-1.TMP\r\n"},
      {"; note\r\n  [rename]  \r\n\r\n  [x]\r\n[rename]\r\n", "C:\\A",
       "; note\r\n  [rename]  \r\n\r\nC:\\A=C:\\APP\\OV-1.TMP\r\n  [x]\r\n[rename]\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AddWininitRename(c.before, c.dest, "C:\\APP\\OV-1.TMP"), c.after) << c.before;
}

TEST(WininitRename, EnumeratesTheNamesOfTheRenameSection) {
  const char* text =
      "[boot]\r\nA=B\r\n[rename]\r\n; C=D\r\n\r\nNUL=C:\\DEL.TMP\r\nC:\\NEW.DLL=C:\\OV-1.TMP\r\nnul=\r\nnoequals\r\n"
      "=C:\\ONLY.TMP\r\n[x]\r\nE=F\r\n";
  std::vector<std::string> names;
  EnumWininitRenames(text, [&](const std::string& n) { names.push_back(n); });
  // A NUL entry gives only its right side, other entries give both sides in order, and empty
  // sides, comments and lines without "=" give nothing.
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\DEL.TMP", "C:\\NEW.DLL", "C:\\OV-1.TMP", "C:\\ONLY.TMP"}));
}

}  // namespace
}  // namespace orvo
