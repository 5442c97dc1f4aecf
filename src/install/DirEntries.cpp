// Directory entries: folders created (and recorded) as the package lists them.
#include <windows.h>

#include "base/PathFunc.h"
#include "install/ApplyAttribs.h"
#include "install/CreateDirTree.h"
#include "install/EntryProtocol.h"
#include "install/InstallStatus.h"
#include "install/InstallSteps.h"
#include "install/PermissionSet.h"
#include "setup/ExpandConst.h"
#include "setup/Logging.h"
#include "setup/SetupSession.h"

namespace orvo {

// Finishes each entry before starting the next. The folder must exist before attributes and
// permissions can be applied, and BeforeInstall runs before the constants in the name are
// expanded.
void ProcessDirEntries(TInstallRun& run) {
  for (const auto& e : SetupData.DirEntries) {
    if (!ShouldInstallEntry(EntryConditionsOf(e))) continue;
    // The index is the element's distance from the start of the list, which works because the loop
    // variable is a reference; a copy would break it.
    NotifyDebuggerOfEntry(seDir, static_cast<size_t>(&e - SetupData.DirEntries.data()));
    RunEntryInstallEvent(e.BeforeInstall);
    const std::string dir = RemoveBackslashUnlessRoot(ExpandConst(e.DirName), SetupData.Header.LeadBytes);
    int flags = 0;
    if (e.Options.Has(TSetupDirOption::UninsNeverUninstall)) flags |= cdNoUninstall;
    if (e.Options.Has(TSetupDirOption::DeleteAfterInstall)) flags |= cdDeleteAfterInstall;
    if (e.Options.Has(TSetupDirOption::UninsAlwaysUninstall)) flags |= cdAlwaysUninstall;
    // The result is ignored, so a folder that already existed gets the attributes and permissions
    // too.
    CreateDirTree(run.UninstLog, dir, flags);
    ApplyAttribs(dir, e.Attribs);
    // An index outside the list, such as -1, leaves the permissions alone.
    if (e.PermissionsEntry >= 0 && e.PermissionsEntry < static_cast<int>(SetupData.PermissionEntries.size())) {
      LogFmt("Setting permissions on directory: %s", dir);
      // A failure is only logged and the loop goes on.
      if (!GrantPermissionSet(dir, SetupData.PermissionEntries[e.PermissionsEntry].Permissions))
        Log("Failed to set permissions on directory.");
    }
    RunEntryInstallEvent(e.AfterInstall);
    ProcessInstallEvents();
  }
}

}  // namespace orvo
