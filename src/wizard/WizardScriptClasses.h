// Binds the script classes to the UI layer, the wizard and the script pages,
// and implements the page and form factories and the form functions. Programs
// with a wizard call it once before creating a script runner.
#pragma once

namespace orvo {

void InstallWizardScriptClasses();

}  // namespace orvo
