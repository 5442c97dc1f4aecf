// The support functions that need no system calls: strings, conversions,
// paths, version tests, formatting, exceptions and the log line. The Win32
// runner binds these same implementations; `orvo-pack script` runs them on the
// build machine.
#pragma once
#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "base/LeadBytes.h"
#include "formats/InstallOnThisVersion.h"
#include "scriptapi/ScriptBinding.h"

namespace orvo::scriptapi {

// The names and separators FormatDateTime-style patterns use.
struct TDateTimeNames {
  char dateSeparator = '/';
  char timeSeparator = ':';
  std::string shortDateFormat = "m/d/yyyy";
  std::string longDateFormat = "dddd, mmmm d, yyyy";
  std::string shortTimeFormat = "h:nn AMPM";
  std::string longTimeFormat = "h:nn:ss AMPM";
  std::string timeAMString = "AM", timePMString = "PM";
  std::array<std::string, 12> shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> longMonthNames{"January", "February", "March", "April", "May", "June", "July",
                                            "August", "September", "October", "November", "December"};
  std::array<std::string, 7> shortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> longDayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                         "Saturday"};
};

struct TLocalTime {
  int year = 2000, month = 1, day = 1, dayOfWeek = 6;  // month 1..12, dayOfWeek 0 = Sunday
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// A pattern of d, dd, ddd, dddd, ddddd, dddddd, m, mm, mmm, mmmm (minutes after
// h or hh), yy, yyyy, h, hh, n, nn, s, ss, z, zzz, t, tt, c, am/pm, a/p, ampm,
// "/" and ":" (the separators) and quoted text.
std::string FormatDateTime(const std::string& pattern, const TLocalTime& t, const TDateTimeNames& names);

struct TPortableScriptContext {
  TLeadByteSet leadBytes;                            // of the system's ANSI code page
  std::function<void(const std::string&)> log;        // Log (null: not available)
  bool hasWindowsVersion = false;                    // the version functions need one
  TWindowsVersionInfo windowsVersion;
  std::function<TLocalTime()> now;                    // GetDateTimeString (null: the C library's local time)
  TDateTimeNames dateTimeNames;
};

// Adds the portable implementations to `impls` (the version functions only
// when the context has a Windows version, Log only with a sink).
void AddPortableScriptFunctions(TScriptImplementations& impls, std::shared_ptr<const TPortableScriptContext> ctx);

}  // namespace orvo::scriptapi
