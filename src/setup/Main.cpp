// Process entry of orvosetup.exe: chooses the run mode before any window
// exists and owns the last line of defence against exceptions.
#include <windows.h>

#include "base/Exception.h"
#include "setup/InterimStartup.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/RunMode.h"
#include "setup/TopLevelException.h"
#include "win/SysErrorMessage.h"

using namespace orvo;

namespace {

// Looked up at run time: systems before XP lack it, and a static import would
// keep the program from starting there.
void DisableGhosting() {
  using Fn = void(WINAPI*)();
  HMODULE user32 = ::GetModuleHandleA("user32.dll");
  if (!user32) return;
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(user32, "DisableProcessWindowsGhosting")));
  if (fn) fn();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  InstallSysErrorMessage();
  TInterimSwitches interim;

  // Block A: error mode, ghosting, run mode and the hand-over to the
  // uninstaller and registration programs.
  try {
    ::SetErrorMode(SEM_FAILCRITICALERRORS);
    DisableGhosting();
    const TCommandLine cmdLine = ProcessCommandLine();
    interim = ParseInterimSwitches(cmdLine);
    SuppressMsgBoxes = interim.suppressMsgBoxes;
    const TRunMode mode = DetermineRunMode(cmdLine);
    if (mode == rmUninstall) {
      IsUninstaller = true;
      StartInterimLog(interim, "Uninstall");
      ModeNotAvailable("Uninstall");
      EndProcess(1);  // the uninstaller ends the process itself; returning is a failure
    }
    if (mode == rmRegSvr) {
      try {
        StartInterimLog(interim, "Setup");
        ModeNotAvailable("Registration");
      } catch (...) {
        HandleTopLevelException();
      }
      EndProcess(0);
    }
  } catch (...) {
    // The report should reach the log the command line asked for.
    try {
      StartInterimLog(interim, "Setup");
    } catch (...) {
    }
    HandleTopLevelException();
    EndProcess(1);
  }

  // Block B: setup initialization, main form and wizard start.
  try {
    StartInterimLog(interim, "Setup");
    LogWindowsVersion();
    ModeNotAvailable("Setup");
  } catch (...) {
    HandleTopLevelException();
    EndProcess(1);
  }
  EndProcess(SetupExitCode);
}
