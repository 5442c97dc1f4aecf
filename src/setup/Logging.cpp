/*
 * Writes time-stamped lines to a log file and, while debugging, hands the same text to a sink. All
 * functions share one state object that holds the file, its name, the clock and the sink. Logging
 * starts through one of the two start functions, which do nothing if a log is already open, and
 * every later line passes through Log. Failing to open a log is an error for the caller, but a
 * failing write just ends the log.
 */
#include "setup/Logging.h"

#include <windows.h>

#include <memory>

#include "base/Exception.h"
#include "win/File.h"
#include "win/FileFunc.h"
#include "win/Privileges.h"
#include "win/SystemFunc.h"

namespace orvo {

bool Debugging = false;

namespace {

TLogTime SystemLocalTime() {
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  return TLogTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

struct TLogState {
  std::unique_ptr<TFile> file;
  std::string fileName;
  TLogClockFn clock = &SystemLocalTime;
  TDebugLogFn debugSink = nullptr;
  // The process's last act on the log, also after an exit from deep inside.
  ~TLogState() { CloseLog(); }
};

// Built on first use, so logging works even during the start-up of other static objects.
TLogState& State() {
  static TLogState state;
  return state;
}

// The width of a time stamp such as "2024-05-06 07:08:09" (19 characters) plus three spaces, used
// to line up continuation lines.
constexpr size_t kPrefixLength = 22;

void OpenLog(std::unique_ptr<TFile> file, std::string fileName) {
  State().file = std::move(file);
  State().fileName = std::move(fileName);
  Log("Log opened.");
}

}  // namespace

void SetLogClock(TLogClockFn clock) { State().clock = clock ? clock : &SystemLocalTime; }
void SetDebugLogSink(TDebugLogFn sink) { State().debugSink = sink; }
bool LogIsOpen() { return State().file != nullptr; }
std::string LogFileName() { return State().fileName; }

void StartLogging(const std::string& prefix) {
  if (LogIsOpen()) return;
  const std::string dir = GetTempDir();
  const TLogTime t = State().clock();
  const std::string date = Format("%.4u-%.2u-%.2u", t.year, t.month, t.day);
  // Tries numbers until a name is free: "Setup Log 2024-05-06 #001.txt", then "#002", and so on.
  // CreateNew makes the creation itself decide who gets the name.
  for (unsigned n = 1;; ++n) {
    std::string name = dir + Format("%s Log %s #%.3u.txt", prefix.c_str(), date.c_str(), n);
    if (FileOrDirExists(name)) continue;
    try {
      auto file = std::make_unique<TFile>(name, FileCreateMode::CreateNew, FileAccessMode::Write, FileShareMode::Read);
      OpenLog(std::move(file), std::move(name));
      return;
    } catch (const EFileError& e) {
      // Another process took the name between the test and the creation.
      if (e.ErrorCode() != kErrorFileExists) throw;
    }
  }
}

void StartLoggingWithFixedName(const std::string& fileName) {
  if (LogIsOpen()) return;
  auto file =
      std::make_unique<TFile>(fileName, FileCreateMode::CreateAlways, FileAccessMode::Write, FileShareMode::Read);
  OpenLog(std::move(file), fileName);
}

void Log(std::string_view text) {
  TLogState& s = State();
  if (s.file) {
    const TLogTime t = s.clock();
    std::string line = Format("%.4u-%.2u-%.2u %.2u:%.2u:%.2u   ", t.year, t.month, t.day, t.hour, t.minute, t.second);
    for (size_t start = 0;;) {
      size_t lf = text.find('\n', start);
      if (lf == std::string_view::npos) {
        line.append(text.substr(start));
        break;
      }
      // Copies up to and including the line feed, then indents what follows, so text with several
      // lines stays one entry under one time stamp.
      line.append(text.substr(start, lf + 1 - start));
      line.append(kPrefixLength, ' ');
      start = lf + 1;
    }
    line += "\r\n";
    try {
      s.file->Write(line.data(), static_cast<uint32_t>(line.size()));
    } catch (...) {
      // A full disk or a vanished share must not stop the operation that
      // logged: the log just ends here, and closing errors are ignored.
      s.file.reset();
    }
  }
  // The sink gets the bare text without time stamp, and gets it even when no file is open.
  if (Debugging && s.debugSink) s.debugSink(std::string(text));
}

// Leaves the file name in place, so LogFileName still answers after closing.
void CloseLog() {
  TLogState& s = State();
  if (!s.file) return;
  Log("Log closed.");
  s.file.reset();
}

void ResetLogForTest() {
  State().file.reset();
  State().fileName.clear();
}

void LogWindowsVersion(const TWindowsVersion& v, bool isAdmin, bool isPowerUserOrAdmin) {
  std::string sp;
  if (v.nt && v.servicePack != 0) {
    // 0x0601 gives " SP6.1", and 0x0300 gives " SP3".
    sp = Format(" SP%u", static_cast<unsigned>(v.servicePack >> 8));
    if (v.servicePack & 0xFF) sp += Format(".%u", static_cast<unsigned>(v.servicePack & 0xFF));
  }
  LogFmt("Windows version: %u.%.2u.%u%s  (NT platform: %s)", v.Major(), v.Minor(), v.Build(), sp,
         v.nt ? "Yes" : "No");
  if (v.nt) {
    Log(isAdmin              ? "User privileges: Administrative"
        : isPowerUserOrAdmin ? "User privileges: Power User"
                             : "User privileges: None");
  }
}

void LogWindowsVersion() { LogWindowsVersion(GetWindowsVersion(), IsAdminLoggedOn(), IsPowerUserLoggedOn()); }

}  // namespace orvo
