/*
 * Takes a local file name from an address and, as a separate step, judges whether that name is
 * acceptable. The cut checks nothing: an address ending in "/" gives an empty name, and a query
 * such as "a.exe?x=1" stays in. The check refuses both, so a caller needs it before building a
 * path.
 */
#include "vendor/DownloadFileName.h"

#include <cctype>

namespace orvo {

std::string DownloadFileNameOf(std::string_view url) {
  const size_t slash = url.rfind('/');
  std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
  if (name.size() > kMaxDownloadFileName) name = name.substr(0, kMaxDownloadFileName);
  return std::string(name);
}

namespace {

// Only `a` is upper-cased, so `b` must be in capitals. The final length test keeps "CONX" from
// matching "CON".
bool SameUpper(std::string_view a, const char* b) {
  size_t i = 0;
  for (; b[i]; ++i)
    if (i >= a.size() || std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return i == a.size();
}

bool IsDeviceName(std::string_view name) {
  // The part before the first dot decides: "nul.exe" is the device too.
  const std::string_view stem = name.substr(0, name.find('.'));
  for (const char* d : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (SameUpper(stem, d)) return true;
  if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9' &&
      (SameUpper(stem.substr(0, 3), "COM") || SameUpper(stem.substr(0, 3), "LPT")))
    return true;
  return false;
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxDownloadFileName) return false;
  if (name == "." || name == "..") return false;
  // Unsigned, so bytes from 0x80 up don't turn negative and count as control characters.
  for (unsigned char c : name) {
    if (c < 0x20) return false;
    switch (c) {
      case '\\': case '/': case ':': case '<': case '>': case '"': case '|': case '?': case '*':
        return false;
      default: break;
    }
  }
  if (name.back() == '.' || name.back() == ' ') return false;
  return !IsDeviceName(name);
}

}  // namespace orvo
