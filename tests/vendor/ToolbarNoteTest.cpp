#include "vendor/ToolbarNote.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(ToolbarNote, SplitsAroundTheTwoLinks) {
  const struct { const wchar_t* text; bool eastAsian; const wchar_t* note; const wchar_t* andText; } cases[] = {
      {L"By installing the Google Toolbar, you agree to the Google Toolbar %s and %s.", false,
       L"By installing the Google Toolbar, you agree to the Google Toolbar ", L"and "},
      {L"Mit %s und %s.", false, L"Mit ", L"und "},
      // the one character after the first marker is dropped, whatever it is
      {L"A %s,B %s", false, L"A ", L"B "},
      {L"%s%s", false, L"", L"s"},
      // no second marker: the rest after the first
      {L"Terms %s only", false, L"Terms ", L"only"},
      {L"Terms %s", false, L"Terms ", L""},
      // no marker at all: the whole text
      {L"No links here", false, L"No links here", L""},
      // East Asian: whole text, no "and" piece
      {L"\u540c\u610f %s \u3068 %s", true, L"\u540c\u610f %s \u3068 %s", L""},
      {L"", false, L"", L""},
  };
  for (const auto& c : cases) {
    const TToolbarNote n = SplitToolbarNote(c.text, c.eastAsian);
    EXPECT_EQ(n.Note, c.note) << testing::PrintToString(std::wstring(c.text));
    EXPECT_EQ(n.And, c.andText) << testing::PrintToString(std::wstring(c.text));
  }
}

}  // namespace
}  // namespace orvo
