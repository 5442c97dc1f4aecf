/*
 * Restarts Windows through a small table of functions, which a test may replace. RebootComputer
 * takes the privilege step first on NT, then makes the restart request, and the first failure
 * leads to the warning box.
 */
#include "install/RebootComputer.h"

#include <windows.h>

#include <optional>

#include "base/PathFunc.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/SystemFunc.h"

namespace orvo {
namespace {

std::optional<TRebootApi> g_testApi;

bool SystemEnableShutdownPrivilege() {
  THandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.Put())) return false;
  TOKEN_PRIVILEGES tp{};
  if (!LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &tp.Privileges[0].Luid)) return false;
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!AdjustTokenPrivileges(token.Get(), FALSE, &tp, 0, nullptr, nullptr)) return false;
  // AdjustTokenPrivileges succeeds even when the account lacks the privilege; only the last error
  // tells, so no other call may come in between.
  return GetLastError() == ERROR_SUCCESS;  // ERROR_NOT_ALL_ASSIGNED: not held
}

// Nonzero means only that the shutdown has been started, so the program keeps running for a while
// after it.
bool SystemExitWindows() { return ExitWindowsEx(EWX_REBOOT, 0) != 0; }

void SystemShowWarning(const std::string& text, const std::string& caption) {
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

TRebootApi SystemRebootApi() {
  TRebootApi api;
  api.nt = !!UsingWinNT();
  api.enableShutdownPrivilege = &SystemEnableShutdownPrivilege;
  api.exitWindows = &SystemExitWindows;
  api.showWarning = &SystemShowWarning;
  return api;
}

void SetRebootApiForTest(const TRebootApi* api) {
  if (api) g_testApi = *api;
  else g_testApi.reset();
}

void RebootComputer() {
  TRebootApi api = g_testApi ? *g_testApi : SystemRebootApi();
  bool ok = true;
  // The 9x family has no privileges to enable, so enableShutdownPrivilege is not called there and
  // may be null.
  if (api.nt) ok = api.enableShutdownPrivilege();
  if (ok) ok = api.exitWindows();
  if (!ok) api.showWarning(FmtSetupMessage(msgErrorRestarting, {}), FmtSetupMessage(msgErrorTitle, {}));
}

}  // namespace orvo
