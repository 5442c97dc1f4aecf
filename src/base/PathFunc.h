// Path parsing for 8-bit paths in an ANSI code page. Both "\" and "/" are
// separators; characters are stepped through the lead-byte set so that a
// double-byte character is never split (a Shift-JIS trail byte 0x5C is not a
// backslash). Package authors see these rules through the script functions of
// the same names, so they are exact, not approximate.
#pragma once
#include <string>
#include <string_view>

#include "base/LeadBytes.h"

namespace orvo {

inline bool PathCharIsSlash(char c) { return c == '\\' || c == '/'; }

// Length of the character at `index` (1 or 2 bytes); a zero byte is one character.
size_t PathCharLength(std::string_view s, size_t index, const TLeadByteSet& lead = TLeadByteSet());

// Start index of the last whole character of `s`; npos for an empty string.
size_t PathLastChar(std::string_view s, const TLeadByteSet& lead = TLeadByteSet());

// True when `s` ends in a separator that is a whole character.
bool PathEndsWithSlash(std::string_view s, const TLeadByteSet& lead = TLeadByteSet());

// Index of the first character that is the single byte `c`, or npos.
size_t PathPos(char c, std::string_view s, const TLeadByteSet& lead = TLeadByteSet());

// Index of the last character that is one of the single bytes in `delimiters`, or npos.
size_t PathLastDelimiter(std::string_view delimiters, std::string_view s,
                         const TLeadByteSet& lead = TLeadByteSet());

// The drive part: "\\server\share" for a UNC path (the whole path when it has
// no share), "X:" for a path whose second character is a colon, nothing for
// anything else. With `includeSignificantSlash` the separator after "X:" and a
// single leading separator count too (they make the path absolute).
size_t PathDrivePartLengthEx(std::string_view s, bool includeSignificantSlash,
                             const TLeadByteSet& lead = TLeadByteSet());
inline size_t PathDrivePartLength(std::string_view s, const TLeadByteSet& lead = TLeadByteSet()) {
  return PathDrivePartLengthEx(s, false, lead);
}

// The path part: the drive part with its significant separator, then
// everything up to the last separator; with `includeSlashesAfterPath` the
// separators after it too, else without trailing separators (never shorter
// than the drive part with its significant separator).
size_t PathPathPartLength(std::string_view s, bool includeSlashesAfterPath,
                          const TLeadByteSet& lead = TLeadByteSet());

std::string AddBackslash(std::string_view s, const TLeadByteSet& lead = TLeadByteSet());
std::string RemoveBackslash(std::string_view s, const TLeadByteSet& lead = TLeadByteSet());
// Trailing separators removed, but "C:\" and "\" keep theirs.
std::string RemoveBackslashUnlessRoot(std::string_view s, const TLeadByteSet& lead = TLeadByteSet());

std::string ExtractFileDrive(std::string_view s, const TLeadByteSet& lead = TLeadByteSet());
// C:\a\b.txt gives C:\a\ (with the trailing separator).
std::string ExtractFilePath(std::string_view s, const TLeadByteSet& lead = TLeadByteSet());
// C:\a\b.txt gives C:\a; C:\b.txt gives C:\ (the root keeps its separator).
std::string ExtractFileDir(std::string_view s, const TLeadByteSet& lead = TLeadByteSet());
std::string ExtractFileName(std::string_view s, const TLeadByteSet& lead = TLeadByteSet());
// From the last "." of the name part, the dot included; empty when there is none.
std::string ExtractFileExt(std::string_view s, const TLeadByteSet& lead = TLeadByteSet());
// The extension (from that dot) replaced by `ext`, or `ext` appended.
std::string ChangeFileExt(std::string_view s, std::string_view ext, const TLeadByteSet& lead = TLeadByteSet());

// Every "/" becomes "\" and a doubled "\" is collapsed, except at the start
// where "\\" opens a UNC name.
std::string PathNormalizeSlashes(std::string_view s, const TLeadByteSet& lead = TLeadByteSet());

// "A".."Z" lowered; double-byte characters and bytes above 0x7F untouched, so
// the result does not depend on the host's locale.
std::string PathLowercase(std::string_view s, const TLeadByteSet& lead = TLeadByteSet());
// Compares the lower-cased forms: <0, 0 or >0, bytes taken unsigned.
int PathCompare(std::string_view a, std::string_view b, const TLeadByteSet& lead = TLeadByteSet());
inline bool PathSame(std::string_view a, std::string_view b, const TLeadByteSet& lead = TLeadByteSet()) {
  return PathCompare(a, b, lead) == 0;
}

}  // namespace orvo
