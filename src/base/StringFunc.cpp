/*
 * Byte-string helpers for replacing, comparing, trimming and quoting; only StringChange edits its
 * argument in place. AddPeriod and RemoveAccelChar find character borders through PathLastChar and
 * CharLengthAt, while trimming and quoting look at single bytes.
 */
#include "base/StringFunc.h"

#include "base/PathFunc.h"

namespace orvo {

int StringChange(std::string& s, std::string_view from, std::string_view to) {
  if (from.empty()) return 0;
  int count = 0;
  std::string r;
  size_t pos = 0;
  for (;;) {
    size_t hit = s.find(from, pos);
    if (hit == std::string::npos) break;
    r.append(s, pos, hit - pos);
    r.append(to);
    // The search goes on behind the match in the old text, so matches never overlap: "aaa" with
    // "aa" changed to "b" gives "ba".
    pos = hit + from.size();
    ++count;
  }
  if (count) {
    r.append(s, pos, std::string::npos);
    s = std::move(r);
  }
  return count;
}

namespace {
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool StartsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

std::string AddQuotes(std::string_view s) {
  std::string r = Trim(s);
  bool quoted = r.size() >= 2 && r.front() == '"' && r.back() == '"';
  if (r.find(' ') != std::string::npos && !quoted) r = '"' + r + '"';
  return r;
}

std::string RemoveQuotes(std::string_view s) {
  // The second loop stops at b, so a text of quotes alone gives an empty string.
  size_t b = 0, e = s.size();
  while (b < e && s[b] == '"') ++b;
  while (e > b && s[e - 1] == '"') --e;
  return std::string(s.substr(b, e - b));
}

std::string AddPeriod(std::string_view s, const TLeadByteSet& lead) {
  std::string r(s);
  size_t last = PathLastChar(s, lead);
  // Without the unsigned cast, bytes from 0x80 up could compare as negative and get no period.
  if (last != std::string_view::npos && static_cast<unsigned char>(s[last]) > '.') r += '.';
  return r;
}

bool IsWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

bool IsMultiByteString(std::string_view s, const TLeadByteSet& lead) {
  for (char c : s)
    if (lead.Contains(static_cast<uint8_t>(c))) return true;
  return false;
}

std::string RemoveAccelChar(std::string_view s, const TLeadByteSet& lead) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t len = CharLengthAt(s, i, lead);
    // Only a single-byte "&" counts; the same value inside a double-byte character is copied with
    // it.
    if (len == 1 && s[i] == '&') {
      ++i;  // drop the "&"; the character after it is copied whole below
      // A lone "&" at the end is dropped, having no character to keep.
      if (i >= s.size()) break;
      len = CharLengthAt(s, i, lead);
    }
    r.append(s.substr(i, len));
    i += len;
  }
  return r;
}

std::string TrimTrailingBlanksAndPeriods(std::string_view s) {
  size_t e = s.size();
  while (e > 0) {
    unsigned char c = static_cast<unsigned char>(s[e - 1]);
    // Blanks and periods may be mixed: "Done. .\r\n" becomes "Done".
    if (c > ' ' && c != '.' && c != 0x7F) break;
    --e;
  }
  return std::string(s.substr(0, e));
}

}  // namespace orvo
