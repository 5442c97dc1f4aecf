// The setup and uninstall log: at most one plain-text file per process, each
// line written at once with a time-stamp prefix, never read back.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/StrFormat.h"

namespace orvo {

// Local date and time as the log shows them.
struct TLogTime {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
using TLogClockFn = TLogTime (*)();
// Replaces the clock (null restores the system's local time): lets tests fix
// the date in generated names and the line prefix.
void SetLogClock(TLogClockFn clock);

// True while every log line is also sent to the debugger; the debugger client
// sets it together with the sink that receives the lines.
extern bool Debugging;
using TDebugLogFn = void (*)(const std::string& text);
void SetDebugLogSink(TDebugLogFn sink);

// Opens a new log "<prefix> Log <yyyy-mm-dd> #<nnn>.txt" in the user's
// temporary directory, taking the first number whose name is free; does
// nothing when a log is open. Failures raise EFileError.
void StartLogging(const std::string& prefix);
// Opens (creates or truncates) the given file as the log; does nothing when a
// log is open. Failures raise EFileError.
void StartLoggingWithFixedName(const std::string& fileName);
bool LogIsOpen();
std::string LogFileName();

// Writes one line: "yyyy-mm-dd hh:mm:ss   " and the text; each line feed in the
// text starts a continuation line indented by 22 spaces. A failed write closes
// the log silently: logging then stays off for the rest of the run.
void Log(std::string_view text);

// Writes "Log closed." and closes the log, if one is open. Runs at process end.
void CloseLog();
// Forgets the open log without the closing line (tests start each case anew).
void ResetLogForTest();

// Arguments to LogFmt: strings pass their characters, everything else as is.
inline const char* LogFmtArg(const std::string& s) { return s.c_str(); }
template <typename T>
std::enable_if_t<std::is_scalar_v<T>, T> LogFmtArg(T v) { return v; }

// Formats only when a log is open or a debugger listens, then logs.
template <typename... Args>
void LogFmt(const char* format, const Args&... args) {
  if (!LogIsOpen() && !Debugging) return;
  Log(Format(format, LogFmtArg(args)...));
}

struct TWindowsVersion;
// "Windows version: %u.%.2u.%u%s  (NT platform: %s)", and on the NT platform
// "User privileges: Administrative", "...: Power User" or "...: None".
void LogWindowsVersion(const TWindowsVersion& version, bool isAdmin, bool isPowerUserOrAdmin);
// The same for this system and user.
void LogWindowsVersion();

}  // namespace orvo
