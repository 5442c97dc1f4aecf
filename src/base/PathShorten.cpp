/*
 * Splits the path into root, folders and name, then cuts one piece per pass and measures the
 * rebuilt text. A long C:\a\b\x.txt becomes C:\...\b\x.txt, C:\...\x.txt, ...\x.txt and finally
 * x.txt. The name is never cut, so the result can still be wider than maxWidth.
 */
#include "base/PathShorten.h"

namespace orvo {
namespace {

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

// The drive part plus the separator after it: "C:\", "\\server\share\", "\", or "".
size_t RootLength(const std::u16string& s) {
  size_t n = s.size();
  if (n >= 2 && IsSep(s[0]) && IsSep(s[1])) {
    // UNC: two separators, the server, a separator, the share.
    size_t i = 2, seps = 0;
    while (i < n) {
      // Stops at the separator after the share, which the return below counts in.
      if (IsSep(s[i]) && ++seps == 2) break;
      ++i;
    }
    return i < n ? i + 1 : n;
  }
  if (n >= 2 && s[1] == u':') return n >= 3 && IsSep(s[2]) ? 3 : 2;
  if (n >= 1 && IsSep(s[0])) return 1;
  return 0;
}

}  // namespace

std::u16string ShortenPathForWidth(const std::u16string& path, int maxWidth,
                                   const std::function<int(const std::u16string&)>& measure) {
  static const std::u16string kDots = u"...\\";
  size_t rootLen = RootLength(path);
  size_t lastSep = path.size();
  // Stops at the root, so its own separator is not taken for the end of a folder.
  for (size_t i = path.size(); i > rootLen; --i)
    if (IsSep(path[i - 1])) { lastSep = i - 1; break; }
  std::u16string root = path.substr(0, rootLen);
  std::u16string folders, name;
  if (lastSep == path.size()) {
    name = path.substr(rootLen);
  } else {
    folders = path.substr(rootLen, lastSep + 1 - rootLen);
    name = path.substr(lastSep + 1);
  }
  std::u16string text = path;
  while ((!root.empty() || !folders.empty()) && measure(text) > maxWidth) {
    if (!folders.empty()) {
      // Without removing the dots of the previous pass, they would be cut as the first folder and
      // put back forever.
      if (folders.compare(0, kDots.size(), kDots) == 0) folders.erase(0, kDots.size());
      size_t sep = folders.find_first_of(u"\\/");
      if (sep != std::u16string::npos)
        folders = kDots + folders.substr(sep + 1);
      else
        folders.clear();
    }
    if (folders.empty() && !root.empty()) {
      root.clear();
      folders = kDots;
    }
    text = root + folders + name;
  }
  return text;
}

}  // namespace orvo
