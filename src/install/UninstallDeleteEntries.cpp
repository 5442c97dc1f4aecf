// Uninstall delete entries: recorded in reverse order so the uninstaller
// processes them in entry order, after everything else is undone.
#include "install/EntryProtocol.h"
#include "install/InstallSteps.h"
#include "setup/ExpandConst.h"
#include "setup/SetupSession.h"

namespace orvo {

namespace {
// Files 0x05 (uninstall only, delete files), files and folders 0x0D (also
// subfolders), folder if empty 0x03 (uninstall only, a directory), and the
// ask-first kind 0x0D.
int32_t DeletePathFlags(TSetupDeleteType t) {
  switch (t) {
    case dtFiles: return utDeletePath_UninsOnly | utDeletePath_DeleteFiles;
    case dtFilesAndOrSubdirs:
    case dtFilesAndOrSubdirsAsk:
      return utDeletePath_UninsOnly | utDeletePath_DeleteFiles | utDeletePath_DeleteSubdirsAlso;
    case dtDirIfEmpty: return utDeletePath_UninsOnly | utDeletePath_IsDir;
  }
  return utDeletePath_UninsOnly;
}
}  // namespace

void RecordUninstallDeleteEntries(TInstallRun& run) {
  const auto& entries = SetupData.UninstallDeleteEntries;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const auto& e = *it;
    if (!ShouldInstallEntry(EntryConditionsOf(e))) continue;
    NotifyDebuggerOfEntry(seUninstallDelete, static_cast<size_t>(&e - SetupData.UninstallDeleteEntries.data()));
    RunEntryInstallEvent(e.BeforeInstall);
    const std::string name = ExpandConst(e.Name);
    const int32_t flags = DeletePathFlags(e.DeleteType);
    run.UninstLog.Add(utDeletePath, {name}, flags);
    if (e.DeleteType == dtFilesAndOrSubdirsAsk)
      run.UninstLog.Add(utUserDefined, {kUninstallKeywordAskBeforeDelete, name}, flags);
    RunEntryInstallEvent(e.AfterInstall);
  }
}

}  // namespace orvo
