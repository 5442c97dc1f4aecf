/*
 * Checks the text form of the setup messages, from the shipped language sources to a parsed and
 * compiled table. English is compared with the built-in texts, and German with English, marker by
 * marker. Both are then compiled into a block and loaded into the shared SetupMessages table,
 * which must equal the parsed source. A generated source finally exercises escapes and the exact
 * error text, with its line number, for one edit at a time.
 */
#include <gtest/gtest.h>

#include "formats/MessageSource.h"
#include "formats/SetupMessages.h"

namespace orvo {
namespace {

// ORVO_MESSAGES_DIR has to come from the build; file names are appended with their own leading
// slash.
const std::string kDir = ORVO_MESSAGES_DIR;

// The printf-style markers ("%s", "%d") of the few messages the vendor's
// download code formats itself, in order.
std::vector<std::string> PrintfMarkers(const std::string& s) {
  std::vector<std::string> out;
  // Writing i + 1 < size instead of i < size - 1 keeps an empty string from wrapping the unsigned
  // bound.
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == '%' && (s[i + 1] == 's' || s[i + 1] == 'd')) out.push_back(s.substr(i, 2));
  return out;
}

TEST(MessageSource, EnglishIsCompleteAndCarriesTheBuiltInTexts) {
  TMessageSource en = LoadMessageSource(kDir + "/English.txt");
  EXPECT_EQ(en.Options.LanguageName, "English");
  EXPECT_EQ(en.Options.LanguageID, 0x0409u);
  // Fills the shared table that the next line compares against, so it must run first.
  SetBuiltInSetupMessages();
  for (int id : {148, 149, 150}) EXPECT_EQ(en.Messages[id], SetupMessages[id]) << id;
  for (int id = 0; id < kSetupMessageCount; ++id)
    if (id != msgBeveledLabel && id != msgUnused185) {
      EXPECT_FALSE(en.Messages[id].empty()) << id;
    }
  EXPECT_EQ(en.Messages[msgSetupWindowTitle], "%1 Setup");
  EXPECT_EQ(en.Messages[msgErrorRegCreateKey], "An error occurred while creating the registry key:\r\n%1\\%2");
}

TEST(MessageSource, GermanHasTheSameMarkersAsEnglish) {
  TMessageSource en = LoadMessageSource(kDir + "/English.txt");
  TMessageSource de = LoadMessageSource(kDir + "/German.txt");
  EXPECT_EQ(de.Options.LanguageID, 0x0407u);
  for (int id = 0; id < kSetupMessageCount; ++id) {
    SCOPED_TRACE(std::to_string(id) + " " + SetupMessageName(id));
    EXPECT_EQ(MessageArgumentMarkers(de.Messages[id]), MessageArgumentMarkers(en.Messages[id]));
    EXPECT_EQ(MessagePlaceholders(de.Messages[id]), MessagePlaceholders(en.Messages[id]));
    // Order counts here, since printf-style arguments are taken by position: a translation that
    // swapped "%s" and "%d" would read the wrong ones.
    EXPECT_EQ(PrintfMarkers(de.Messages[id]), PrintfMarkers(en.Messages[id]));
    EXPECT_EQ(de.Messages[id].empty(), en.Messages[id].empty());
  }
}

TEST(MessageSource, CompiledBlockLoadsBack) {
  for (const char* name : {"/English.txt", "/German.txt"}) {
    TMessageSource src = LoadMessageSource(kDir + name);
    std::string block = BuildMessagesBlock(src);
    // Overwrites the shared table on each pass, so the German pass also shows that no English text
    // is left behind.
    AssignSetupMessages(block);
    EXPECT_EQ(SetupMessages, src.Messages) << name;
    TLanguageOptionsRecord o = LanguageOptionsOf(src);
    EXPECT_EQ(o.DialogFontName, src.Options.DialogFontName);
  }
}

TEST(MessageSource, SyntaxAndEscapes) {
  std::string text = "\xEF\xBB\xBF; comment\r\n[LangOptions]\r\nLanguageID=0x0c07\r\nDialogFontSize=-9\r\n[Messages]\r\n";
  for (int i = 0; i < kSetupMessageCount; ++i) text += std::to_string(i) + " " + SetupMessageName(i) + "=t" + std::to_string(i) + "\r\n";
  text += "[CustomMessages]\nGreeting=Hi %1%nthere %%n\n";
  std::string edited = text;
  // Searching up to the carriage return keeps "=t5" from matching "=t50". The spaces around the
  // new text must survive parsing.
  edited.replace(edited.find("=t5\r"), 4, "= a%nb %%n \r");
  TMessageSource s = ParseMessageSource(edited, "x.txt");
  EXPECT_EQ(s.Options.LanguageID, 0x0C07u);
  EXPECT_EQ(s.Options.DialogFontSize, -9);
  EXPECT_EQ(s.Messages[5], " a\r\nb %%n ");
  // Parsing turns "%n" into a line break but leaves "%%n" doubled; formatting then halves it to
  // "%n".
  EXPECT_EQ(FmtMessage(s.Messages[5], {}), " a\r\nb %n ");
  ASSERT_EQ(s.CustomMessages.size(), 1u);
  EXPECT_EQ(s.CustomMessages[0].second, "Hi %1\r\nthere %%n");

  struct Case { std::string from, to, error; };
  // Each case replaces the first match in a fresh copy of the valid text. A missing message
  // belongs to no line, so its error carries the file name alone. The text with a zero byte needs
  // an explicit length, or the literal would end at that byte.
  const Case cases[] = {
      {"[Messages]", "[Mesages]", "x.txt(5): unknown section \"Mesages\""},
      {"0 AboutSetupMenuItem=t0", "0 AboutSetupMenu=t0", "x.txt(6): message 0 is named \"AboutSetupMenuItem\", not \"AboutSetupMenu\""},
      {"1 AboutSetupMessage=t1", "0 AboutSetupMenuItem=t1", "x.txt(7): message 0 appears twice"},
      {"2 AboutSetupNote=t2\r\n", "", "x.txt: message 2 (AboutSetupNote) is missing"},
      {"3 AboutSetupTitle=t3", "300 AboutSetupTitle=t3", "x.txt(9): \"300\" is not a message number (0..220)"},
      {"4 AdminPrivilegesRequired=t4", "4AdminPrivilegesRequired", "x.txt(10): \"=\" expected"},
      {"LanguageID=0x0c07", "LanguageID=abc", "x.txt(3): \"abc\" is not a number"},
      {"LanguageID=0x0c07", "Colour=red", "x.txt(3): unknown option \"Colour\""},
      {"=t6\r", "=\xC3(\r", "x.txt(12): the line is not valid UTF-8"},
      {"; comment", "stray=1", "x.txt(1): an entry before the first section"},
      {"=t7\r", std::string("=a\0b\r", 5), "x.txt(13): the line contains a zero byte"},
  };
  for (const auto& c : cases) {
    std::string t = text;
    size_t at = t.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    t.replace(at, c.from.size(), c.to);
    try {
      ParseMessageSource(t, "x.txt");
      ADD_FAILURE() << "accepted: " << c.error;
    } catch (const EMessageSourceError& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
  }
}

}  // namespace
}  // namespace orvo
