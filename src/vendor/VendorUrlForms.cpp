/*
 * Composes the base address of the vendor's pages and decides which links may be opened.
 * VendorBaseUrl encodes the version and language but takes the server as it is, since its scheme
 * and slashes must survive. IsOpenableWebAddress looks only at the form of an address and contacts
 * nothing.
 */
#include "vendor/VendorUrlForms.h"

#include "base/Utf.h"

namespace orvo {

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool StartsWithNoCase(std::u16string_view s, std::u16string_view prefix) {
  if (s.size() < prefix.size()) return false;
  // Only s is lowered, so the prefix must be given in lower case.
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != prefix[i]) return false;
  return true;
}

}  // namespace

std::u16string PercentEncodePathPart(std::u16string_view text) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  const std::string utf8 = Utf16ToUtf8(text);
  std::u16string out;
  out.reserve(utf8.size());
  for (unsigned char c : utf8) {
    if (IsUnreserved(c)) {
      out += static_cast<char16_t>(c);
    } else {
      out += u'%';
      // The high four bits come first: a space (0x20) gives "%20", and U+00E9, two bytes in UTF-8,
      // gives "%C3%A9".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::u16string VendorBaseUrl(std::u16string_view server, std::u16string_view version,
                             std::u16string_view language) {
  while (!server.empty() && server.back() == u'/') server.remove_suffix(1);
  std::u16string url(server);
  url += u"/ui/0/";
  url += PercentEncodePathPart(version);
  url += u'/';
  url += PercentEncodePathPart(language);
  url += u'/';
  return url;
}

bool IsOpenableWebAddress(std::u16string_view url) {
  // The index of the first host character, 7 or 8 depending on the scheme.
  size_t rest;
  if (StartsWithNoCase(url, u"http://"))
    rest = 7;
  else if (StartsWithNoCase(url, u"https://"))
    rest = 8;
  else
    return false;
  // A host must follow: not empty, not straight into the path, query or fragment.
  if (rest >= url.size() || url[rest] == u'/' || url[rest] == u'?' || url[rest] == u'#' || url[rest] == u'\\')
    return false;
  // Besides ASCII controls, blanks and quotes, this refuses the controls 0x80 to 0x9F and the
  // Unicode line and paragraph separators.
  for (char16_t c : url)
    if (c <= 0x20 || c == 0x7F || c == u'"' || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029) return false;
  return true;
}

}  // namespace orvo
