/*
 * Pins down the two substitution schemes for setup texts: numbered markers such as %1, and
 * bracketed placeholders such as [name]. Each runs through a table of inputs and results, and in
 * both an inserted text is left alone even if it looks like a marker. Between them, the built-in
 * messages are loaded into the shared tables and formatted by number.
 */
#include <gtest/gtest.h>

#include "formats/SetupMessages.h"

namespace orvo {
namespace {

TEST(FmtMessage, Table) {
  struct Case { const char* templ; std::vector<std::string> args; const char* expect; };
  // Markers without an argument stay as written, and a doubled percent sign gives one. In "%%%"
  // the first two collapse and the last stays, giving "%%".
  const Case cases[] = {
      {"%1%%", {"A"}, "A%"},
      {"100%", {}, "100%"},
      {"%1 and %3", {"a", "b"}, "a and %3"},
      {"%2-%1", {"x", "y"}, "y-x"},
      {"%0 %a", {"x"}, "%0 %a"},
      {"%%1", {"x"}, "%1"},
      {"%1", {"%2"}, "%2"},  // inserted text is not rescanned
      {"%9%1", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "91"},
      {"%1", {}, "%1"},
      {"", {"a"}, ""},
      {"no markers", {"a"}, "no markers"},
      {"%%%", {}, "%%"},
      {"%1%", {"a"}, "a%"},
  };
  for (const auto& c : cases) EXPECT_EQ(FmtMessage(c.templ, c.args), c.expect) << c.templ;
  EXPECT_EQ(FmtMessage(std::u16string_view(u"%1 \u00e4 %2"), {u"x", u"y"}), u"x \u00e4 y");
}

TEST(FmtMessage, SetupMessagesAndBuiltIns) {
  SetBuiltInSetupMessages();
  EXPECT_EQ(SetupMessages[msgAboutSetupTitle], "");
  EXPECT_EQ(FmtSetupMessage1(msgSetupFileMissing, "setup-0.bin"),
            "The file setup-0.bin is missing from the installation directory. Please correct the problem or obtain "
            "a new copy of the program.");
  EXPECT_EQ(SetupMessagesW[msgSetupFileCorrupt], u"The setup files are corrupted. Please obtain a new copy of the program.");
  // 221 is one past the last message number, 220.
  EXPECT_THROW(FmtSetupMessage(221, {}), Exception);
}

TEST(ExpandSetupMessage, Placeholders) {
  TMessageExpansion v{"My App", "My App 1.2", "1,024", "1.5"};
  struct Case { const char* text; const char* expect; };
  // Names are case-sensitive and need their closing bracket. In "[[name]]" the outer brackets are
  // plain text around the match.
  const Case cases[] = {
      {"Welcome to [name]", "Welcome to My App"},
      {"[name/ver] needs [mb] MB ([kb] KB)", "My App 1.2 needs 1.5 MB (1,024 KB)"},
      {"[name][name]", "My AppMy App"},
      {"[Name] [MB] [name", "[Name] [MB] [name"},
      {"[[name]]", "[My App]"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandMessagePlaceholders(c.text, v), c.expect) << c.text;
  // Inserted text is not rescanned.
  EXPECT_EQ(ExpandMessagePlaceholders("[name]", {"[mb]", "", "", "9"}), "[mb]");
}

}  // namespace
}  // namespace orvo
