// The wizard's host until the installation run sequence takes its place: it
// answers the close request as the run sequence will (confirm, exit code 2),
// and when the user confirms installing it ends the run without installing,
// says so in the log and leaves exit code 3 (an installation step that did
// not complete).
#pragma once
#include "wizard/WizardHost.h"

namespace orvo {

class TWizardForm;

constexpr int kExitCodeInstallNotAvailable = 3;

class TStandInWizardHost : public TWizardHost {
public:
  TWizardForm* Wizard = nullptr;
  bool Install() override;
  void Finish() override;
  void CloseQuery() override;
  bool PreviousInstallNotCompleted() override { return false; }
  bool PostInstallReached() const override { return false; }
  void ShowAbout() override;
  bool InstallReached() const { return installReached_; }

private:
  bool installReached_ = false;
};

}  // namespace orvo
