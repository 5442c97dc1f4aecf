#include "setup/ToolbarCompatibilityCheck.h"

#include <windows.h>

#include "base/PathFunc.h"
#include "install/ExtractTemporaryFile.h"
#include "setup/Logging.h"
#include "setup/SetupSession.h"
#include "win/HandleTypes.h"

namespace orvo {

namespace {
using TCheckFn = unsigned char(WINAPI*)(uint32_t* reasons);
constexpr char kLibrary[] = "gtapi.dll";
constexpr char kFunction[] = "ToolbarCompatibilityCheck";
}  // namespace

TToolbarCheckResult ToolbarCompatibilityCheck() {
  TToolbarCheckResult r;
  ExtractTemporaryFile(kLibrary);
  const std::string path = AddBackslash(TempInstallDir) + kLibrary;
  // By full path, its own dependencies looked up beside it first; a file that
  // is no library must not bring up the system's error box.
  const UINT oldMode = ::SetErrorMode(SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS);
  TModule lib(::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  ::SetErrorMode(oldMode);
  if (!lib) {
    Log("ToolbarCompatibilityCheck: gtapi.dll not found.");
    return r;
  }
  auto check = reinterpret_cast<TCheckFn>(reinterpret_cast<void*>(::GetProcAddress(lib.Get(), kFunction)));
  if (!check) {
    Log("ToolbarCompatibilityCheck: Can`t find function \"ToolbarCompatibilityCheck\"");
    return r;
  }
  uint32_t reasons = 0;
  r.Offered = check(&reasons) != 0;
  r.Reasons = reasons;
  LogFmt("ToolbarCompatibilityCheck: Result = %s, Reasons = %d", r.Offered ? "True" : "False",
         static_cast<int>(reasons));
  return r;
}

}  // namespace orvo
