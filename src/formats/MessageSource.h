// Message source files (messages/*.txt): the readable form of one language's
// messages that the package builder compiles into a messages block.
//
//   ; comment
//   [LangOptions]
//   LanguageName=Deutsch          (UTF-8; the builder stores it as UTF-16LE)
//   LanguageID=$0407              (decimal, $hex or 0xhex)
//   DialogFontName=Tahoma
//   DialogFontSize=8
//   [Messages]
//   0 AboutSetupMenuItem=&About Setup...
//   [CustomMessages]
//   SomeKey=Some text
//
// Every one of the 221 messages appears exactly once, with its number and its
// constant name. In texts "%n" is a line break (CR LF); everything else is
// taken as written, leading and trailing blanks included.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Exception.h"
#include "formats/MessagesBlock.h"

namespace orvo {

// A source file that cannot be used; the text names the file, the line and the problem.
class EMessageSourceError : public Exception {
public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EMessageSourceError"; }
};

// The [LangOptions] section: the language entry's own settings.
struct TMessageSourceOptions {
  std::string Name;          // internal name ("en"); empty when the project gives it
  std::string LanguageName;  // display name, UTF-8
  uint32_t LanguageID = 0;
  uint32_t LanguageCodePage = 0;
  std::string DialogFontName = "Tahoma";
  int32_t DialogFontSize = 8;
  std::string TitleFontName = "Arial";
  int32_t TitleFontSize = 29;
  std::string WelcomeFontName = "Verdana";
  int32_t WelcomeFontSize = 12;
  std::string NoticeFontName = "Arial";
  int32_t NoticeFontSize = 8;
};

struct TMessageSource {
  std::string FileName;
  TMessageSourceOptions Options;
  TSetupMessageTable Messages;  // UTF-8, "%n" already turned into CR LF
  std::vector<std::pair<std::string, std::string>> CustomMessages;  // in file order
};

// Parses a source text; `fileName` is only used in error messages.
TMessageSource ParseMessageSource(std::string_view text, const std::string& fileName);
// Reads and parses a source file.
TMessageSource LoadMessageSource(const std::string& path);

// The messages block of a source: what a language entry's `Data` holds.
std::string BuildMessagesBlock(const TMessageSource& source);
// The options record the installer writes after the block for the uninstaller.
TLanguageOptionsRecord LanguageOptionsOf(const TMessageSource& source);

// The argument markers "%1".."%9" of a text, sorted and without duplicates
// ("%1 of %2, %1" gives {1, 2}); the test for translations uses it.
std::vector<int> MessageArgumentMarkers(std::string_view text);
// The wizard placeholders ("[name]", "[name/ver]", "[kb]", "[mb]") a text uses, sorted.
std::vector<std::string> MessagePlaceholders(std::string_view text);

}  // namespace orvo
