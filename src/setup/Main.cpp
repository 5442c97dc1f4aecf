// Process entry of orvosetup.exe: chooses the run mode before any window
// exists and owns the last line of defence against exceptions.
#include <windows.h>

#include <memory>

#include "base/Exception.h"
#include "install/Com.h"
#include "setup/AppExceptionHandler.h"
#include "setup/InitSetupSession.h"
#include "setup/MainForm.h"
#include "setup/MainFormScriptClass.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/RunMode.h"
#include "setup/SetupCommandLine.h"
#include "setup/SetupSession.h"
#include "setup/TopLevelException.h"
#include "uninstall/RegSvrMode.h"
#include "uninstall/Uninstaller.h"
#include "win/Application.h"
#include "win/FileFunc.h"
#include "win/SysErrorMessage.h"
#include "wizard/WizardScriptClasses.h"

using namespace orvo;

namespace {

template <class Fn>
Fn Kernel32Proc(const char* name) {
  HMODULE kernel32 = ::GetModuleHandleA("kernel32.dll");
  return kernel32 ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(kernel32, name))) : nullptr;
}

// Looked up at run time: systems before XP lack it, and a static import would
// keep the program from starting there.
void DisableGhosting() {
  using Fn = void(WINAPI*)();
  HMODULE user32 = ::GetModuleHandleA("user32.dll");
  if (!user32) return;
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(user32, "DisableProcessWindowsGhosting")));
  if (fn) fn();
}

// The program usually runs from a download folder: libraries loaded at run
// time come from the system directory (or by full path), never from there or
// from the current directory.
void UseSafeDllSearch() {
  constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
  using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
  using TSetDllDirectoryA = BOOL(WINAPI*)(LPCSTR);
  if (auto fn = Kernel32Proc<TSetDllDirectoryA>("SetDllDirectoryA")) fn("");
  if (auto fn = Kernel32Proc<TSetDefaultDllDirectories>("SetDefaultDllDirectories")) fn(kSearchSystem32);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  InstallSysErrorMessage();
  // Scripts reach the UI layer, the wizard and their own pages through these.
  InstallWizardScriptClasses();
  InstallMainFormScriptClass();

  // Block A: error mode, ghosting, run mode and the hand-over to the
  // uninstaller and registration programs.
  try {
    ::SetErrorMode(SEM_FAILCRITICALERRORS);
    UseSafeDllSearch();
    DisableGhosting();
    // Shell links, type libraries and the folder browser need COM on this thread;
    // it is uninitialised when the process ends.
    InitializeCom();
    const TCommandLine cmdLine = ProcessCommandLine();
    const TRunMode mode = DetermineRunMode(cmdLine);
    if (mode == rmUninstall) {
      IsUninstaller = true;
      EndProcess(RunUninstaller());
    }
    if (mode == rmRegSvr) {
      // Nothing is shown and nothing is logged: the run's only traces are the
      // registrations themselves.
      try {
        std::vector<std::string> params;
        for (int i = 1; i <= cmdLine.NewParamCount(); ++i) params.push_back(cmdLine.NewParamStr(i));
        RunRegSvrMode(ModuleFileName(), params);
      } catch (...) {
        HandleTopLevelException();
      }
      EndProcess(0);
    }
  } catch (...) {
    // The report should reach the log the command line asked for.
    try {
      const TSetupSwitches s = ParseSetupSwitches(ProcessCommandLine());
      SuppressMsgBoxes = s.SuppressMsgBoxesSwitch && (s.Silent || s.VerySilent);
      if (s.Log) {
        if (s.LogFile.empty()) StartLogging("Setup");
        else StartLoggingWithFixedName(PathExpand(s.LogFile));
      }
    } catch (...) {
    }
    HandleTopLevelException();
    EndProcess(1);
  }

  // Block B: setup initialization, the main form and the wizard's start.
  // Exceptions that escape an event handler meanwhile (the language dialog
  // runs a modal loop) go to the application's exception display.
  TApplication::Instance().SetTitle(L"");
  InstallAppExceptionHandler();
  std::unique_ptr<TMainForm> mainForm;
  try {
    TApplication::Instance().Initialize();
    InitSetupSession();
    mainForm = std::make_unique<TMainForm>();
    // A silent run walks the whole wizard, installation and finish included,
    // inside StartWizard; the run then has already ended.
    mainForm->StartWizard();
  } catch (...) {
    HandleTopLevelException();
    try {
      DeinitSetupSession(false);
      mainForm.reset();
    } catch (...) {
      HandleTopLevelException();
    }
    EndProcess(1);
  }

  // The message loop, until the run sequence ends the run.
  try {
    if (!TApplication::Instance().Terminated()) TApplication::Instance().Run();
  } catch (...) {
    HandleTopLevelException();
  }
  // The script is asked for its own exit code only when the run succeeded.
  try {
    DeinitSetupSession(SetupExitCode == 0);
    mainForm.reset();
  } catch (...) {
    HandleTopLevelException();
  }
  EndProcess(SetupExitCode);
}
