// Uninstall run entries: recorded in reverse order so the uninstaller runs
// them in entry order, before it undoes anything else.
#include "install/EntryProtocol.h"
#include "install/InstallSteps.h"
#include "setup/ExpandConst.h"
#include "setup/SetupSession.h"

namespace orvo {

namespace {
int32_t RunFlags(const TSetupUninstallRunEntry& e) {
  int32_t flags = 0;
  switch (e.ShowCmd) {
    case 7: flags |= utRun_RunMinimized; break;  // SW_SHOWMINNOACTIVE
    case 3: flags |= utRun_RunMaximized; break;  // SW_SHOWMAXIMIZED
    case 0: flags |= utRun_RunHidden; break;     // SW_HIDE
    default: break;
  }
  if (e.Wait == rwNoWait) flags |= utRun_NoWait;
  else if (e.Wait == rwWaitUntilIdle) flags |= utRun_WaitUntilIdle;
  // A shell start of this engine honours the wait mode.
  if (e.Options.Has(TSetupRunOption::ShellExec)) flags |= utRun_ShellExec | utRun_ShellExecRespectWaitFlags;
  if (e.Options.Has(TSetupRunOption::SkipIfDoesntExist)) flags |= utRun_SkipIfDoesntExist;
  return flags;
}
}  // namespace

void RecordUninstallRunEntries(TInstallRun& run) {
  const auto& entries = SetupData.UninstallRunEntries;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const auto& e = *it;
    if (!ShouldInstallEntry(EntryConditionsOf(e))) continue;
    NotifyDebuggerOfEntry(seUninstallRun, static_cast<size_t>(&e - SetupData.UninstallRunEntries.data()));
    RunEntryInstallEvent(e.BeforeInstall);
    run.UninstLog.Add(utRunProgram,
                      {ExpandConst(e.Filename), ExpandConst(e.Parameters), ExpandConst(e.WorkingDir),
                       ExpandConst(e.RunOnceId)},
                      RunFlags(e));
    RunEntryInstallEvent(e.AfterInstall);
  }
}

}  // namespace orvo
