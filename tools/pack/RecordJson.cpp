/*
 * Turns packed versions and raw byte strings into readable JSON values. A byte string is checked
 * for plain UTF-8 first and falls back to a hexadecimal or digest form, so invalid text does not
 * reach the JSON library as a string.
 */
#include "RecordJson.h"

#include "base/Md5.h"
#include "base/StrFormat.h"

namespace orvo::pack {

// The packed form is 8, 8 and 16 bits: 0x05010A28 gives "5.1.2600".
std::string WindowsVersionText(uint32_t v) {
  return Format("%u.%u.%u", v >> 24, (v >> 16) & 0xFF, v & 0xFFFF);
}

std::string ServicePackText(uint16_t sp) { return Format("%u.%u", sp >> 8, sp & 0xFF); }

namespace {
// Length of the valid UTF-8 sequence at s[i], 0 when invalid.
size_t Utf8SequenceLength(const std::string& s, size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  size_t n;
  uint32_t cp;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07; }
  else return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  // Rejects overlong forms, surrogates and values above 0x10FFFF. C0 80 decodes to 0, which needs
  // no second byte, so it is invalid.
  if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

bool IsPlainText(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') return false;
    size_t n = Utf8SequenceLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}
}  // namespace

TJson ByteStringJson(const std::string& s) {
  if (IsPlainText(s)) return s;
  // Longer data is only identified by length and MD5 and cannot be restored from the result,
  // unlike the hex form.
  if (s.size() > 1024)
    return {{"length", s.size()}, {"md5", MD5DigestToString(MD5Buf(s.data(), s.size()))}};
  static const char* hex = "0123456789abcdef";
  std::string h;
  for (unsigned char b : s) { h += hex[b >> 4]; h += hex[b & 15]; }
  return {{"hex", h}};
}

}  // namespace orvo::pack
