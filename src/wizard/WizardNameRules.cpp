/*
 * Cleans up typed directory and group names, then tests the result and reports the first failed
 * rule as a message number. The checks expect normalised input, since they split components at
 * backslashes alone. The path walkers step by whole characters using the lead-byte set, because in
 * a double-byte code page the second byte of a character can equal a backslash. Nothing is kept
 * between calls.
 */
#include "wizard/WizardNameRules.h"

#include <vector>

#include "base/PathFunc.h"
#include "base/StringFunc.h"
#include "formats/MsgIds.h"

namespace orvo {

namespace {

// The backslash is absent because it separates components in these names. The colon is present, so
// a directory check has to start past the drive's own colon.
constexpr char kBadChars[] = "/:*?\"<>|";

std::string BadCharList(const char* chars) {
  std::string out;
  for (const char* p = chars; *p; ++p) {
    if (!out.empty()) out += ' ';
    out += *p;
  }
  return out;
}

// Collapses runs of backslashes from `from` on (lead bytes kept whole).
std::string CollapseBackslashes(const std::string& s, size_t from, const TLeadByteSet& lead) {
  std::string out = s.substr(0, from);
  // Seeds the state from the kept prefix: with from = 2, "\\\server" loses its third backslash and
  // becomes "\\server".
  bool previousBackslash = from > 0 && s[from - 1] == '\\';
  for (size_t i = from; i < s.size();) {
    const size_t n = PathCharLength(s, i, lead);
    const bool backslash = n == 1 && s[i] == '\\';
    if (!(backslash && previousBackslash)) out.append(s, i, n);
    previousBackslash = backslash;
    i += n;
  }
  return out;
}

std::string SlashesToBackslashes(const std::string& s, const TLeadByteSet& lead) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const size_t n = PathCharLength(s, i, lead);
    if (n == 1 && s[i] == '/') out += '\\';
    else out.append(s, i, n);
    i += n;
  }
  return out;
}

// The components between backslashes (lead bytes kept whole).
std::vector<std::string> Components(const std::string& s, const TLeadByteSet& lead) {
  // Starting with one empty part means "" yields one empty component, and "a\\b" yields "a", ""
  // and "b".
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < s.size();) {
    const size_t n = PathCharLength(s, i, lead);
    if (n == 1 && s[i] == '\\') parts.emplace_back();
    else parts.back().append(s, i, n);
    i += n;
  }
  return parts;
}

// Trimming first makes " .. " count as dots. An empty component gives false, so callers that
// refuse empty names must test for that themselves.
bool OnlyDots(const std::string& component) {
  const std::string t = Trim(component);
  return !t.empty() && t.find_first_not_of('.') == std::string::npos;
}

bool HasControlChar(const std::string& s) {
  // The unsigned type matters: where char is signed, bytes from 128 up would be negative and pass
  // for control characters.
  for (unsigned char c : s)
    if (c <= 31) return true;
  return false;
}

bool HasAnyOf(const std::string& s, size_t from, const char* chars, const TLeadByteSet& lead) {
  // Walks from 0 even when from is larger, because character boundaries are known only by stepping
  // from the start.
  for (size_t i = 0; i < s.size();) {
    const size_t n = PathCharLength(s, i, lead);
    if (i >= from && n == 1 && std::string_view(chars).find(s[i]) != std::string_view::npos) return true;
    i += n;
  }
  return false;
}

}  // namespace

std::string NormalizeDirName(const std::string& s, const TLeadByteSet& lead) {
  std::string cur = s;
  // One pass can expose new work: "C:\Foo \" loses its backslash, and only the next pass trims the
  // space left at the end. No step lengthens the string, so an unchanged length means nothing more
  // was removed.
  for (;;) {
    const size_t before = cur.size();
    cur = SlashesToBackslashes(Trim(cur), lead);
    // A leading pair (UNC) stays.
    cur = CollapseBackslashes(cur, cur.compare(0, 2, "\\\\") == 0 ? 2 : 0, lead);
    while (!cur.empty() && PathEndsWithSlash(cur, lead)) {
      const std::string stripped = RemoveBackslashUnlessRoot(cur, lead);
      // A root keeps its backslash, so without this exit the loop would never end on "C:\".
      if (stripped == cur) break;
      cur = stripped;
    }
    if (cur.size() == before) return cur;
  }
}

TNameProblem CheckDirName(const std::string& dir, const TDirNameRules& rules, const TLeadByteSet& lead) {
  if (dir.size() > 240) return {msgDirNameTooLong, ""};
  const bool unc = dir.size() > 1 && dir[0] == '\\' && dir[1] == '\\';
  if (unc && !rules.AllowUNC) return {msgToUNCPathname, ""};
  size_t rest = 0;  // where the path components start
  if (unc) {
    const size_t slash = dir.find('\\', 2);
    // Refuses "\\server", which has no backslash after the server name, and "\\\share", where that
    // name is empty.
    if (slash == std::string::npos || slash == 2) return {msgInvalidPath, ""};
    rest = 2;
  } else {
    // "C:\" is exactly 3 characters, so a minimum of 4 refuses a bare root.
    const size_t minLength = rules.AllowRoot ? 3 : 4;
    const unsigned char d = dir.empty() ? 0 : static_cast<unsigned char>(dir[0]);
    if (dir.size() < minLength || !((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z')) || dir[1] != ':' ||
        dir[2] != '\\')
      return {msgInvalidPath, ""};
    rest = 3;
  }
  if (HasControlChar(dir)) return {msgInvalidDirName, ""};
  const std::string tail = dir.substr(rest);
  if (!tail.empty())
    for (const std::string& c : Components(tail, lead))
      if ((!c.empty() && c.back() == ' ') || OnlyDots(c)) return {msgInvalidDirName, ""};
  // Starting at index 2 passes over the colon in "C:" but still catches the one in "C:\a:b".
  if (HasAnyOf(dir, 2, kBadChars, lead)) return {msgBadDirName, BadCharList(kBadChars)};
  return {};
}

std::string DirNameDriveRoot(const std::string& dir, const TLeadByteSet& lead) {
  return AddBackslash(ExtractFileDrive(dir, lead), lead);
}

std::string NormalizeGroupName(const std::string& s, const TLeadByteSet& lead) {
  std::string cur = s;
  // "/ Games/" becomes " Games" in the first pass and "Games" in the second; the third changes
  // nothing and returns.
  for (;;) {
    const size_t before = cur.size();
    cur = Trim(cur);
    size_t lead0 = 0;
    while (lead0 < cur.size() && (cur[lead0] == '/' || cur[lead0] == '\\')) ++lead0;
    cur = SlashesToBackslashes(cur.substr(lead0), lead);
    cur = CollapseBackslashes(cur, 0, lead);
    while (!cur.empty() && PathEndsWithSlash(cur, lead)) cur.pop_back();
    if (cur.size() == before) return cur;
  }
}

TNameProblem CheckGroupName(const std::string& group, const TLeadByteSet& lead) {
  if (group.size() > 120) return {msgGroupNameTooLong, ""};
  if (HasControlChar(group)) return {msgInvalidGroupName, ""};
  for (const std::string& c : Components(group, lead))
    if ((!c.empty() && c.back() == ' ') || OnlyDots(c)) return {msgInvalidGroupName, ""};
  // An empty name gets this far because its single empty component passes the loop above.
  if (group.empty()) return {msgMustEnterGroupName, ""};
  if (HasAnyOf(group, 0, kBadChars, lead)) return {msgBadGroupName, BadCharList(kBadChars)};
  return {};
}

TNameProblem CheckNewFolderName(const std::string& name, bool group) {
  // Unlike the path checks, this takes a single folder name, so a backslash is refused too.
  static const char kNine[] = "\\/:*?\"<>|";
  const std::string t = Trim(name);
  if (t.empty() || t.find_first_not_of('.') == std::string::npos)
    return {group ? msgInvalidGroupName : msgInvalidDirName, ""};
  if (t.find_first_of(kNine) != std::string::npos) return {group ? msgBadGroupName : msgBadDirName, BadCharList(kNine)};
  return {};
}

}  // namespace orvo
