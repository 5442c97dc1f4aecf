// The active language's messages: two parallel tables of 221 entries, the UTF-8
// bytes (`SetupMessages`) and their UTF-16 decoding (`SetupMessagesW`), and the
// formatting of a message with its arguments.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/Exception.h"
#include "formats/MessagesBlock.h"
#include "formats/MsgIds.h"

namespace orvo {

extern TSetupMessageTable SetupMessages;
extern std::array<std::u16string, kSetupMessageCount> SetupMessagesW;

// Validates an in-memory block and makes its messages the table; raises
// Exception(kMessagesCorruptText) and leaves the table unchanged on a fault.
void AssignSetupMessages(const void* block, size_t size);
inline void AssignSetupMessages(std::string_view block) { AssignSetupMessages(block.data(), block.size()); }

// The uninstaller's load: empties the table, then reads the block at `offset`
// of `fileName` and the language options record behind it, which it returns.
// A missing file raises the "Messages file ... is missing" error, a damaged one
// the corrupt-file error; other file errors propagate.
TLanguageOptionsRecord LoadSetupMessages(const std::string& fileName, uint64_t offset);
// The same over an already opened stream.
TLanguageOptionsRecord LoadSetupMessages(TByteStream& file, uint64_t offset);

// Where the uninstaller `exePath` keeps its messages: its own "OMsg" tail, or
// else the ".msg" file beside it at offset 0.
struct TMessagesLocation {
  std::string FileName;
  uint64_t Offset = 0;
};
TMessagesLocation LocateUninstallerMessages(const std::string& exePath);
// `path` with its extension (after the last "." behind the last "\" or "/")
// replaced by `ext`, or `ext` appended when it has none.
std::string ChangeFileExtension(const std::string& path, const std::string& ext);

// Rebuilds SetupMessagesW from SetupMessages.
void DecodeMessagesToUnicode();

// Gives messages 148, 149 and 150 their built-in English texts, so the setup
// data can fail before a language is loaded; the rest of the table is emptied.
void SetBuiltInSetupMessages();

// Expands "%1".."%9" with the arguments: a digit from 1 up to the number of
// arguments inserts that argument (not rescanned); "%%" gives "%"; any other
// "%" stays, also at the end of the template.
std::string FmtMessage(std::string_view templ, const std::vector<std::string>& args);
std::u16string FmtMessage(std::u16string_view templ, const std::vector<std::u16string>& args);
// FmtMessage over message `id` of SetupMessages (UTF-8) or SetupMessagesW.
std::string FmtSetupMessage(int id, const std::vector<std::string>& args);
std::string FmtSetupMessage1(int id, std::string_view arg1);
std::u16string FmtSetupMessageW(int id, const std::vector<std::u16string>& args);

// The wizard's substitutions: each occurrence of a placeholder, left to right,
// case-sensitive, without rescanning what was inserted.
struct TMessageExpansion {
  std::string Name;     // "[name]": the expanded application name
  std::string NameVer;  // "[name/ver]": the expanded name-and-version text
  std::string KB;       // "[kb]": the required space in kilobytes, as the wizard formats it
  std::string MB;       // "[mb]": the same in megabytes
};
std::string ExpandMessagePlaceholders(std::string_view text, const TMessageExpansion& values);
// ExpandMessagePlaceholders over message `id` of SetupMessages.
std::string ExpandSetupMessage(int id, const TMessageExpansion& values);

}  // namespace orvo
