// The end of a setup run: the script's last events, files the installation
// asked to delete, the libraries, the temporary directory, the restart.
#include <windows.h>

#include <algorithm>

#include "base/Exception.h"
#include "install/DelTree.h"
#include "install/RebootComputer.h"
#include "install/SetupFileExtractor.h"
#include "setup/InitSetupSession.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/RunMode.h"
#include "setup/SetupDebugger.h"
#include "setup/SetupSession.h"
#include "setup/ShellFolders.h"
#include "setup/TopLevelException.h"
#include "win/FileFunc.h"
#include "win/Syscall.h"

namespace orvo {

namespace {

constexpr UINT kLoaderNotifyMessage = 0x496;
constexpr WPARAM kLoaderNotifyRestart = 10000;

void ShowEventException(const char* logLine) {
  Log(logLine);
  try {
    throw;
  } catch (...) {
    // The top-level report logs "Exception message:" and shows the text.
    HandleTopLevelException();
  }
}

}  // namespace

void DeinitSetupSession(bool askCustomExitCode) {
  Log("Deinitializing Setup.");
  if (CodeRunner) {
    if (askCustomExitCode) {
      try {
        SetupExitCode = CodeRunner->RunIntegerFunction("GetCustomSetupExitCode", {}, false, SetupExitCode);
      } catch (...) {
        ShowEventException("GetCustomSetupExitCode raised an exception.");
      }
    }
    try {
      CodeRunner->RunProcedure("DeinitializeSetup", {}, false);
    } catch (...) {
      ShowEventException("DeinitializeSetup raised an exception.");
    }
    CodeRunner.reset();
  }

  // Files and folders the installation needed only while it ran; a folder
  // that still holds something stays.
  for (const auto& f : DeleteFilesAfterInstall) sys::DeleteFileA(f.c_str());
  DeleteFilesAfterInstall.clear();
  for (auto it = DeleteDirsAfterInstall.rbegin(); it != DeleteDirsAfterInstall.rend(); ++it)
    sys::RemoveDirectoryA(it->c_str());
  DeleteDirsAfterInstall.clear();

  FreeFileExtractor();
  if (DecryptDLL) ::FreeLibrary(DecryptDLL);
  DecryptDLL = nullptr;
  if (DecompressorDLL) ::FreeLibrary(DecompressorDLL);
  DecompressorDLL = nullptr;
  FreeShellFolderLibrary();

  if (!TempInstallDir.empty() && DirExists(TempInstallDir)) {
    DebugNotifyTempDir("");
    if (!DelTree(TempInstallDir, true, true, true)) Log("Failed to remove temporary directory: " + TempInstallDir);
  }

  if (RestartSystem && DebugClientActive()) {
    Log("Not restarting Windows because Setup is being run from the debugger.");
    RestartSystem = false;
  }
  DisconnectDebugger();

  if (RestartSystem) {
    Log("Restarting Windows.");
    if (LoaderMode && LoaderWindow) ::SendMessageA(LoaderWindow, kLoaderNotifyMessage, kLoaderNotifyRestart, 0);
    else RebootComputer();
  }
}

}  // namespace orvo
