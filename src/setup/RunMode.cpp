#include "setup/RunMode.h"

#include <windows.h>

#include <cstring>

#include "base/StringFunc.h"
#include "win/File.h"

namespace orvo {

bool IsUninstaller = false;
int32_t SetupExitCode = 0;

std::optional<TRunMode> RunModeFromSwitches(const TCommandLine& cmdLine) {
  for (int i = 1; i <= cmdLine.NewParamCount(); ++i) {
    const std::string p = cmdLine.NewParamStr(i);
    if (SameText(p, "/UNINSTMODE")) return rmUninstall;
    if (SameText(p, "/REGSVRMODE")) return rmRegSvr;
  }
  return std::nullopt;
}

TRunMode RunModeFromMark(const char mark[4]) {
  if (std::memcmp(mark, "OrUn", 4) == 0) return rmUninstall;
  if (std::memcmp(mark, "OrRS", 4) == 0) return rmRegSvr;
  return rmSetup;
}

TRunMode RunModeFromFile(const std::string& exeFileName) {
  TFile f(exeFileName, FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::Read);
  f.Seek(kRunModeMarkOffset);
  char mark[4];
  f.ReadExact(mark, 4);
  return RunModeFromMark(mark);
}

TRunMode DetermineRunMode(const TCommandLine& cmdLine) {
  if (auto m = RunModeFromSwitches(cmdLine)) return *m;
  return RunModeFromFile(ModuleFileName());
}

std::string ModuleFileName() {
  char buf[MAX_PATH + 1];
  DWORD n = ::GetModuleFileNameA(nullptr, buf, MAX_PATH);
  return std::string(buf, n < MAX_PATH ? n : MAX_PATH);
}

TCommandLine ProcessCommandLine() { return TCommandLine(::GetCommandLineA(), ModuleFileName()); }

}  // namespace orvo

#include <cstdlib>

#include "setup/Logging.h"

namespace orvo {
void EndProcess(int code) {
  CloseLog();
  std::exit(code);
}
}  // namespace orvo
