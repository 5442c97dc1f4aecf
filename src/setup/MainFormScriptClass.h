// Binds the script's TMainForm and the MainForm function to the run's main
// form. Called once after InstallWizardScriptClasses.
#pragma once

namespace orvo {

void InstallMainFormScriptClass();

}  // namespace orvo
