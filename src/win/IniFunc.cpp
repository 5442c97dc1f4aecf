/*
 * Reads and writes profile values as text, with integer and Boolean forms layered on top. All
 * reads pass through one helper and all writes through another, and those two choose between the
 * Windows INI file and a named one. Bad or missing numbers yield the caller's default, not an
 * error, while writes and deletions report success as a bool.
 */
#include "win/IniFunc.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "win/Syscall.h"

namespace orvo {
namespace {

// The returned count excludes the terminator, so a longer value is cut to 1023 characters.
// Building the string from the count also keeps the embedded nulls that separate names when `key`
// is null.
std::string Read(const char* section, const char* key, const char* def, const std::string& fileName) {
  char buf[1024];
  DWORD n = fileName.empty() ? ::GetProfileStringA(section, key, def, buf, sizeof buf)
                             : ::GetPrivateProfileStringA(section, key, def, buf, sizeof buf, fileName.c_str());
  return std::string(buf, n);
}

// Null has a meaning here: a null value deletes the key, and a null key deletes the whole section.
bool Write(const char* section, const char* key, const char* value, const std::string& fileName) {
  return (fileName.empty() ? sys::WriteProfileStringA(section, key, value)
                           : sys::WritePrivateProfileStringA(section, key, value, fileName.c_str())) != FALSE;
}

// A whole decimal integer with an optional sign and nothing after it.
bool ParseInt(const std::string& s, int& out) {
  // strtol would return 0 with `end` at the terminator, so empty text would pass as a valid zero.
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // An out-of-range number sets errno, and "12abc" leaves `end` at the 'a'; both are refused. The
  // INT limits matter only where long is wider than int.
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  if (s[0] == ' ' || s[0] == '\t') return false;  // strtol skips blanks; the value must not start with one
  out = static_cast<int>(v);
  return true;
}

}  // namespace

std::string GetIniString(const std::string& section, const std::string& key, const std::string& defaultValue,
                         const std::string& fileName) {
  return Read(section.c_str(), key.c_str(), defaultValue.c_str(), fileName);
}

int GetIniInt(const std::string& section, const std::string& key, int defaultValue, int min, int max,
              const std::string& fileName) {
  int v;
  // The empty default makes a missing key fail to parse, so it takes the same path as a malformed
  // one.
  if (!ParseInt(Read(section.c_str(), key.c_str(), "", fileName), v)) return defaultValue;
  // A value out of range is replaced, not clamped: with 1..10 and a default of 5, a stored 11
  // gives 5.
  if (min != max && (v < min || v > max)) return defaultValue;
  return v;
}

bool GetIniBool(const std::string& section, const std::string& key, bool defaultValue, const std::string& fileName) {
  // The equal limits 0, 0 switch the range check off, so any non-zero integer, such as 2 or -1, is
  // true. Words like "yes" do not parse and give the default.
  return GetIniInt(section, key, defaultValue ? 1 : 0, 0, 0, fileName) != 0;
}

bool SetIniString(const std::string& section, const std::string& key, const std::string& value,
                  const std::string& fileName) {
  return Write(section.c_str(), key.c_str(), value.c_str(), fileName);
}

bool SetIniInt(const std::string& section, const std::string& key, int value, const std::string& fileName) {
  return SetIniString(section, key, std::to_string(value), fileName);
}

bool SetIniBool(const std::string& section, const std::string& key, bool value, const std::string& fileName) {
  return SetIniString(section, key, value ? "1" : "0", fileName);
}

// A key that really holds x1234x matches the first default but not the second, so it still counts
// as present; an empty value matches neither.
bool IniKeyExists(const std::string& section, const std::string& key, const std::string& fileName) {
  // A present key returns its own value for at least one of the two defaults.
  return !(Read(section.c_str(), key.c_str(), "x1234x", fileName) == "x1234x" &&
           Read(section.c_str(), key.c_str(), "x5678x", fileName) == "x5678x");
}

// A section that does not exist also lists no names, so it counts as empty too.
bool IsIniSectionEmpty(const std::string& section, const std::string& fileName) {
  // With no key the system lists the section's key names.
  return Read(section.c_str(), nullptr, "", fileName).empty();
}

bool DeleteIniEntry(const std::string& section, const std::string& key, const std::string& fileName) {
  return Write(section.c_str(), key.c_str(), nullptr, fileName);
}

bool DeleteIniSection(const std::string& section, const std::string& fileName) {
  return Write(section.c_str(), nullptr, nullptr, fileName);
}

}  // namespace orvo
