// Starting programs and documents and waiting for them while the interface
// stays alive.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace orvo {

// Called each time input arrives while a caller waits for a process.
using TProcessMessagesProc = std::function<void()>;

enum class TExecWait { NoWait, UntilIdle, UntilTerminated };

// Runs `fileName` (".bat" and ".cmd" through the command interpreter). True when
// it started: `resultCode` is then its exit code (259 when not awaited and still
// running); false with the Windows error in `resultCode`.
bool Exec(const std::string& fileName, const std::string& params, std::string workingDir, int showCmd,
          TExecWait wait, const TProcessMessagesProc& processMessages, DWORD& resultCode);

// Shell-executes `fileName` with `verb` (empty: the default verb). True when it
// started; when no process came back (a running program took the document) the
// result code is 259.
bool ShellExec(const std::string& verb, const std::string& fileName, const std::string& params,
               std::string workingDir, int showCmd, TExecWait wait, const TProcessMessagesProc& processMessages,
               DWORD& resultCode);

// The command line Exec starts: the quoted file name and the parameters, for a
// batch file wrapped for "cmd.exe /C" from `systemDir` (NT) or "COMMAND.COM /C"
// from `windowsDir` (9x).
std::string ExecCommandLine(const std::string& fileName, const std::string& params, bool nt,
                            const std::string& systemDir, const std::string& windowsDir);

// Waits for `process` to end, calling `processMessages` whenever input arrives.
void WaitForProcessWithMessages(HANDLE process, const TProcessMessagesProc& processMessages);

}  // namespace orvo
