// The DLL name rules of both run modes, as a table.
#include <gtest/gtest.h>

#include <set>

#include "script/DllNameHook.h"

using namespace orvo;

namespace {

// Runs ResolveDllName over a table of DLL names for Setup and the uninstaller and compares the
// resolved name, the delay-load flag and the extracted file with each row. The context given to it
// is made of small functions that touch no disk: one expands {app}, one knows a single existing
// file, and one records what would be extracted. A prefix for the other mode is expected to give
// an empty name with delay loading set, while a prefix for the running mode is stripped.
struct TRow {
  bool uninstaller;
  const char* name;
  const char* result;  // "!" + text: the error
  bool delayLoad;
  const char* extracted;  // the file extracted, "" for none
};

TEST(DllNameHook, PrefixesInBothModes) {
  const TRow rows[] = {
      {false, "setup:my.dll", "my.dll", false, ""},
      {true, "setup:my.dll", "", true, ""},
      {false, "uninstall:my.dll", "", true, ""},
      {true, "uninstall:my.dll", "my.dll", false, ""},
      {false, "setup:uninstall:my.dll", "", true, ""},
      {true, "uninstall:setup:my.dll", "", true, ""},
      {false, "{app}\\my.dll", "C:\\App\\my.dll", false, ""},
      {true, "{app}\\my.dll", "C:\\App\\my.dll", false, ""},
      {false, "files:my.dll", "C:\\Tmp\\my.dll", false, "my.dll"},
      {false, "files:there.dll", "C:\\Tmp\\there.dll", false, ""},
      {false, "setup:files:my.dll", "C:\\Tmp\\my.dll", false, "my.dll"},
      {true, "files:my.dll", "", true, ""},
      // a "files:" name is taken by its file name only: it cannot leave the temporary folder
      {false, "files:..\\..\\Windows\\evil.dll", "C:\\Tmp\\evil.dll", false, "evil.dll"},
      {false, "files:{app}\\sub/x.dll", "C:\\Tmp\\x.dll", false, "x.dll"},
      {false, "files:C:..", "!Cannot import DLL \"files:C:..\": no file name", false, ""},
      {false, "files:", "!Cannot import DLL \"files:\": no file name", false, ""},
      {false, "FILES:My.dll", "C:\\Tmp\\My.dll", false, "My.dll"},
  };
  for (const TRow& row : rows) {
    std::vector<std::string> extracted;
    // A new context and a new extracted list for each row keep one row's extraction from counting
    // in the next.
    TDllNameContext c;
    c.uninstaller = row.uninstaller;
    c.expandConst = [](std::string s) {
      size_t at = s.find("{app}");
      if (at != std::string::npos) s.replace(at, 5, "C:\\App");
      return s;
    };
    // Has no closing backslash, yet the rows expect exactly one before the file name.
    c.tempDir = "C:\\Tmp";
    // Only there.dll exists already, which is why its row expects the path but no extraction.
    c.fileExists = [](const std::string& path) { return path == "C:\\Tmp\\there.dll"; };
    c.extractFile = [&](const std::string& file) { extracted.push_back(file); };
    std::string name = row.name, error;
    bool delay = false;
    try {
      ResolveDllName(c, name, delay);
    } catch (const Exception& e) {
      error = "!" + e.Message();
    }
    SCOPED_TRACE(std::string(row.uninstaller ? "uninstaller " : "setup ") + row.name);
    // An error replaces the name in the comparison, and its "!" keeps an error text from being
    // taken for a resolved name.
    EXPECT_EQ(row.result, error.empty() ? name : error);
    EXPECT_EQ(row.delayLoad, delay);
    EXPECT_EQ(std::string(row.extracted), extracted.empty() ? std::string() : extracted[0]);
    // The check above looks only at the first extraction, so a second one would go unnoticed
    // without this limit.
    EXPECT_LE(extracted.size(), 1u);
  }
}

TEST(DllNameHook, FilesWithoutAnExtractorIsAnError) {
  TDllNameContext c;
  c.tempDir = "C:\\Tmp\\";
  // Reporting the file as absent forces the step that needs extractFile, which is left unset here.
  c.fileExists = [](const std::string&) { return false; };
  std::string name = "files:my.dll";
  bool delay = false;
  EXPECT_THROW(ResolveDllName(c, name, delay), Exception);
}

}  // namespace
