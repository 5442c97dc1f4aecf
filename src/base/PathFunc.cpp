#include "base/PathFunc.h"

namespace orvo {

size_t PathCharLength(std::string_view s, size_t index, const TLeadByteSet& lead) {
  return CharLengthAt(s, index, lead);
}

size_t PathLastChar(std::string_view s, const TLeadByteSet& lead) {
  if (s.empty()) return std::string_view::npos;
  // Only a forward scan knows whether the last byte is a trail byte.
  size_t i = 0, last = 0;
  while (i < s.size()) {
    last = i;
    i += CharLengthAt(s, i, lead);
  }
  return last;
}

bool PathEndsWithSlash(std::string_view s, const TLeadByteSet& lead) {
  size_t last = PathLastChar(s, lead);
  return last != std::string_view::npos && last + 1 == s.size() && PathCharIsSlash(s[last]);
}

size_t PathPos(char c, std::string_view s, const TLeadByteSet& lead) {
  for (size_t i = 0; i < s.size();) {
    size_t len = CharLengthAt(s, i, lead);
    if (len == 1 && s[i] == c) return i;
    i += len;
  }
  return std::string_view::npos;
}

size_t PathLastDelimiter(std::string_view delimiters, std::string_view s, const TLeadByteSet& lead) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < s.size();) {
    size_t len = CharLengthAt(s, i, lead);
    if (len == 1 && delimiters.find(s[i]) != std::string_view::npos) found = i;
    i += len;
  }
  return found;
}

namespace {

// Index after the run of characters that are not separators, from `i`.
size_t SkipName(std::string_view s, size_t i, const TLeadByteSet& lead) {
  while (i < s.size()) {
    size_t len = CharLengthAt(s, i, lead);
    if (len == 1 && PathCharIsSlash(s[i])) break;
    i += len;
  }
  return i;
}

}  // namespace

size_t PathDrivePartLengthEx(std::string_view s, bool includeSignificantSlash, const TLeadByteSet& lead) {
  const size_t n = s.size();
  // "\\server\share": two leading separators, the server, separators, the share.
  if (n >= 2 && PathCharIsSlash(s[0]) && PathCharIsSlash(s[1])) {
    size_t i = SkipName(s, 2, lead);
    if (i >= n) return n;  // no share: the whole path
    while (i < n && PathCharIsSlash(s[i])) ++i;
    return SkipName(s, i, lead);
  }
  // "\dir": checked before "X:" because "\:" is not a drive.
  if (n >= 1 && PathCharIsSlash(s[0])) return includeSignificantSlash ? 1 : 0;
  // "X:" where X is the first character, which may be double-byte.
  if (n > 0) {
    size_t colon = CharLengthAt(s, 0, lead);
    if (colon < n && s[colon] == ':') {
      size_t len = colon + 1;
      if (includeSignificantSlash && len < n && PathCharIsSlash(s[len])) ++len;
      return len;
    }
  }
  return 0;
}

size_t PathPathPartLength(std::string_view s, bool includeSlashesAfterPath, const TLeadByteSet& lead) {
  const size_t drive = PathDrivePartLengthEx(s, true, lead);
  size_t result = drive;
  size_t keep = drive;  // end of the last character that is not a separator
  for (size_t i = drive; i < s.size();) {
    size_t len = CharLengthAt(s, i, lead);
    if (len == 1 && PathCharIsSlash(s[i])) {
      result = includeSlashesAfterPath ? i + 1 : keep;
    } else {
      keep = i + len;
    }
    i += len;
  }
  return result;
}

std::string AddBackslash(std::string_view s, const TLeadByteSet& lead) {
  std::string r(s);
  if (!r.empty() && !PathEndsWithSlash(r, lead)) r += '\\';
  return r;
}

namespace {

std::string StripTrailingSlashes(std::string_view s, size_t minLength, const TLeadByteSet& lead) {
  // Separators are single bytes, so the cut point is the end of the last
  // character that is not one, found in one forward scan.
  size_t keep = 0;
  for (size_t i = 0; i < s.size();) {
    size_t len = CharLengthAt(s, i, lead);
    if (!(len == 1 && PathCharIsSlash(s[i]))) keep = i + len;
    i += len;
  }
  if (keep < minLength) keep = minLength < s.size() ? minLength : s.size();
  return std::string(s.substr(0, keep));
}

}  // namespace

std::string RemoveBackslash(std::string_view s, const TLeadByteSet& lead) {
  return StripTrailingSlashes(s, 0, lead);
}

std::string RemoveBackslashUnlessRoot(std::string_view s, const TLeadByteSet& lead) {
  return StripTrailingSlashes(s, PathDrivePartLengthEx(s, true, lead), lead);
}

std::string ExtractFileDrive(std::string_view s, const TLeadByteSet& lead) {
  return std::string(s.substr(0, PathDrivePartLength(s, lead)));
}

std::string ExtractFilePath(std::string_view s, const TLeadByteSet& lead) {
  return std::string(s.substr(0, PathPathPartLength(s, true, lead)));
}

std::string ExtractFileDir(std::string_view s, const TLeadByteSet& lead) {
  return std::string(s.substr(0, PathPathPartLength(s, false, lead)));
}

std::string ExtractFileName(std::string_view s, const TLeadByteSet& lead) {
  return std::string(s.substr(PathPathPartLength(s, true, lead)));
}

namespace {

// Index of the extension's dot in `s` (only within the name part), or npos.
size_t ExtensionDot(std::string_view s, const TLeadByteSet& lead) {
  size_t start = PathPathPartLength(s, true, lead);
  size_t dot = PathLastDelimiter(".", s.substr(start), lead);
  return dot == std::string_view::npos ? dot : start + dot;
}

}  // namespace

std::string ExtractFileExt(std::string_view s, const TLeadByteSet& lead) {
  size_t dot = ExtensionDot(s, lead);
  return dot == std::string_view::npos ? std::string() : std::string(s.substr(dot));
}

std::string ChangeFileExt(std::string_view s, std::string_view ext, const TLeadByteSet& lead) {
  size_t dot = ExtensionDot(s, lead);
  std::string r(s.substr(0, dot == std::string_view::npos ? s.size() : dot));
  r += ext;
  return r;
}

std::string PathNormalizeSlashes(std::string_view s, const TLeadByteSet& lead) {
  std::string r;
  r.reserve(s.size());
  bool lastWasSlash = false;  // the last output character was a whole separator
  for (size_t i = 0; i < s.size();) {
    size_t len = CharLengthAt(s, i, lead);
    if (len == 1 && PathCharIsSlash(s[i])) {
      // A separator right after another is dropped, unless the one before
      // is the very first character: "\\" at the start opens a UNC name.
      if (!lastWasSlash || r.size() == 1) r += '\\';
      lastWasSlash = true;
    } else {
      r.append(s.substr(i, len));
      lastWasSlash = false;
    }
    i += len;
  }
  return r;
}

std::string PathLowercase(std::string_view s, const TLeadByteSet& lead) {
  std::string r(s);
  for (size_t i = 0; i < r.size();) {
    size_t len = CharLengthAt(r, i, lead);
    if (len == 1 && r[i] >= 'A' && r[i] <= 'Z') r[i] = static_cast<char>(r[i] - 'A' + 'a');
    i += len;
  }
  return r;
}

int PathCompare(std::string_view a, std::string_view b, const TLeadByteSet& lead) {
  std::string la = PathLowercase(a, lead), lb = PathLowercase(b, lead);
  return la.compare(lb) < 0 ? -1 : (la == lb ? 0 : 1);
}

}  // namespace orvo
