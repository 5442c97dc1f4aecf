// install_driver.exe: runs an installation without the wizard. It starts a
// setup session on a package exactly as the engine does, sets the wizard's
// values from its own switches and calls RunInstallation.
//
//   install_driver.exe SETUP.EXE [driver switches] [engine switches]
//
// SETUP.EXE names the package's setup program (its "setup-0.bin" and slices
// beside it); it is taken as the running engine's own file name. Engine
// switches (/VERYSILENT, /SUPPRESSMSGBOXES, /LOG=..., /DETACHEDMSG,
// /PASSWORD=...) go to setup initialization unchanged. Driver switches:
//   /DIR=folder          the application folder (default: DefaultDirName expanded)
//   /GROUP=name          the program group (default: DefaultGroupName)
//   /TYPE=name           the selected setup type
//   /COMPONENTS=a,b      the selected components
//   /TASKS=a,b           the selected tasks
//   /NOICONS             the "create no icons" check box
//   /USERINFO=name,org   the user information page
//   /ENGINE=file         the program the uninstaller is written from
//                        (default: SETUP.EXE)
//   /FAULT=api:n:code    fail the nth call of `api` through the fault seam
//                        with `code` (api "*" = any call); persistent with
//                        ":p" appended
//   /CANCELAFTER=n       press Cancel after the nth progress change
//   /CANCELIN=name       press Cancel at the first progress change while a
//                        file whose name ends in `name` is being installed
//   /NOTADMIN            run as a user without administrative rights
//   /LOCK=file           hold the file open without sharing during the
//                        installation, as a running program holds its files
//   /READAHEAD=n         decode chunks ahead on n threads (0: none; default:
//                        as the engine chooses)
// It prints "install: succeeded" or "install: failed", "progress: P of T" (the
// bar's last position and its total), and with /FAULT
// "fault: fired" or "fault: not reached" and "fault calls: N", and exits with
// SetupExitCode (0 on success, 4 failed, 5 cancelled), or 1 when setup
// initialization failed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/CmdLine.h"
#include "base/StringFunc.h"
#include "install/InstallStatus.h"
#include "install/RunInstallation.h"
#include "install/SetupFileExtractor.h"
#include "setup/AppExceptionHandler.h"
#include "setup/ExpandConst.h"
#include "setup/InitSetupSession.h"
#include "setup/Logging.h"
#include "setup/RunMode.h"
#include "setup/SetupSession.h"
#include "setup/TopLevelException.h"
#include "win/Application.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/SysErrorMessage.h"
#include "win/Syscall.h"

using namespace orvo;

namespace {

bool TakeSwitch(const std::string& param, const char* name, std::string& value) {
  const size_t n = std::strlen(name);
  if (param.size() < n || !SameText(param.substr(0, n), name)) return false;
  value = param.substr(n);
  return true;
}

void AddList(TSimpleStringList& list, const std::string& csv) {
  size_t start = 0;
  while (start <= csv.size()) {
    const size_t comma = csv.find(',', start);
    const std::string item = Trim(csv.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!item.empty()) list.Add(item);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

// Presses Cancel after a number of progress changes; records the texts shown.
class TDriverView : public TInstallingPageView {
public:
  TDriverView(int cancelAfter, const std::string& cancelIn)
      : cancelAfter_(cancelAfter), cancelIn_(cancelIn.begin(), cancelIn.end()) {}
  void SetStatusText(const std::wstring&) override {}
  void SetFileNameText(const std::wstring& name, bool) override {
    inFile_ = !cancelIn_.empty() && name.size() >= cancelIn_.size() &&
              name.compare(name.size() - cancelIn_.size(), cancelIn_.size(), cancelIn_) == 0;
  }
  void SetProgress(uint64_t position, uint64_t total) override {
    last_ = position;
    total_ = total;
    if (position > total) std::printf("progress: beyond total (%llu of %llu)\n", static_cast<unsigned long long>(position),
                                      static_cast<unsigned long long>(total));
    if (cancelAfter_ > 0 && ++changes_ >= cancelAfter_) CancelRequested = true;
    if (inFile_) CancelRequested = true;
  }
  void BeginRollback() override {}
  bool WizardVisible() const override { return false; }
  uint64_t Last() const { return last_; }
  uint64_t Total() const { return total_; }

private:
  int cancelAfter_;
  std::wstring cancelIn_;
  bool inFile_ = false;
  int changes_ = 0;
  uint64_t last_ = 0, total_ = 0;
};

}  // namespace

int main() {
  InstallSysErrorMessage();
  const TCommandLine all = ProcessCommandLine();
  if (all.NewParamCount() < 1) {
    std::fprintf(stderr, "usage: install_driver SETUP.EXE [switches]\n");
    return 2;
  }
  const std::string setupExe = PathExpand(all.NewParamStr(1));
  std::string engineTail, dir, group, type, components, tasks, userInfo, engine, fault, cancelAfter, cancelIn, lock;
  bool noIcons = false, dirGiven = false, groupGiven = false, notAdmin = false;
  for (int i = 2; i <= all.NewParamCount(); ++i) {
    const std::string p = all.NewParamStr(i);
    std::string v;
    if (TakeSwitch(p, "/DIR=", v)) dir = v, dirGiven = true;
    else if (TakeSwitch(p, "/GROUP=", v)) group = v, groupGiven = true;
    else if (TakeSwitch(p, "/TYPE=", type)) {}
    else if (TakeSwitch(p, "/COMPONENTS=", components)) {}
    else if (TakeSwitch(p, "/TASKS=", tasks)) {}
    else if (TakeSwitch(p, "/USERINFO=", userInfo)) {}
    else if (TakeSwitch(p, "/ENGINE=", engine)) {}
    else if (TakeSwitch(p, "/FAULT=", fault)) {}
    else if (TakeSwitch(p, "/CANCELAFTER=", cancelAfter)) {}
    else if (TakeSwitch(p, "/LOCK=", lock)) {}
    else if (TakeSwitch(p, "/CANCELIN=", cancelIn)) {}
    else if (TakeSwitch(p, "/READAHEAD=", v)) FileReadAheadWorkers = std::atoi(v.c_str());
    else if (SameText(p, "/NOICONS")) noIcons = true;
    else if (SameText(p, "/NOTADMIN")) notAdmin = true;
    else engineTail += " \"" + p + "\"";
  }

  TApplication::Instance().SetTitle(L"");
  InstallAppExceptionHandler();
  bool initialized = false;
  try {
    TApplication::Instance().Initialize();
    if (notAdmin) SetUserRightsFunction([](bool& admin, bool& powerUser) { admin = powerUser = false; });
    const TCommandLine cmdLine("setup.exe" + engineTail, setupExe);
    InitSetupSession(cmdLine, engineTail, setupExe);
    initialized = true;
  } catch (...) {
    HandleTopLevelException();
  }
  if (!initialized) {
    try {
      DeinitSetupSession(false);
    } catch (...) {
      HandleTopLevelException();
    }
    CloseLog();
    std::printf("install: setup initialization failed\n");
    return 1;
  }

  bool ok = false;
  TDriverView view(cancelAfter.empty() ? 0 : std::atoi(cancelAfter.c_str()), cancelIn);
  TFileHandle lockHandle;
  try {
    WizardDirValue = dirGiven ? dir : ExpandConst(SetupData.Header.DefaultDirName);
    WizardGroupValue = groupGiven ? group : ExpandConst(SetupData.Header.DefaultGroupName);
    for (size_t i = 0; i < SetupData.TypeEntries.size(); ++i)
      if (!type.empty() && SameText(SetupData.TypeEntries[i].Name, type)) WizardSetupType = static_cast<int>(i);
    AddList(WizardComponents, components);
    AddList(WizardTasks, tasks);
    WizardNoIcons = noIcons;
    if (!userInfo.empty()) {
      const size_t comma = userInfo.find(',');
      WizardUserInfoName = userInfo.substr(0, comma);
      WizardUserInfoOrg = comma == std::string::npos ? "" : userInfo.substr(comma + 1);
    }
    EngineModuleFilename = engine.empty() ? setupExe : PathExpand(engine);
    SetInstallingPageView(&view);
    if (!lock.empty()) {
      lockHandle.Reset(::CreateFileA(lock.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      if (!lockHandle) std::printf("lock: cannot open %s\n", lock.c_str());
    }
    if (!fault.empty()) {
      // api:n:code[:p]
      const size_t a = fault.find(':'), b = fault.find(':', a + 1);
      std::string api = fault.substr(0, a);
      if (api == "*") api.clear();
      const int nth = std::atoi(fault.substr(a + 1, b - a - 1).c_str());
      const std::string rest = b == std::string::npos ? "5" : fault.substr(b + 1);
      const DWORD code = static_cast<DWORD>(std::strtoul(rest.c_str(), nullptr, 10));
      sys::TSyscallFault::Arm(api, nth, code ? code : ERROR_ACCESS_DENIED, rest.find(":p") != std::string::npos);
    }
    ok = RunInstallation();
  } catch (...) {
    HandleTopLevelException();
    SetupExitCode = 1;
  }
  const bool fired = sys::TSyscallFault::Fired();
  const int calls = sys::TSyscallFault::Calls();
  const std::string firedApi = sys::TSyscallFault::FiredApi();
  sys::TSyscallFault::Disarm();
  SetInstallingPageView(nullptr);
  std::printf("install: %s\n", ok ? "succeeded" : "failed");
  std::printf("progress: %llu of %llu\n", static_cast<unsigned long long>(view.Last()),
              static_cast<unsigned long long>(view.Total()));
  if (!fault.empty()) std::printf("fault: %s\nfault calls: %d\n", fired ? "fired" : "not reached", calls);
  if (fired) std::printf("fault api: %s\n", firedApi.c_str());
  try {
    DeinitSetupSession(false);
  } catch (...) {
    HandleTopLevelException();
  }
  CloseLog();
  std::fflush(stdout);
  return SetupExitCode;
}
