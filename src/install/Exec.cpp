/*
 * Starts programs directly through CreateProcessA or by verb and file type through
 * ShellExecuteExA, then waits as asked in the shared WaitFor. When a start fails, resultCode holds
 * the system error. Otherwise it holds the exit code, or STILL_ACTIVE if the process has not ended
 * by then or no process handle was returned.
 */
#include "install/Exec.h"

#include <shellapi.h>

#include <cctype>
#include <vector>

#include "base/PathFunc.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/SystemFunc.h"
#include "win/Syscall.h"

namespace orvo {
namespace {

std::string LowerExtension(const std::string& fileName) {
  size_t slash = fileName.find_last_of("\\/:");
  size_t dot = fileName.rfind('.');
  // A dot before the last separator belongs to a folder name: C:\a.b\tool has no extension,
  // C:\a.b\run.BAT gives .bat.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = fileName.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Any other wait value returns at once.
void WaitFor(HANDLE process, TExecWait wait, const TProcessMessagesProc& processMessages) {
  if (wait == TExecWait::UntilIdle) WaitForInputIdle(process, INFINITE);
  else if (wait == TExecWait::UntilTerminated) WaitForProcessWithMessages(process, processMessages);
}

}  // namespace

std::string ExecCommandLine(const std::string& fileName, const std::string& params, bool nt,
                            const std::string& systemDir, const std::string& windowsDir) {
  std::string cmd = "\"" + fileName + "\"";
  if (!params.empty()) cmd += " " + params;
  std::string ext = LowerExtension(fileName);
  if (ext == ".bat" || ext == ".cmd") {
    // cmd.exe strips an outer pair of quotes after /C, so the whole command gets an extra pair: /C
    // ""C:\a b\x.bat" arg". Without it the quotes around the path would be lost. COMMAND.COM gets
    // no extra pair.
    if (nt) cmd = "\"" + AddBackslash(systemDir) + "cmd.exe\" /C \"" + cmd + "\"";
    else cmd = "\"" + AddBackslash(windowsDir) + "COMMAND.COM\" /C " + cmd;
  }
  return cmd;
}

void WaitForProcessWithMessages(HANDLE process, const TProcessMessagesProc& processMessages) {
  for (;;) {
    // Messages are handled before each wait because MsgWaitForMultipleObjects wakes only for new
    // input, not for messages already seen in the queue.
    if (processMessages) processMessages();
    DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
    // WAIT_OBJECT_0 + 1 means that input arrived. The end of the process or a failed wait leaves
    // the loop.
    if (r != WAIT_OBJECT_0 + 1) break;
  }
}

bool Exec(const std::string& fileName, const std::string& params, std::string workingDir, int showCmd,
          TExecWait wait, const TProcessMessagesProc& processMessages, DWORD& resultCode) {
  std::string cmd = ExecCommandLine(fileName, params, !!UsingWinNT(), GetSystemDir(), GetWinDir());
  if (workingDir.empty()) workingDir = ExtractFileDir(fileName);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(showCmd);
  PROCESS_INFORMATION pi{};
  // CreateProcessA takes a non-const command line, so it gets a writable, null-terminated copy.
  std::vector<char> cmdBuf(cmd.begin(), cmd.end());
  cmdBuf.push_back('\0');
  // With no application name given, the program is taken from the quoted start of the command
  // line.
  if (!sys::CreateProcessA(nullptr, cmdBuf.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      workingDir.empty() ? nullptr : workingDir.c_str(), &si, &pi)) {
    resultCode = GetLastError();
    return false;
  }
  THandle process(pi.hProcess);
  // The thread handle is not needed; the process handle is kept for waiting and for the exit code.
  CloseHandle(pi.hThread);
  WaitFor(process.Get(), wait, processMessages);
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process.Get(), &code);
  resultCode = code;
  return true;
}

bool ShellExec(const std::string& verb, const std::string& fileName, const std::string& params,
               std::string workingDir, int showCmd, TExecWait wait, const TProcessMessagesProc& processMessages,
               DWORD& resultCode) {
  if (workingDir.empty()) workingDir = ExtractFileDir(fileName);
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // SEE_MASK_NOCLOSEPROCESS is what returns a process handle to wait on; SEE_MASK_FLAG_NO_UI
  // leaves reporting errors to the caller.
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = verb.empty() ? nullptr : verb.c_str();
  info.lpFile = fileName.c_str();
  info.lpParameters = params.empty() ? nullptr : params.c_str();
  info.lpDirectory = workingDir.empty() ? nullptr : workingDir.c_str();
  info.nShow = showCmd;
  if (!sys::ShellExecuteExA(&info)) {
    resultCode = GetLastError();
    return false;
  }
  resultCode = STILL_ACTIVE;
  // A document may open in a program that is already running, which gives no process handle. That
  // still counts as success, with nothing to wait for.
  if (!info.hProcess) return true;
  THandle process(info.hProcess);
  WaitFor(process.Get(), wait, processMessages);
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process.Get(), &code);
  resultCode = code;
  return true;
}

}  // namespace orvo
