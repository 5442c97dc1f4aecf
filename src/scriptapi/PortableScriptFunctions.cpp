/*
 * Implements the script support functions that need nothing but portable code and stores them in a
 * map of handlers by upper-case name. A handler written here reads its arguments from the
 * TNativeCall, does the work through the base helpers or the local functions above it, stores the
 * result in the call and returns true. The handlers that need settings hold one shared, read-only
 * context, which supplies the lead bytes, date names, clock, log sink and Windows version. Date
 * formatting is the one larger algorithm: it walks a pattern and calls itself for the patterns
 * nested in it.
 */
#include "scriptapi/PortableScriptFunctions.h"

#include <algorithm>
#include <random>
#include <vector>

#include "base/Exception.h"
#include "base/Md5.h"
#include "base/PathFunc.h"
#include "base/StrFormat.h"
#include "base/StringFunc.h"
#include "pascal/Builtins.h"
#include "scriptapi/ScriptVersionTest.h"

namespace orvo::scriptapi {
namespace {

using pascal::TNativeCall;

// Returns -1 for anything but a hexadecimal digit, so the caller can detect a bad or absent digit
// by its sign.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%41" becomes "A"; false at the first "%" without two hexadecimal digits,
// `s` then holds the converted part followed by the rest unchanged.
bool ConvertPercent(std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // A digit position past the end counts as -1, so "%4" at the end of the string fails instead
    // of being read out of range.
    int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
    int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
    if (hi < 0 || lo < 0) {
      // What was converted so far is kept: "%41%zz" becomes "A%zz" and the result is false.
      s = out + s.substr(i);
      return false;
    }
    // For "%41" this is 4 * 16 + 1 = 65, "A". The output is not scanned again, so "%2541" gives
    // "%41".
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  s = out;
  return true;
}

// The directories of a path after its drive part, without empty names.
std::vector<std::string> DirNames(const std::string& dir, size_t from, const TLeadByteSet& lead) {
  std::vector<std::string> names;
  std::string cur;
  for (size_t i = from; i < dir.size();) {
    // Steps by whole characters; only a one-byte character can be a separator, so a slash value
    // inside a longer character does not split a name.
    size_t n = PathCharLength(dir, i, lead);
    if (n == 1 && PathCharIsSlash(dir[i])) {
      // Skipping empty names makes leading, doubled and trailing slashes harmless.
      if (!cur.empty()) names.push_back(cur);
      cur.clear();
    } else {
      cur.append(dir, i, n);
    }
    i += n;
  }
  if (!cur.empty()) names.push_back(cur);
  return names;
}

// Drops the directories both paths start with, goes up once for each one left in the base and then
// down into the rest of the destination. From "C:\a\b\x.txt" to "C:\a\c\y.txt" one directory is
// common, which gives "..\c\y.txt".
std::string ExtractRelativePath(const std::string& base, const std::string& dest, const TLeadByteSet& lead) {
  const std::string baseDir = ExtractFilePath(base, lead), destDir = ExtractFilePath(dest, lead);
  // No relative path leads from one drive to another, so the destination is returned as it came.
  if (!PathSame(ExtractFileDrive(baseDir, lead), ExtractFileDrive(destDir, lead), lead)) return dest;
  std::vector<std::string> b = DirNames(baseDir, PathDrivePartLength(baseDir, lead), lead);
  std::vector<std::string> d = DirNames(destDir, PathDrivePartLength(destDir, lead), lead);
  size_t common = 0;
  while (common < b.size() && common < d.size() && PathSame(b[common], d[common], lead)) ++common;
  std::string out;
  for (size_t i = common; i < b.size(); ++i) out += "..\\";
  for (size_t i = common; i < d.size(); ++i) out += d[i] + "\\";
  return out + ExtractFileName(dest, lead);
}

// Pads with a zero: 5 becomes "05".
std::string TwoDigits(int v) { return Format("%.2d", v); }

// Converts the C library's fields, where years count from 1900 and months from 0. The millisecond
// stays 0, because time() gives whole seconds.
TLocalTime SystemLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  // The two functions take the same arguments in opposite order.
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  TLocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.dayOfWeek = tm.tm_wday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  return t;
}

// `word` must be lower-case, since only the text is folded. Text that ends before the word does is
// no match.
bool StartsWithNoCase(const std::string& s, size_t i, const char* word) {
  for (size_t k = 0; word[k]; ++k) {
    if (i + k >= s.size()) return false;
    char c = s[i + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != word[k]) return false;
  }
  return true;
}

void AppendDateTime(std::string& out, const std::string& p, const TLocalTime& t, const TDateTimeNames& names,
                    int depth);

// Whether the pattern has an am/pm marker, which makes h and hh 12-hour.
bool Has12Hour(const std::string& p) {
  for (size_t i = 0; i < p.size(); ++i)
    if (StartsWithNoCase(p, i, "am/pm") || StartsWithNoCase(p, i, "a/p") || StartsWithNoCase(p, i, "ampm")) return true;
  return false;
}

// At each position this tries quoted text, the separators, the am/pm markers and then a run of one
// letter; anything else is copied. Nested patterns append to the same `out`, so their text lands
// in place.
void AppendDateTime(std::string& out, const std::string& p, const TLocalTime& t, const TDateTimeNames& names,
                    int depth) {
  // Without this limit a shortDateFormat that itself contains "ddddd" would recurse without end.
  if (depth > 3) return;  // nested c, ddddd, t, tt patterns end here
  // Decided for each pattern on its own: a nested "h:nn AMPM" uses 12 hours even when the h of the
  // outer pattern uses 24.
  const bool twelve = Has12Hour(p);
  // Set by h and cleared by d or m, so separators between hour and minute do not matter: in "h:mm
  // m" the first run is the minute, the second the month.
  bool afterHour = false;
  size_t i = 0;
  // Counts the letters of a run in either case; `c` must be lower-case. Callers start on a
  // matching letter, so the result is at least 1.
  auto run = [&](char c) {
    size_t n = 0;
    while (i + n < p.size() && (p[i + n] | 0x20) == c) ++n;
    return n;
  };
  while (i < p.size()) {
    char c = p[i];
    char lc = static_cast<char>(c | 0x20);
    if (c == '"' || c == '\'') {
      size_t end = p.find(c, i + 1);
      // An unclosed quote takes the rest of the pattern as text, and the step past the end then
      // stops the loop.
      if (end == std::string::npos) end = p.size();
      out.append(p, i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    if (c == '/') { out += names.dateSeparator; ++i; continue; }
    if (c == ':') { out += names.timeSeparator; ++i; continue; }
    if (lc == 'a' && StartsWithNoCase(p, i, "am/pm")) {
      // Copies the pattern's own letters, so their case is kept: at 15 hours "am/pm" gives "pm"
      // and "AM/PM" gives "PM". Skipping all five characters keeps the slash from being read as a
      // date separator.
      out += t.hour < 12 ? std::string(p, i, 2) : std::string(p, i + 3, 2);
      i += 5;
      continue;
    }
    if (lc == 'a' && StartsWithNoCase(p, i, "a/p")) {
      out += t.hour < 12 ? p[i] : p[i + 2];
      i += 3;
      continue;
    }
    if (lc == 'a' && StartsWithNoCase(p, i, "ampm")) {
      // Unlike the two markers above, this one prints the configured strings, not the letters of
      // the pattern.
      out += t.hour < 12 ? names.timeAMString : names.timePMString;
      i += 4;
      continue;
    }
    size_t n;
    switch (lc) {
      case 'd':
        n = run('d');
        i += n;
        if (n == 1) out += std::to_string(t.day);
        else if (n == 2) out += TwoDigits(t.day);
        else if (n == 3) out += names.shortDayNames[static_cast<size_t>(t.dayOfWeek % 7)];
        else if (n == 4) out += names.longDayNames[static_cast<size_t>(t.dayOfWeek % 7)];
        else if (n == 5) AppendDateTime(out, names.shortDateFormat, t, names, depth + 1);
        else AppendDateTime(out, names.longDateFormat, t, names, depth + 1);
        afterHour = false;
        continue;
      case 'm':
        n = run('m');
        i += n;
        // Three or more letters mean a month name even after an hour. The index (month + 11) % 12
        // maps month 1 to 0 and month 12 to 11.
        if (afterHour && n <= 2) out += n == 1 ? std::to_string(t.minute) : TwoDigits(t.minute);
        else if (n == 1) out += std::to_string(t.month);
        else if (n == 2) out += TwoDigits(t.month);
        else if (n == 3) out += names.shortMonthNames[static_cast<size_t>((t.month + 11) % 12)];
        else out += names.longMonthNames[static_cast<size_t>((t.month + 11) % 12)];
        afterHour = false;
        continue;
      case 'y':
        n = run('y');
        i += n;
        // For 2005 "yy" gives "05" and "yyyy" gives "2005"; a single y counts as two, and three as
        // four.
        out += n <= 2 ? TwoDigits(t.year % 100) : Format("%.4d", t.year);
        continue;
      case 'h': {
        n = run('h');
        i += n;
        int h = t.hour;
        // Hour 0 becomes 12, 12 stays 12 and 13 becomes 1.
        if (twelve) h = h % 12 == 0 ? 12 : h % 12;
        out += n == 1 ? std::to_string(h) : TwoDigits(h);
        afterHour = true;
        continue;
      }
      case 'n':
        n = run('n');
        i += n;
        out += n == 1 ? std::to_string(t.minute) : TwoDigits(t.minute);
        continue;
      case 's':
        n = run('s');
        i += n;
        out += n == 1 ? std::to_string(t.second) : TwoDigits(t.second);
        continue;
      case 'z':
        n = run('z');
        i += n;
        // With 7 milliseconds "z" gives "7" and "zzz" gives "007".
        out += n < 3 ? std::to_string(t.millisecond) : Format("%.3d", t.millisecond);
        continue;
      case 't':
        n = run('t');
        i += n;
        AppendDateTime(out, n == 1 ? names.shortTimeFormat : names.longTimeFormat, t, names, depth + 1);
        continue;
      case 'c':
        ++i;
        AppendDateTime(out, names.shortDateFormat, t, names, depth + 1);
        out += ' ';
        AppendDateTime(out, names.longTimeFormat, t, names, depth + 1);
        continue;
      default:
        out += c;
        ++i;
    }
  }
}

// Prints the top byte, the next byte with two digits and the low 16 bits: 0x05010A28 gives
// "5.01.2600".
std::string WindowsVersionString(const TWindowsVersionInfo& v) {
  return Format("%u.%.2u.%u", v.Version >> 24, (v.Version >> 16) & 0xFF, v.Version & 0xFFFF);
}

}  // namespace

std::string FormatDateTime(const std::string& pattern, const TLocalTime& t, const TDateTimeNames& names) {
  std::string out;
  AppendDateTime(out, pattern, t, names, 0);
  return out;
}

// Entries of the same name already in `impls` are replaced.
void AddPortableScriptFunctions(TScriptImplementations& impls, std::shared_ptr<const TPortableScriptContext> ctx) {
  // Captures the shared pointer by value, so the context outlives this call for as long as a
  // handler holds a copy.
  auto lead = [ctx]() -> const TLeadByteSet& { return ctx->leadBytes; };
  impls["ADDBACKSLASH"] = [lead](TNativeCall& c) { c.SetResultStr(AddBackslash(c.Str(0), lead())); return true; };
  impls["REMOVEBACKSLASH"] = [lead](TNativeCall& c) { c.SetResultStr(RemoveBackslash(c.Str(0), lead())); return true; };
  impls["REMOVEBACKSLASHUNLESSROOT"] = [lead](TNativeCall& c) {
    c.SetResultStr(RemoveBackslashUnlessRoot(c.Str(0), lead()));
    return true;
  };
  impls["ADDQUOTES"] = [](TNativeCall& c) { c.SetResultStr(AddQuotes(c.Str(0))); return true; };
  impls["REMOVEQUOTES"] = [](TNativeCall& c) { c.SetResultStr(RemoveQuotes(c.Str(0))); return true; };
  impls["STRINGCHANGE"] = [](TNativeCall& c) {
    std::string s = c.Str(0);
    int n = StringChange(s, c.Str(1), c.Str(2));
    // Argument 0 is a var parameter: the work is done on a copy, which must be stored back for the
    // script to see the change.
    c.SetVarStr(0, s);
    c.SetResultInt(n);
    return true;
  };
  impls["CONVERTPERCENTSTR"] = [](TNativeCall& c) {
    std::string s = c.Str(0);
    bool ok = ConvertPercent(s);
    // Stored on failure too, so the script gets the partly converted string along with False.
    c.SetVarStr(0, s);
    c.SetResultBool(ok);
    return true;
  };
  impls["ADDPERIOD"] = [lead](TNativeCall& c) { c.SetResultStr(AddPeriod(c.Str(0), lead())); return true; };
  impls["CHARLENGTH"] = [lead](TNativeCall& c) {
    const std::string s = c.Str(0);
    int64_t index = c.Int(1);
    // 1-based; at or past the end (and before the start) a character is one byte
    c.SetResultInt(index >= 1 && static_cast<uint64_t>(index) <= s.size()
                       ? static_cast<int64_t>(PathCharLength(s, static_cast<size_t>(index - 1), lead()))
                       : 1);
    return true;
  };
  impls["GETMD5OFSTRING"] = [](TNativeCall& c) {
    const std::string s = c.Str(0);
    c.SetResultStr(MD5DigestToString(MD5Buf(s.data(), s.size())));
    return true;
  };
  // Seeded once here and shared by pointer, so copies of the handler continue one sequence instead
  // of repeating it.
  auto rng = std::make_shared<std::mt19937>(std::random_device{}());
  impls["RANDOM"] = [rng](TNativeCall& c) {
    int64_t range = c.Int(0);
    // A range of 1 or less gives 0, which also keeps the modulus from being zero; a range of 6
    // gives 0 to 5.
    c.SetResultInt(range <= 1 ? 0 : static_cast<int64_t>((*rng)() % static_cast<uint64_t>(range)));
    return true;
  };
  // The difference of the first bytes that differ, else of the lengths
  // (CompareText compares "a".."z" as "A".."Z").
  auto compare = [](const std::string& a, const std::string& b, bool ignoreCase) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      // Through unsigned char, so that bytes from 0x80 up sort after ASCII whether or not char is
      // signed.
      int x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
      if (ignoreCase) {
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
      }
      if (x != y) return x - y;
    }
    // Reached when one string starts with the other: "ab" against "abcd" gives -2.
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
  };
  impls["COMPARESTR"] = [compare](TNativeCall& c) { c.SetResultInt(compare(c.Str(0), c.Str(1), false)); return true; };
  impls["COMPARETEXT"] = [compare](TNativeCall& c) { c.SetResultInt(compare(c.Str(0), c.Str(1), true)); return true; };
  for (const char* name : {"TRIM", "TRIMLEFT", "TRIMRIGHT", "ABORT", "RAISEEXCEPTION", "GETEXCEPTIONMESSAGE"})
    impls[name] = pascal::BuiltinHandler(name);
  impls["EXTRACTRELATIVEPATH"] = [lead](TNativeCall& c) {
    c.SetResultStr(ExtractRelativePath(c.Str(0), c.Str(1), lead()));
    return true;
  };
  impls["EXTRACTFILEDIR"] = [lead](TNativeCall& c) { c.SetResultStr(ExtractFileDir(c.Str(0), lead())); return true; };
  impls["EXTRACTFILEDRIVE"] = [lead](TNativeCall& c) { c.SetResultStr(ExtractFileDrive(c.Str(0), lead())); return true; };
  impls["EXTRACTFILEEXT"] = [lead](TNativeCall& c) { c.SetResultStr(ExtractFileExt(c.Str(0), lead())); return true; };
  impls["EXTRACTFILENAME"] = [lead](TNativeCall& c) { c.SetResultStr(ExtractFileName(c.Str(0), lead())); return true; };
  impls["EXTRACTFILEPATH"] = [lead](TNativeCall& c) { c.SetResultStr(ExtractFilePath(c.Str(0), lead())); return true; };
  impls["CHANGEFILEEXT"] = [lead](TNativeCall& c) { c.SetResultStr(ChangeFileExt(c.Str(0), c.Str(1), lead())); return true; };
  for (int n = 1; n <= 4; ++n) {
    // `n` is captured by value, as each handler must keep its own count after the loop has moved
    // on. Argument 0 is the format, 1 to n are its string values.
    impls["FORMAT" + std::to_string(n)] = [n](TNativeCall& c) {
      std::vector<pascal::TVar> args;
      for (int k = 1; k <= n; ++k) args.emplace_back(pascal::MakeStr(c.Str(static_cast<size_t>(k))), true);
      c.SetResultStr(pascal::FormatValues(c.Str(0), args));
      return true;
    };
  }
  impls["GETDATETIMESTRING"] = [ctx](TNativeCall& c) {
    TDateTimeNames names = ctx->dateTimeNames;  // the separators change for this call only
    // A zero character leaves the separator of the context in place.
    if (c.Int(1) != 0) names.dateSeparator = static_cast<char>(c.Int(1));
    if (c.Int(2) != 0) names.timeSeparator = static_cast<char>(c.Int(2));
    c.SetResultStr(FormatDateTime(c.Str(0), ctx->now ? ctx->now() : SystemLocalTime(), names));
    return true;
  };
  // Tested once, at registration. Without a sink the name gets no entry, and binding then treats
  // it as a function without implementation.
  if (ctx->log)
    impls["LOG"] = [ctx](TNativeCall& c) {
      ctx->log(c.Str(0));
      return true;
    };
  if (ctx->hasWindowsVersion) {
    impls["INSTALLONTHISVERSION"] = [ctx](TNativeCall& c) {
      c.SetResultInt(ScriptInstallOnThisVersion(c.Str(0), c.Str(1), ctx->windowsVersion));
      return true;
    };
    impls["GETWINDOWSVERSION"] = [ctx](TNativeCall& c) { c.SetResultInt(ctx->windowsVersion.Version); return true; };
    impls["GETWINDOWSVERSIONSTRING"] = [ctx](TNativeCall& c) {
      c.SetResultStr(WindowsVersionString(ctx->windowsVersion));
      return true;
    };
    impls["USINGWINNT"] = [ctx](TNativeCall& c) { c.SetResultBool(ctx->windowsVersion.IsNT); return true; };
  }
}

}  // namespace orvo::scriptapi
