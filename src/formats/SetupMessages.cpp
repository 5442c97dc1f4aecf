/*
 * Keeps the active message table in two global forms, UTF-8 and UTF-16, and turns templates from
 * it into finished text. Loading fills only the UTF-8 table, so DecodeMessagesToUnicode must run
 * afterwards before FmtSetupMessageW shows the new texts; the built-in messages do this
 * themselves. The lookups by id check the range first, then substitute either numbered arguments
 * or bracketed wizard placeholders.
 */
#include "formats/SetupMessages.h"

#include "base/Exception.h"
#include "base/Utf.h"

namespace orvo {

TSetupMessageTable SetupMessages;
std::array<std::u16string, kSetupMessageCount> SetupMessagesW;

void AssignSetupMessages(const void* block, size_t size) {
  // The block is parsed in full before the assignment, so an exception from the parser leaves the
  // old messages in place.
  SetupMessages = ParseMessagesBlock(block, size);
}

TLanguageOptionsRecord LoadSetupMessages(TByteStream& file, uint64_t offset) {
  // Clearing comes first so that a failed read leaves an empty table, not the previous language's
  // texts.
  for (auto& m : SetupMessages) m.clear();
  TLoadedMessages loaded = ReadMessagesFromStream(file, offset);
  SetupMessages = std::move(loaded.Messages);
  return loaded.Options;
}

void DecodeMessagesToUnicode() {
  for (int i = 0; i < kSetupMessageCount; ++i) SetupMessagesW[i] = Utf8ToUtf16(SetupMessages[i]);
}

void SetBuiltInSetupMessages() {
  for (auto& m : SetupMessages) m.clear();
  SetupMessages[msgSetupFileMissing] =
      "The file %1 is missing from the installation directory. Please correct the problem or obtain a new "
      "copy of the program.";
  SetupMessages[msgSetupFileCorrupt] = "The setup files are corrupted. Please obtain a new copy of the program.";
  SetupMessages[msgSetupFileCorruptOrWrongVer] =
      "The setup files are corrupted, or are incompatible with this version of Setup. Please correct the "
      "problem or obtain a new copy of the program.";
  DecodeMessagesToUnicode();
}

namespace {

template <class Str, class View>
Str FmtMessageT(View templ, const std::vector<Str>& args) {
  // With arguments "3" and "5", "%1 of %2%%" becomes "3 of 5%". Arguments after the ninth are
  // ignored, because a reference is a single digit.
  Str out;
  size_t argc = args.size() < 9 ? args.size() : 9;
  size_t i = 0;
  while (i < templ.size()) {
    size_t pct = templ.find(typename View::value_type('%'), i);
    if (pct == View::npos) {
      out.append(templ.substr(i));
      break;
    }
    out.append(templ.substr(i, pct - i));
    if (pct + 1 >= templ.size()) {  // a "%" at the end stays
      out.push_back('%');
      break;
    }
    auto c = templ[pct + 1];
    // The test against '1' comes first so that the subtraction cannot go negative.
    if (c >= '1' && static_cast<size_t>(c - '0') <= argc) {
      out.append(args[c - '1']);
      i = pct + 2;
    } else {
      // With two arguments, "%3" emits "%" here and the "3" is copied as plain text in the next
      // round. "%%" skips both characters, so "%%1" gives "%1".
      out.push_back('%');
      i = c == '%' ? pct + 2 : pct + 1;
    }
  }
  return out;
}

// Validates an id before it indexes a table: a bad id is a programming error.
int CheckedId(int id) {
  if (id < 0 || id >= kSetupMessageCount) throw Exception("Internal error: bad message number");
  return id;
}

}  // namespace

std::string FmtMessage(std::string_view templ, const std::vector<std::string>& args) {
  return FmtMessageT<std::string>(templ, args);
}
std::u16string FmtMessage(std::u16string_view templ, const std::vector<std::u16string>& args) {
  return FmtMessageT<std::u16string>(templ, args);
}
std::string FmtSetupMessage(int id, const std::vector<std::string>& args) {
  return FmtMessage(SetupMessages[CheckedId(id)], args);
}
std::string FmtSetupMessage1(int id, std::string_view arg1) {
  return FmtMessage(SetupMessages[CheckedId(id)], std::vector<std::string>{std::string(arg1)});
}
std::u16string FmtSetupMessageW(int id, const std::vector<std::u16string>& args) {
  return FmtMessage(SetupMessagesW[CheckedId(id)], args);
}

std::string ExpandMessagePlaceholders(std::string_view text, const TMessageExpansion& values) {
  struct Rule { std::string_view key; const std::string* value; };
  // Each key ends in "]", so none is a prefix of another and the order of the rules does not
  // matter.
  const Rule rules[] = {{"[name]", &values.Name}, {"[name/ver]", &values.NameVer},
                        {"[kb]", &values.KB}, {"[mb]", &values.MB}};
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const Rule* hit = nullptr;
    if (text[i] == '[')
      for (const auto& r : rules)
        if (text.substr(i, r.key.size()) == r.key) { hit = &r; break; }
    if (hit) {
      out += *hit->value;
      i += hit->key.size();
    } else {
      // An unknown or cut-off placeholder such as "[na" is copied character by character.
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::string ExpandSetupMessage(int id, const TMessageExpansion& values) {
  return ExpandMessagePlaceholders(SetupMessages[CheckedId(id)], values);
}

}  // namespace orvo
