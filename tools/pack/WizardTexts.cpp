/*
 * Turns the bytes of a license or information file into the form the package stores.
 * ReadWizardText loads the file and notes whether its name ends in .rtf; WizardText then lets RTF
 * through, decodes or validates other text, and converts line breaks last. The checks here throw
 * an Exception whose message starts with the caller's `where`.
 */
#include "WizardTexts.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "base/Exception.h"
#include "base/Utf.h"

namespace orvo::pack {
namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool EndsWithRtf(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".rtf";
}

// Expects the byte order mark to be cut off already. Little-endian bytes 41 00 give the unit
// 0x0041; big-endian text holds them as 00 41.
std::string FromUtf16(const std::string& bytes, bool bigEndian, const std::string& where) {
  if (bytes.size() % 2) throw Exception(where + ": UTF-16 text with an odd number of bytes");
  std::u16string w;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    const auto a = uint8_t(bytes[i]), b = uint8_t(bytes[i + 1]);
    w.push_back(char16_t(bigEndian ? a << 8 | b : b << 8 | a));
  }
  return Utf16ToUtf8(w);
}

// LF and lone CR become CR LF.
std::string WindowsLineBreaks(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 32);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += "\r\n";
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += "\r\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::string WizardText(const std::string& bytes, bool rtfName, const std::string& where) {
  std::string text = bytes;
  // Dropped before the other tests, so a file holding just the mark counts as empty and RTF behind
  // a mark is still recognised.
  if (StartsWith(text, "\xEF\xBB\xBF")) text.erase(0, 3);
  if (text.empty()) throw Exception(where + ": the file is empty");
  if (StartsWith(text, "{\\rtf")) return text;
  if (rtfName) throw Exception(where + ": not an RTF file (it does not begin with \"{\\rtf\")");
  if (StartsWith(text, "\xFF\xFE")) text = FromUtf16(text.substr(2), false, where);
  else if (StartsWith(text, "\xFE\xFF")) text = FromUtf16(text.substr(2), true, where);
  // Valid UTF-8 survives the round trip; malformed bytes come back as U+FFFD.
  else if (Utf16ToUtf8(Utf8ToUtf16(text)) != text)
    throw Exception(where + ": neither RTF nor UTF-8 text (save it as UTF-8, or as RTF)");
  // Checked after decoding, since UTF-16 bytes normally contain zeros. It also stops UTF-16
  // without a mark, whose ASCII letters and zero bytes pass as valid UTF-8.
  if (text.find('\0') != std::string::npos) throw Exception(where + ": the text contains a zero character");
  return WindowsLineBreaks(text);
}

std::string ReadWizardText(const std::string& path, const std::string& where) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception(where + ": cannot read \"" + path + "\"");
  return WizardText(std::string(std::istreambuf_iterator<char>(in), {}), EndsWithRtf(path), where);
}

}  // namespace orvo::pack
