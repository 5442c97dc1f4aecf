// The script events the setup run sequence calls, each with the way its
// failures are handled. They do nothing without a script.
#pragma once

namespace orvo {

// The steps the script's CurStepChanged sees.
enum TSetupStep { ssPreInstall = 0, ssInstall = 1, ssPostInstall = 2, ssDone = 3 };

// After the wizard form is created; a failure is logged as fatal and propagates.
void CallInitializeWizard();
// At the start of the installation step; the procedure must exist in a
// package that has a script. A failure propagates (the step ends with exit code 3).
void CallKillVexil();
// `fatal`: a failure is logged as fatal and propagates; otherwise it is logged and shown.
void CallCurStepChanged(TSetupStep step, bool fatal);

}  // namespace orvo
