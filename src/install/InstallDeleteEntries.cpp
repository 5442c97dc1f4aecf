// Install delete entries: files and folders removed before anything is installed.
#include "install/DelTree.h"
#include "install/EntryProtocol.h"
#include "install/InstallSteps.h"
#include "setup/ExpandConst.h"
#include "setup/SetupSession.h"

namespace orvo {

void ProcessInstallDeleteEntries() {
  for (const auto& e : SetupData.InstallDeleteEntries) {
    if (!ShouldInstallEntry(EntryConditionsOf(e))) continue;
    NotifyDebuggerOfEntry(seInstallDelete, static_cast<size_t>(&e - SetupData.InstallDeleteEntries.data()));
    RunEntryInstallEvent(e.BeforeInstall);
    const std::string name = ExpandConst(e.Name);
    // The results are not checked: what cannot be deleted stays.
    switch (e.DeleteType) {
      case dtFiles: DelTree(name, false, true, false); break;
      case dtFilesAndOrSubdirs: DelTree(name, false, true, true); break;
      case dtDirIfEmpty: DelTree(name, true, false, false); break;
      default: break;
    }
    RunEntryInstallEvent(e.AfterInstall);
  }
}

}  // namespace orvo
