// The install driver: works through the package's entry lists in a fixed
// order, records every change in an in-memory uninstall log, writes the
// uninstaller, its log and its registration key, and on any failure rolls
// everything back by replaying that log.
//
// It reads the session the wizard fills (WizardDirValue, WizardGroupValue,
// WizardComponents, WizardTasks, WizardSetupType, WizardNoIcons, the user
// information) and reports through the installing page's view
// (InstallStatus.h). A host without the wizard (the test driver in
// tests/install/driver) sets those values itself after setup initialization.
#pragma once

namespace orvo {

// True when the installation succeeded. Never raises: a failure is logged and
// reported, SetupExitCode becomes 4 (5 when the user cancelled), and the
// changes are rolled back.
bool RunInstallation();

// The script's NeedRestart event, asked once the entries are installed.
void AskNeedRestart();

}  // namespace orvo
