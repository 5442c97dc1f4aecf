/*
 * Checks the string helpers against literal inputs and outputs, mostly at their edges: empty
 * strings, unbalanced quotes and double-byte characters. Functions that depend on the code page
 * take a TLeadByteSet, here the one for 932, where the bytes 95 5C form one character whose second
 * byte equals a backslash.
 */
#include "base/StringFunc.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// The string is changed in place and the number of replacements is returned. With "aaa" and a to
// aa, the search resumes after the inserted text, giving 3 replacements and six letters;
// rescanning would never end. An empty search text changes nothing.
TEST(StringFunc, StringChangeDoesNotRescanInsertedText) {
  struct Case { const char* s; const char* from; const char* to; const char* out; int count; };
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa", 3},
      {"abcabc", "bc", "", "aa", 2},
      {"{app}\\{app}", "{app}", "{app}x", "{app}x\\{app}x", 2},
      {"Abc", "a", "x", "Abc", 0},  // case-sensitive
      {"x", "", "y", "x", 0},
  };
  for (const auto& c : cases) {
    std::string s = c.s;
    EXPECT_EQ(StringChange(s, c.from, c.to), c.count) << c.s;
    EXPECT_EQ(s, c.out) << c.s;
  }
}

// AddQuotes trims first, then adds quotes when a space is left inside. An opening quote without a
// closing one doesn't count as quoted, so the text is wrapped again. RemoveQuotes strips every
// quote at both ends but doesn't trim, so an outer space protects them.
TEST(StringFunc, AddQuotesAndRemoveQuotes) {
  EXPECT_EQ(AddQuotes("a b"), "\"a b\"");
  EXPECT_EQ(AddQuotes("\"a b\""), "\"a b\"");
  EXPECT_EQ(AddQuotes("  ab \t"), "ab");
  EXPECT_EQ(AddQuotes(" a b "), "\"a b\"");
  EXPECT_EQ(AddQuotes("\"a b"), "\"\"a b\"");
  EXPECT_EQ(AddQuotes(""), "");
  EXPECT_EQ(RemoveQuotes("\"\"a\"b\"\""), "a\"b");
  EXPECT_EQ(RemoveQuotes("\"\"\""), "");
  EXPECT_EQ(RemoveQuotes(" \"a\" "), " \"a\" ");
}

// In this table a period follows last characters above '.' in code order, such as '1' and '?', but
// not '!', ')', ',' or a space.
TEST(StringFunc, AddPeriodLooksAtTheLastWholeCharacter) {
  const TLeadByteSet sjis = TLeadByteSet::ForCodePage(932);
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"", ""}, {"abc", "abc."}, {"1", "1."}, {"why?", "why?."}, {"done.", "done."},
      {"stop!", "stop!"}, {"(x)", "(x)"}, {"a,", "a,"}, {"a ", "a "}, {"x\x95\x5C", "x\x95\x5C."},
  };
  for (const auto& c : cases) EXPECT_EQ(AddPeriod(c.in, sjis), c.out) << c.in;
}

TEST(StringFunc, SmallTests) {
  const TLeadByteSet sjis = TLeadByteSet::ForCodePage(932);
  EXPECT_TRUE(IsWildcard("*.txt"));
  EXPECT_TRUE(IsWildcard("a?"));
  EXPECT_FALSE(IsWildcard("a.txt"));
  EXPECT_TRUE(IsMultiByteString("a\x95\x5C", sjis));
  EXPECT_FALSE(IsMultiByteString("a\x95\x5C", TLeadByteSet()));
  EXPECT_EQ(RemoveAccelChar("&File"), "File");
  EXPECT_EQ(RemoveAccelChar("a&&b"), "a&b");
  EXPECT_EQ(RemoveAccelChar("x&"), "x");
  // The byte pair after the first & is copied as a unit, and the & behind it is still recognised
  // and dropped.
  EXPECT_EQ(RemoveAccelChar("&\x95\x5C&x", sjis), "\x95\x5Cx");
  EXPECT_EQ(TrimTrailingBlanksAndPeriods("Access is denied.\r\n"), "Access is denied");
  EXPECT_EQ(TrimTrailingBlanksAndPeriods("x. . \t"), "x");
  EXPECT_TRUE(SameText("/UninstMode", "/UNINSTMODE"));
  EXPECT_FALSE(SameText("/UNINSTMODEX", "/UNINSTMODE"));
  EXPECT_FALSE(SameText("\xC4", "\xE4"));  // only ASCII letters fold
  EXPECT_TRUE(StartsWithText("/log=C:\\x", "/LOG="));
  EXPECT_FALSE(StartsWithText("/LO", "/LOG="));
  EXPECT_EQ(TrimTrailingBlanksAndPeriods("..."), "");
}

}  // namespace
}  // namespace orvo
