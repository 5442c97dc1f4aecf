/*
 * Turns the text form of one language's messages into a TMessageSource. The parser walks the text
 * line by line, remembers the current section and hands each entry to the code for that section.
 * The first problem ends the parse with an exception naming the file and, where there is one, the
 * line. Whether all messages are present can only be judged after the last line. Loading from disk
 * goes through the same parser, and the remaining functions work on its result or on single texts.
 */
#include "formats/MessageSource.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <type_traits>

#include "base/ByteStream.h"
#include "base/StrFormat.h"
#include "formats/MsgIds.h"

namespace orvo {
namespace {

// Whether `s` is well-formed UTF-8 (no overlong forms, no surrogates, <= U+10FFFF).
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<uint8_t>(s[i]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) { ++i; continue; }
    // n is the number of continuation bytes. C0 and C1 are left out because they could only begin
    // overlong forms.
    if (c >= 0xC2 && c <= 0xDF) { n = 1; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 2; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 3; cp = c & 0x07; }
    else return false;
    // i + n is the index of the last byte needed. A three-byte lead at index 0 of a two-byte text
    // gives 2 >= 2 and is refused before the loop reads past the end.
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      auto d = static_cast<uint8_t>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = cp << 6 | (d & 0x3F);
    }
    // Catches what the lead byte alone does not show: E0 80 80 decodes to 0 (overlong), ED A0 80
    // to D800 (surrogate), F4 90 80 80 to 110000 (too large).
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

// "%n" becomes CR LF; "%%" is kept whole so that "%%n" stays a literal "%n".
std::string UnescapeText(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A "%" at the very end has no partner and is copied as it is, as are markers such as "%1".
    if (s[i] == '%' && i + 1 < s.size()) {
      if (s[i + 1] == 'n') { out += "\r\n"; ++i; continue; }
      if (s[i + 1] == '%') { out += "%%"; ++i; continue; }
    }
    out.push_back(s[i]);
  }
  return out;
}

// Accepts decimal, $hex and 0xhex, so "$0407" gives 1031. The range spans both int32_t and
// uint32_t because option fields of either type use it. On failure `out` is left alone. The text
// must hold no zero byte, which would pass for its end; Parse refuses such lines first.
bool ParseNumber(std::string_view v, int64_t& out) {
  std::string s(v);
  int base = 10;
  size_t start = 0;
  if (!s.empty() && s[0] == '$') { base = 16; start = 1; }
  else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) { base = 16; start = 2; }
  else if (!s.empty() && s[0] == '-') { start = 0; }
  if (start >= s.size()) return false;
  char* end = nullptr;
  long long n = std::strtoll(s.c_str() + start, &end, base);
  // A lone "-" or "0x" stops before the end and fails here. Values too big for strtoll come back
  // clamped and fail the range test.
  if (*end != '\0' || n < INT32_MIN || n > UINT32_MAX) return false;
  out = n;
  return true;
}

// Serves a single Parse call, as the line count is not reset for another. It keeps a view of the
// text and a reference to the file name, so both must outlive it.
class TSourceParser {
public:
  TSourceParser(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName) {}

  TMessageSource Parse() {
    TMessageSource src;
    src.FileName = fileName_;
    // Separate flags are needed because a message may be empty: an entry with nothing after "="
    // still counts as present.
    std::vector<bool> seen(kSetupMessageCount, false);
    // The byte order mark is valid UTF-8 and would otherwise stay glued to the first line, hiding
    // a section header there.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    enum { None, Options, Messages, Custom } section = None;
    size_t pos = 0;
    while (pos < text_.size()) {
      size_t eol = text_.find('\n', pos);
      std::string_view line = text_.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
      pos = eol == std::string_view::npos ? text_.size() : eol + 1;
      // Counted before any check so that Fail reports lines from 1, comments and empty lines
      // included.
      ++lineNo_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!IsValidUtf8(line)) Fail("the line is not valid UTF-8");
      if (line.find('\0') != std::string_view::npos) Fail("the line contains a zero byte");
      if (line.empty() || line[0] == ';') continue;
      // A lone "[" does not match, so the line has at least two characters and size() - 2 cannot
      // wrap.
      if (line.front() == '[' && line.back() == ']') {
        std::string_view name = line.substr(1, line.size() - 2);
        if (name == "LangOptions") section = Options;
        else if (name == "Messages") section = Messages;
        else if (name == "CustomMessages") section = Custom;
        else Fail(Format("unknown section \"%.*s\"", int(name.size()), name.data()));
        continue;
      }
      // Only the first "=" separates, so a text may contain more of them. Blanks around it stay
      // part of the key or the value.
      size_t eq = line.find('=');
      if (eq == std::string_view::npos) Fail("\"=\" expected");
      std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
      switch (section) {
        // Fail does not return, so control cannot run on into the next case.
        case None: Fail("an entry before the first section");
        case Options: Option(src.Options, key, value); break;
        case Messages: Message(src, seen, key, value); break;
        case Custom:
          if (key.empty()) Fail("a custom message needs a name");
          src.CustomMessages.emplace_back(std::string(key), UnescapeText(value));
          break;
      }
    }
    for (int i = 0; i < kSetupMessageCount; ++i)
      if (!seen[i]) {
        // A missing message belongs to no line; 0 makes Fail leave the number out.
        lineNo_ = 0;
        Fail(Format("message %d (%s) is missing", i, SetupMessageName(i)));
      }
    return src;
  }

private:
  [[noreturn]] void Fail(const std::string& what) {
    if (lineNo_ > 0) throw EMessageSourceError(Format("%s(%d): %s", fileName_.c_str(), lineNo_, what.c_str()));
    throw EMessageSourceError(Format("%s: %s", fileName_.c_str(), what.c_str()));
  }

  // Options not named in the file keep the defaults of TMessageSourceOptions; a repeated key
  // replaces the earlier value.
  void Option(TMessageSourceOptions& o, std::string_view key, std::string_view value) {
    auto text = [&](std::string& field) { field = std::string(value); };
    auto number = [&](auto& field) {
      int64_t n;
      if (!ParseNumber(value, n)) Fail(Format("\"%.*s\" is not a number", int(value.size()), value.data()));
      // decltype(field) is a reference type, and the cast needs the plain integer type behind it.
      field = static_cast<std::remove_reference_t<decltype(field)>>(n);
    };
    if (key == "Name") text(o.Name);
    else if (key == "LanguageName") text(o.LanguageName);
    else if (key == "LanguageID") number(o.LanguageID);
    else if (key == "LanguageCodePage") number(o.LanguageCodePage);
    else if (key == "DialogFontName") text(o.DialogFontName);
    else if (key == "DialogFontSize") number(o.DialogFontSize);
    else if (key == "TitleFontName") text(o.TitleFontName);
    else if (key == "TitleFontSize") number(o.TitleFontSize);
    else if (key == "WelcomeFontName") text(o.WelcomeFontName);
    else if (key == "WelcomeFontSize") number(o.WelcomeFontSize);
    else if (key == "NoticeFontName") text(o.NoticeFontName);
    else if (key == "NoticeFontSize") number(o.NoticeFontSize);
    else Fail(Format("unknown option \"%.*s\"", int(key.size()), key.data()));
  }

  void Message(TMessageSource& src, std::vector<bool>& seen, std::string_view key, std::string_view value) {
    size_t sp = key.find(' ');
    if (sp == std::string_view::npos) Fail("\"NUMBER Name=Text\" expected");
    std::string_view num = key.substr(0, sp), name = key.substr(sp + 1);
    int64_t id;
    // The digit test comes first because ParseNumber would also take "-1" or "$10". It also
    // guarantees that id is not negative when used as an index below.
    if (num.empty() || !std::all_of(num.begin(), num.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        !ParseNumber(num, id) || id >= kSetupMessageCount)
      Fail(Format("\"%.*s\" is not a message number (0..220)", int(num.size()), num.data()));
    // Number and name must agree, so an entry filed under the wrong number is caught here.
    if (name != SetupMessageName(int(id)))
      Fail(Format("message %d is named \"%s\", not \"%.*s\"", int(id), SetupMessageName(int(id)), int(name.size()),
                  name.data()));
    if (seen[id]) Fail(Format("message %d appears twice", int(id)));
    seen[id] = true;
    src.Messages[id] = UnescapeText(value);
  }

  std::string_view text_;
  const std::string& fileName_;
  int lineNo_ = 0;
};

}  // namespace

TMessageSource ParseMessageSource(std::string_view text, const std::string& fileName) {
  return TSourceParser(text, fileName).Parse();
}

TMessageSource LoadMessageSource(const std::string& path) {
  std::string text;
  try {
    auto file = OpenFileStream(path, FileOpenMode::Read);
    uint64_t size = file->Size();
    // Checked before memory is reserved, and it keeps the cast to 32 bits lossless. This exception
    // is not an EFileError, so the handler below does not wrap it again.
    if (size > 16 * 1024 * 1024) throw EMessageSourceError(path + ": the file is too large for a message source");
    text.resize(size);
    file->ReadExact(text.data(), static_cast<uint32_t>(size));
  } catch (const EFileError& e) {
    throw EMessageSourceError(path + ": " + e.Message());
  }
  return ParseMessageSource(text, path);
}

std::string BuildMessagesBlock(const TMessageSource& source) { return BuildMessagesBlock(source.Messages); }

TLanguageOptionsRecord LanguageOptionsOf(const TMessageSource& source) {
  return {source.Options.DialogFontName, source.Options.DialogFontSize};
}

std::vector<int> MessageArgumentMarkers(std::string_view text) {
  std::vector<int> out;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '%') continue;
    char c = text[i + 1];
    if (c >= '1' && c <= '9') out.push_back(c - '0');
    // Steps over the second character of the pair. In "%%1" the two percent signs are consumed
    // together, so the 1 is not taken for a marker.
    if (c == '%' || (c >= '1' && c <= '9')) ++i;
  }
  // unique only drops equal neighbours, so sorting must come first: {1, 2, 1} becomes {1, 1, 2},
  // then {1, 2}.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<std::string> MessagePlaceholders(std::string_view text) {
  std::vector<std::string> out;
  for (const char* key : {"[name]", "[name/ver]", "[kb]", "[mb]"})
    if (text.find(key) != std::string_view::npos) out.push_back(key);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace orvo
