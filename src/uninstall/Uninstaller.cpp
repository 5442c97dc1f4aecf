/*
 * Removes an installed program in two processes, because a running program file cannot be deleted.
 * The original copies itself to the temporary folder, starts the copy and waits in a message loop.
 * The copy loads the log, replays it and, from a callback inside the replay, signals the original
 * to end so that its file can be deleted. Both processes enter through RunUninstaller and share
 * one TUninstallRun, which holds paths, switches and the exit code. Cancelling travels as EAbort,
 * which ends the run without a message; other exceptions are shown to the user first.
 */
#include "uninstall/Uninstaller.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

#include "base/Base32.h"
#include "base/CmdLine.h"
#include "base/Exception.h"
#include "base/PathFunc.h"
#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "formats/UninstallRecordTypes.h"
#include "install/DelTree.h"
#include "install/Mutexes.h"
#include "install/RebootComputer.h"
#include "install/RestartReplace.h"
#include "install/TempNames.h"
#include "setup/ExpandConst.h"
#include "setup/InitSetupSession.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/RunMode.h"
#include "setup/SetupDebugger.h"
#include "setup/SetupSession.h"
#include "setup/ShellFolders.h"
#include "uninstall/ExtUninstallLog.h"
#include "uninstall/UninstallCommandLine.h"
#include "uninstall/UninstallLogReplay.h"
#include "win/Application.h"
#include "win/File.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/Privileges.h"
#include "win/SysErrorMessage.h"
#include "win/SystemFunc.h"

namespace orvo {
namespace {

// The second phase waits this long for the first to end after signalling it.
constexpr DWORD kFirstPhaseEndTimeoutMs = 30000;

// State of one run, filled in step by step: RunUninstaller sets the switches and paths,
// SecondPhase the application's name and title once the log is loaded.
struct TUninstallRun {
  TUninstallSwitches Switches;
  std::string OriginalFile, LogFile, DetachedMessagesFile;
  std::string Title;  // message 169 with the application's name
  std::string AppName;
  // Opened without sharing, so while it is held another process cannot open the same log. It has
  // to be closed before the file can be deleted.
  std::unique_ptr<TFile> OpenLogFile;
  // Starts as failure, so every early exit or abort reports 1. In the second phase it turns 0 in
  // DeleteDataFiles, after all records were handled.
  int ExitCode = 1;
  bool Silent() const { return Switches.Silent || Switches.VerySilent; }
};
// Lets DeleteDataFiles, which the replay calls without arguments, reach the current run. It points
// to a local of RunUninstaller.
TUninstallRun* Run = nullptr;

// The first phase's child; message 1357 counts only when it comes from there.
DWORD SecondPhaseProcessId = 0;
bool FirstPhaseSignalled = false;

std::string Msg1(int id, const std::string& arg) { return FmtSetupMessage1(id, arg); }

// Goes through UTF-16, with a first call that only measures the length. Empty input returns early
// because MultiByteToWideChar treats a length of zero as an error.
std::string AnsiToUtf8(const std::string& s) {
  if (s.empty()) return s;
  const int n = ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return WideToUtf8(w);
}

// Takes the code as an argument so that the caller captures it before the message is built; calls
// made while formatting could change the thread's last error.
[[noreturn]] void RaiseLastError(int textId, DWORD code) {
  throw Exception(FmtSetupMessage(msgLastErrorMessage, {SetupMessages[textId], std::to_string(code), SysErrorMessage(code)}));
}
[[noreturn]] void RaiseInternal(const std::string& detail) {
  throw Exception(FmtSetupMessage1(msgErrorInternal, detail));
}

// A hidden window that refuses to let the session end while the uninstaller
// runs; the first phase's also takes the second phase's signal.
LRESULT CALLBACK PhaseWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Zero is the refusal here; passing the message on to the default handling would let Windows log
  // off in the middle of the removal.
  if (msg == WM_QUERYENDSESSION) return 0;
  if (msg == kUninstallSignalMessage) {
    // Only our own second phase may end the wait; it sends its process id.
    if (SecondPhaseProcessId != 0 && static_cast<DWORD>(wp) == SecondPhaseProcessId) {
      // Tells a real signal apart from a child that merely ended; FirstPhase derives its exit code
      // from it. In the second phase SecondPhaseProcessId stays 0, so this branch is not reached
      // there.
      FirstPhaseSignalled = true;
      ::PostQuitMessage(0);
    }
    return 0;
  }
  // The previous procedure is stored just after the new one is installed. A message arriving
  // between the two calls finds zero here and gets the default handling.
  auto base = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
  return base ? ::CallWindowProcW(base, wnd, msg, wp, lp) : ::DefWindowProcW(wnd, msg, wp, lp);
}

// Subclasses the system's STATIC class, so no window class has to be registered. It owns the
// handle, hence no copying: a second owner would destroy the window twice.
class TPhaseWindow {
public:
  TPhaseWindow() : wnd_(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr)) {
    if (!wnd_) return;
    const LONG_PTR base = ::SetWindowLongPtrW(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PhaseWndProc));
    ::SetWindowLongPtrW(wnd_, GWLP_USERDATA, base);
  }
  ~TPhaseWindow() {
    if (wnd_) ::DestroyWindow(wnd_);
  }
  TPhaseWindow(const TPhaseWindow&) = delete;
  TPhaseWindow& operator=(const TPhaseWindow&) = delete;
  // Null when creation failed. FirstPhase treats that as an error, while SecondPhase goes on
  // without the window.
  HWND Get() const { return wnd_; }

private:
  HWND wnd_;
};

// "_ou" + five base-32 digits + ".tmp" in the temporary folder, counting from
// 0x123456 upward; the copy is always a new file, never one that was there.
std::string CreateTempCopyName(const std::string& tempDir) {
  constexpr uint32_t kStart = 0x123456;
  uint32_t n = kStart;
  for (;;) {
    // Increments before the first try, so the first number used is 0x123457. After kMaxNameNumber
    // the count wraps to 0, and coming back to kStart means that every other number was tried.
    n = n >= kMaxNameNumber ? 0 : n + 1;
    if (n == kStart) throw Exception(Msg1(msgErrorTooManyFiles, RemoveBackslash(tempDir)));
    const std::string name = AddBackslash(tempDir) + "_ou" + IntToBase32(n) + ".tmp";
    if (FileOrDirExists(name)) continue;
    // CREATE_NEW makes the check and the creation one step. If another process takes the name
    // after the test above, the call fails with an "exists" error and the loop moves to the next
    // number.
    TFileHandle h(::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (h) return name;
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS)
      RaiseLastError(msgLoaderCannotCreateTemp, ::GetLastError());
  }
}

// Runs in the original program: makes the copy, starts it with this window's handle on its command
// line, then waits for the signal or for the copy's end. Returns 0 only after the signal.
int FirstPhase(const TUninstallRun& run) {
  const std::string tempFile = CreateTempCopyName(GetTempDir());
  try {
    // Done while the file is still the empty placeholder, so the copy is already covered if a
    // later step throws. A failure here does not stop the uninstall.
    RestartReplace(tempFile, "");
  } catch (...) {
    // The copy then stays in the temporary folder; nothing else depends on it.
  }
  // FALSE permits overwriting, which is required because CreateTempCopyName has already created
  // the file. The attributes are reset afterwards since CopyFile carries over those of the
  // original, such as read-only.
  if (!::CopyFileA(run.OriginalFile.c_str(), tempFile.c_str(), FALSE))
    RaiseLastError(msgLoaderCannotCreateTemp, ::GetLastError());
  ::SetFileAttributesA(tempFile.c_str(), FILE_ATTRIBUTE_NORMAL);

  // Has to exist before the command line is built, because its handle is passed there. Window
  // handles carry 32 significant bits even in 64-bit processes, so the cast below keeps the value
  // intact.
  TPhaseWindow window;
  // Without its window the first phase could never be told to end, and the
  // second could not delete the program it runs from.
  if (!window.Get()) {
    const DWORD code = ::GetLastError();
    throw Exception(FmtSetupMessage(msgErrorFunctionCodeText, {"CreateWindowEx", std::to_string(code), SysErrorMessage(code)}));
  }
  // The user's own switches are handed on, so that the second phase sees the same silent, log and
  // restart options.
  const std::string tail(GetCmdTail(::GetCommandLineA()));
  std::string cmd = SecondPhaseCommandLine(tempFile, run.OriginalFile,
                                           static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window.Get())), tail);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    RaiseLastError(msgLoaderCannotExecTemp, ::GetLastError());
  THandle process(pi.hProcess);
  THandle thread(pi.hThread);
  thread.Reset();
  // Set before the loop below starts. The window belongs to this thread, so a signal sent early is
  // not handled until the loop fetches messages, and by then the id can be compared.
  SecondPhaseProcessId = pi.dwProcessId;

  for (;;) {
    MSG msg;
    bool quit = false;
    // Drains the queue completely before waiting again, since MsgWaitForMultipleObjects reports
    // only input that is new since the last look. A signal sent by the other process is delivered
    // inside PeekMessage, and its quit message then ends the loop.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        break;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (quit) break;
    HANDLE h = process.Get();
    // WAIT_OBJECT_0 means the child process ended, for example after the user cancelled; without
    // this exit the original would wait forever. Arriving messages give WAIT_OBJECT_0 + 1 and
    // continue the loop.
    if (::MsgWaitForMultipleObjects(1, &h, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) break;
  }
  return FirstPhaseSignalled ? 0 : 1;
}

// Looks this process up in a snapshot of all processes and returns its parent's id. The result is
// 0 on failure, which SignalFirstPhase cannot mistake for a match because it rejects a window
// owner of 0.
DWORD ParentProcessId() {
  THandle snap(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snap || snap.Get() == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 pe{};
  pe.dwSize = sizeof pe;
  const DWORD self = ::GetCurrentProcessId();
  for (BOOL ok = ::Process32First(snap.Get(), &pe); ok; ok = ::Process32Next(snap.Get(), &pe))
    if (pe.th32ProcessID == self) return pe.th32ParentProcessID;
  return 0;
}

// Tells the first phase to end and waits for it, but only when the window
// given on the command line belongs to the process that started this one.
void SignalFirstPhase(uint32_t wndValue) {
  HWND wnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(wndValue));
  DWORD pid = 0;
  if (!::IsWindow(wnd) || !::GetWindowThreadProcessId(wnd, &pid) || pid == 0 || pid != ParentProcessId()) {
    Log("The first phase's window does not belong to the process that started the uninstaller; not signalling it.");
    return;
  }
  // Opened before the signal, while the process is sure to exist; afterwards its id could be gone
  // or reused. If opening fails, only the fixed pause remains.
  THandle process(::OpenProcess(SYNCHRONIZE, FALSE, pid));
  ::SendMessageW(wnd, kUninstallSignalMessage, ::GetCurrentProcessId(), 0);
  // The system may hold the ended process's program file a moment longer: the
  // pause after its end comes before the first attempt to delete it.
  if (process) ::WaitForSingleObject(process.Get(), kFirstPhaseEndTimeoutMs);
  ::Sleep(500);
}

// Passed to Replay, which calls it after the last record and before it retries directories that
// could not be removed. The log, messages and program files must go first, or their folder would
// not be empty.
void DeleteDataFiles() {
  TUninstallRun& run = *Run;
  Log("Deleting Uninstall data files.");
  if (run.OpenLogFile) {
    // Emptying the file first means that no old records remain to be replayed should the deletion
    // below fail. Errors are ignored because the deletion is tried anyway.
    try {
      run.OpenLogFile->Seek(0);
      run.OpenLogFile->Truncate();
    } catch (...) {
    }
    // The handle was opened without sharing, so the deletion below would fail while it is open.
    run.OpenLogFile.reset();
  }
  ::DeleteFileA(run.LogFile.c_str());
  if (!run.DetachedMessagesFile.empty()) ::DeleteFileA(run.DetachedMessagesFile.c_str());
  if (run.Switches.FirstPhaseWnd != 0) SignalFirstPhase(run.Switches.FirstPhaseWnd);
  // From here on the uninstall counts as done: the log is gone, and a later exception no longer
  // changes the exit code.
  run.ExitCode = 0;
  // The first phase has ended, but a loaded system can hold its program file
  // a little longer than the usual attempts wait: keep trying for a while,
  // then leave it to the next restart rather than behind for good.
  if (!DelayDeleteFile(run.OriginalFile, 13, 50, 250) && !DelayDeleteFile(run.OriginalFile, 20, 500, 500)) {
    Log("Failed to delete the uninstaller " + run.OriginalFile + "; it is deleted at the next restart.");
    try {
      RestartReplace(run.OriginalFile, "");
    } catch (...) {
      Log("Failed to schedule the uninstaller's deletion.");
    }
  }
  // The program is gone (or queued for deletion): the debugger forgets its name.
  DebugNotifyUninstExe("");
  ::SetForegroundWindow(TApplication::Instance().Handle());
}

// Turns a file error into the localized message with file name, error code and system text.
// Failing to open is also what a second uninstaller sees while the first one holds the log.
std::unique_ptr<TFile> OpenLog(const std::string& fileName, FileAccessMode access) {
  try {
    return std::make_unique<TFile>(fileName, FileCreateMode::OpenExisting, access, FileShareMode::None);
  } catch (const EFileError& e) {
    throw Exception(FmtSetupMessage(msgLastErrorMessage, {Msg1(msgUninstallOpenError, fileName),
                                                           std::to_string(e.ErrorCode()), SysErrorMessage(e.ErrorCode())}));
  }
}

// The package's uninstall events, called only when a script is loaded.
bool ScriptLoaded() { return CodeRunner != nullptr; }

// Reports a step to the script if it defines the event. Steps 0 and 1 come before the removal and
// pass fatal, so an exception there stops the uninstall; steps 2 and 3 come after it, where an
// exception is only shown.
void CurUninstallStepChanged(int step, bool fatal) {
  if (!ScriptLoaded() || !CodeRunner->FunctionExists("CurUninstallStepChanged")) return;
  try {
    CodeRunner->RunCheckProcedure("CurUninstallStepChanged", {TExprParam::Integer(step)});
  } catch (...) {
    if (fatal) {
      Log("CurUninstallStepChanged raised an exception (fatal).");
      throw;
    }
    Log("CurUninstallStepChanged raised an exception.");
    ShowUninstallException(std::current_exception());
  }
}

// Leaves deleteHistory untouched unless the user confirmed.
bool ConfirmUninstall(bool& deleteHistory) {
  TUninstallForm form(nullptr, Run->AppName);
  if (form.ShowModal() != mrOk) return false;
  deleteHistory = form.DeleteHistoryChecked();
  return true;
}

// NoRestart is tested first and wins over VerySilent: with both given, the answer is no. A run
// that is merely silent still gets to the question.
bool AskRestart(const TUninstallRun& run) {
  if (run.Switches.NoRestart) return false;
  if (run.Switches.VerySilent) return true;
  return LoggedAppMessageBox(Msg1(msgUninstallRestartQuestion, run.AppName), run.Title,
                             MB_YESNO | MB_ICONINFORMATION | MB_SETFOREGROUND, true, IDYES) == IDYES;
}

// The main sequence of the second phase; returns whether to restart.
bool MainSequence(TExtUninstallLog& log) {
  TUninstallRun& run = *Run;
  bool deleteHistory = false;
  bool confirmed = true;
  // Silent runs skip the form, so deleteHistory stays false for them.
  if (!run.Silent()) confirmed = ConfirmUninstall(deleteHistory);
  if (!confirmed) throw EAbort();
  if (ScriptLoaded()) {
    bool goOn;
    try {
      goOn = CodeRunner->RunBooleanFunction("InitializeUninstall", {}, false, true);
    } catch (...) {
      Log("InitializeUninstall raised an exception (fatal).");
      throw;
    }
    if (!goOn) {
      Log("InitializeUninstall returned False; aborting.");
      throw EAbort();
    }
  }
  CurUninstallStepChanged(0, true);
  // Checks again after each OK, so the user can close the application and continue. This happens
  // before the replay, so cancelling leaves the logged items in place.
  while (log.AnyMutexPresent([](const std::string& names) { return CheckForMutexes(names); })) {
    if (LoggedAppMessageBox(Msg1(msgUninstallAppRunning, run.AppName), run.Title, MB_OKCANCEL | MB_ICONWARNING, true,
                            IDCANCEL) != IDOK)
      throw EAbort();
  }
  CurUninstallStepChanged(1, true);

  // DeleteDataFiles runs inside this call, so the log file is already dealt with when it returns.
  // False means that at least one record failed, not that the walk stopped.
  const bool removedAll = Replay(log, true, &DeleteDataFiles);
  // The history is left to the script's own DeleteHistory procedure; without a script the check
  // box has no effect.
  if (deleteHistory && ScriptLoaded()) CodeRunner->RunProcedure("DeleteHistory", {""}, true);
  LogFmt("Removed all? %s", removedAll ? "Yes" : "No");

  // Replay clears RestartNeeded when it starts, so the value reflects this run alone. The log's
  // flag can demand a restart regardless.
  bool restart = log.RestartNeeded || (log.Flags & ufAlwaysRestart);
  if (ScriptLoaded() && CodeRunner->FunctionExists("UninstallNeedRestart")) {
    if (restart) {
      Log("Not calling UninstallNeedRestart because a restart has already been deemed necessary.");
    } else {
      try {
        if (CodeRunner->RunBooleanFunction("UninstallNeedRestart", {}, false, false)) {
          restart = true;
          Log("Will restart because UninstallNeedRestart returned True.");
        }
      } catch (...) {
        Log("UninstallNeedRestart raised an exception.");
        ShowUninstallException(std::current_exception());
      }
    }
  }
  LogFmt("Need to restart Windows? %s", restart ? "Yes" : "No");
  if (TUninstProgressForm* form = log.ProgressForm()) {
    // The form's own timer ends the wait; the tick count only guards against a
    // timer that never comes.
    const DWORD start = ::GetTickCount();
    // Messages must be pumped, or the timer that sets the flag would not fire. The unsigned
    // subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 it gives 32 ms.
    while (!form->MinimumDisplayTimePassed() && ::GetTickCount() - start < 3000) {
      TApplication::Instance().ProcessMessages();
      ::Sleep(10);
    }
    log.FreeProgressForm();
  }
  CurUninstallStepChanged(2, false);

  bool restartDecided = false;
  if (restart) restartDecided = AskRestart(run);
  if (restart && !restartDecided) Log("Will not restart Windows automatically.");
  // The closing message appears only when no restart is needed; otherwise the restart question has
  // taken its place, even if it was answered with no.
  if (!restart && !run.Silent())
    LoggedAppMessageBox(Msg1(removedAll ? msgUninstallSuccess : msgUninstallPartial, run.AppName), run.Title,
                        MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND, true, IDOK);
  CurUninstallStepChanged(3, false);
  return restartDecided;
}

void SecondPhase(TUninstallRun& run) {
  TPhaseWindow window;
  // The debugger hears everything from the first log line on, and its
  // goodbye on every way out.
  struct TDebuggerSession {
    // Declared before the log and the cleanup object, so it is destroyed after them, and the
    // cleanup's notice about the temporary directory still goes out over the connection.
    ~TDebuggerSession() { DisconnectDebugger(); }
  } debuggerSession;
  if (run.Switches.DebugWnd) ConnectDebugger(run.Switches.DebugWnd, true);
  if (run.Switches.Log) {
    try {
      if (run.Switches.LogFile.empty()) StartLogging("Uninstall");
      else StartLoggingWithFixedName(PathExpand(run.Switches.LogFile));
    } catch (Exception& e) {
      e.SetMessage("Error creating log file:\r\n\r\n" + e.Message());
      throw;
    }
  }
  Log("Setup version: Orvo Setup version 5.0.7");
  Log("Original Uninstall EXE: " + run.OriginalFile);
  Log("Uninstall DAT: " + run.LogFile);
  if (!run.DetachedMessagesFile.empty()) Log("Detached uninstall MSG: " + run.DetachedMessagesFile);
  Log("Uninstall command line: " + std::string(GetCmdTail(::GetCommandLineA())));
  LogWindowsVersion();

  // Opened for reading at first, so a user without write access gets as far as the administrator
  // check and its clear message instead of an access error.
  run.OpenLogFile = OpenLog(run.LogFile, FileAccessMode::Read);
  auto log = std::make_unique<TExtUninstallLog>(run.Switches.Silent, run.Switches.VerySilent);
  log->Load(*run.OpenLogFile, run.LogFile);
  run.AppName = AnsiToUtf8(log->AppName);
  run.Title = Msg1(msgUninstallAppFullTitle, run.AppName);
  log->SetTexts(run.Title, run.AppName);

  if ((log->Flags & ufAdminInstalled) && !IsAdmin) {
    LoggedAppMessageBox(SetupMessages[msgOnlyAdminCanUninstall], run.Title, MB_OK | MB_ICONWARNING, true, IDOK);
    throw EAbort();
  }
  run.OpenLogFile.reset();
  // DeleteDataFiles needs write access to truncate the log. Opening it now makes a lack of access
  // show up before anything is removed.
  run.OpenLogFile = OpenLog(run.LogFile, FileAccessMode::ReadWrite);

  std::vector<std::string> code;
  if (!log->FindRecord(utCompiledCode, kUninstallCompiledCodeVersion, 5, code))
    RaiseInternal("Cannot find utCompiledCode record for this version of the uninstaller");
  // The field is a set of 256 bits, one for each byte value, hence exactly 32 bytes. Value 129,
  // for instance, is bit 1 of byte 16.
  if (code[1].size() != 32) RaiseInternal("utCompiledCodeText record is invalid");
  TLeadByteSet lead;
  for (unsigned b = 0; b < 256; ++b)
    if (static_cast<uint8_t>(code[1][b / 8]) & (1u << (b % 8))) lead.Add(static_cast<uint8_t>(b));
  UninstallConstValues.LeadBytes = lead;

  std::string tempDir;
  // Set up before the directory exists, so every later exit passes through it; an empty tempDir
  // means there is nothing to delete. The script runner and the library are released first, since
  // a file that is still loaded could not be deleted with the directory.
  struct TCleanup {
    std::string& tempDir;
    ~TCleanup() {
      CodeRunner.reset();
      FreeShellFolderLibrary();
      if (!tempDir.empty()) DebugNotifyTempDir("");
      if (!tempDir.empty() && !DelTree(tempDir, true, true, true))
        Log("Failed to remove temporary directory: " + tempDir);
    }
  } cleanup{tempDir};

  // Without compiled code CodeRunner stays null, and all script events below are skipped.
  if (!code[0].empty()) {
    InitFolderConstants();
    tempDir = CreateTempDirectory();
    Log("Created temporary directory: " + tempDir);
    DebugNotifyTempDir(tempDir);
    InitShellFolderLibrary(tempDir);
    // The constants are filled in before the runner is created, so that script code finds them
    // ready from its first call.
    UninstallExeFilename = run.OriginalFile;
    UninstallConstValues.App = code[2];
    UninstallConstValues.Group = code[3];
    UninstallConstValues.GroupName = code[4];
    UninstallConstValues.Language = code[5];
    UninstallConstValues.TempDir = tempDir;
    // The debugger's replacement only when one actually arrived: an attached
    // debugger that sent none leaves the log's own code in place.
    const bool replaced = DebugClientActive() && DebugReplacementCodeArrived();
    CodeRunner = CodeRunnerFactory(replaced ? DebugReplacementCode() : code[0]);
  }

  bool restart = false;
  try {
    // The inner block shows a real error once and replaces it with EAbort, which RunUninstaller
    // swallows, so the user does not see it twice. The outer block gives the script its closing
    // call on failure as well.
    try {
      restart = MainSequence(*log);
    } catch (const EAbort&) {
      throw;
    } catch (...) {
      ShowUninstallException(std::current_exception());
      throw EAbort();
    }
  } catch (...) {
    if (ScriptLoaded()) {
      try {
        // An exception raised here is shown and dropped, so that the original abort is the one
        // that travels on.
        CodeRunner->RunProcedure("DeinitializeUninstall", {}, false);
      } catch (...) {
        Log("DeinitializeUninstall raised an exception.");
        ShowUninstallException(std::current_exception());
      }
    }
    throw;
  }
  if (ScriptLoaded()) {
    try {
      CodeRunner->RunProcedure("DeinitializeUninstall", {}, false);
    } catch (...) {
      Log("DeinitializeUninstall raised an exception.");
      ShowUninstallException(std::current_exception());
    }
  }
  log.reset();
  run.OpenLogFile.reset();
  if (restart) {
    Log("Restarting Windows.");
    RebootComputer();
  }
}

}  // namespace

int RunUninstaller() {
  TUninstallRun run;
  Run = &run;
  try {
    TApplication& app = TApplication::Instance();
    app.Initialize();
    app.SetTitle(L"Uninstall");
    IsAdmin = IsAdminLoggedOn();
    IsPowerUserOrAdmin = IsAdmin || IsPowerUserLoggedOn();
    const TWindowsVersion v = GetWindowsVersion();
    WindowsVersion.Version = v.version;
    WindowsVersion.ServicePack = v.servicePack;
    WindowsVersion.IsNT = v.nt;
    std::srand(static_cast<unsigned>(std::time(nullptr)) ^ ::GetCurrentProcessId());
    ::SetCurrentDirectoryA(GetSystemDir().c_str());

    run.OriginalFile = ModuleFileName();
    run.Switches = ParseUninstallSwitches(ProcessCommandLine());
    // The second phase runs from the temporary copy, so its own file name is of no use; the log
    // and messages are found through the original's path. D:\App\remove.exe leads to
    // D:\App\remove.dat.
    if (run.Switches.SecondPhase) run.OriginalFile = run.Switches.OriginalFile;
    run.LogFile = ChangeFileExtension(run.OriginalFile, ".dat");
    // The switch takes effect only in a silent run; alone it is ignored.
    SuppressMsgBoxes = run.Switches.SuppressMsgBoxesSwitch && run.Silent();

    const TMessagesLocation where = LocateUninstallerMessages(run.OriginalFile);
    // Stays empty when the messages are inside the program itself. Otherwise DeleteDataFiles would
    // try to delete the program as a messages file before the first phase has ended.
    if (where.FileName != run.OriginalFile) run.DetachedMessagesFile = where.FileName;
    // Localized texts are available only from here on, which is why the title set earlier is a
    // literal.
    const TLanguageOptionsRecord options = LoadSetupMessages(where.FileName, where.Offset);
    SetMessageBoxCaption(mbInformation, SetupMessages[msgInformationTitle].c_str());
    SetMessageBoxCaption(mbConfirmation, SetupMessages[msgConfirmTitle].c_str());
    SetMessageBoxCaption(mbError, SetupMessages[msgErrorTitle].c_str());
    SetMessageBoxCaption(mbCriticalError, SetupMessages[msgErrorTitle].c_str());
    app.SetTitle(Utf8ToWide(SetupMessages[msgUninstallAppTitle]));
    UninstallFormFont.Name = Utf8ToWide(options.DialogFontName);
    UninstallFormFont.Size = options.DialogFontSize;

    if (!FileExists(run.LogFile)) {
      // Suppressible, unlike the other errors of this point: a very silent
      // uninstall must not wait for a click that never comes.
      LoggedAppMessageBox(Msg1(msgUninstallNotFound, run.LogFile), SetupMessages[msgUninstallAppTitle],
                          MB_OK | MB_ICONERROR, true, IDOK);
      return 1;
    }
    if (run.Switches.SecondPhase) SecondPhase(run);
    else run.ExitCode = FirstPhase(run);
  } catch (const EAbort&) {
  } catch (...) {
    ShowUninstallException(std::current_exception());
  }
  Run = nullptr;
  return run.ExitCode;
}

}  // namespace orvo
