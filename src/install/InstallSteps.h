// The steps of an installation run, in the order the driver calls them; each
// records its changes in the run's uninstall log.
#pragma once
#include "install/InstallRun.h"

namespace orvo {

void ProcessInstallDeleteEntries();               // InstallDeleteEntries.cpp
void RecordUninstallDeleteEntries(TInstallRun& run);  // UninstallDeleteEntries.cpp
void ProcessDirEntries(TInstallRun& run);         // DirEntries.cpp
void ProcessFileEntries(TInstallRun& run);        // FileEntries.cpp
void ProcessIconEntries(TInstallRun& run);        // IconEntries.cpp
void ProcessIniEntries(TInstallRun& run);         // IniEntries.cpp
void ProcessRegistryEntries(TInstallRun& run);    // RegistryEntries.cpp
void RecordUninstallRunEntries(TInstallRun& run); // UninstallRunEntries.cpp

// The uninstaller's files (UninstallerFiles.cpp).
void ChooseUninstallerFiles(TInstallRun& run);
void PutUninstallerInPlace(TInstallRun& run);
void WriteDetachedMessagesFile(TInstallRun& run);
// The uninstall registration key "..._ov1" (UninstallRegKey.cpp).
void WriteUninstallRegKey(TInstallRun& run);
// COM servers and type libraries, now or at the next logon (RegisterFiles.cpp).
void RegisterFiles(TInstallRun& run);

}  // namespace orvo
