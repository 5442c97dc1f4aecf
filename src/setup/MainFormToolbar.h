// The partner toolbar's installation step: after the installation proper, a
// checked offer gets the installer (GetGoogleInstaller), starts it hidden with
// " /q /-b /r:B" and records the outcome as "InstallInfo" under
// HKCU\Software\Vexil\Phone\UI. A downloaded installer starts only when its
// signature names the build's toolbar publisher. Nothing of this step can
// fail the installation: it is logged and counts as not installed.
#pragma once
#include <cstdint>
#include <string>

#include "vendor/ToolbarOutcome.h"

namespace orvo {

class TWizardForm;

struct TToolbarStepState {
  bool Offered = false;   // the compatibility check's answer
  uint32_t Reasons = 0;   // its reasons
  bool Checked = false;   // the offer page's check box
};

// Runs the step for `state` and writes the outcome; returns what it wrote.
TToolbarOutcome InstallToolbar(TWizardForm& wizard, const TToolbarStepState& state);

// The run sequence's call: nothing when the package does not enable the
// offer or "/NOGOOGLE" was given, else the step with the session's state.
void InstallToolbarIfOffered(TWizardForm& wizard);

// Writes "google-toolbar:<outcome>"; a registry failure is logged.
void WriteToolbarInstallInfo(TToolbarOutcome outcome, uint32_t reasons);

}  // namespace orvo
