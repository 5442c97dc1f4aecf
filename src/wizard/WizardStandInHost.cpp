/*
 * Ends the run through TApplication, whether the user installs, finishes or confirms leaving; the
 * exit code is set before Terminate. Wizard must be assigned by the owner, as CloseQuery does
 * nothing without it.
 */
#include "wizard/WizardStandInHost.h"

#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/RunMode.h"
#include "win/Application.h"
#include "wizard/WizardForm.h"

namespace orvo {

bool TStandInWizardHost::Install() {
  installReached_ = true;
  Log("Installing is not part of this build: the wizard reached the installing page; nothing was installed.");
  SetupExitCode = kExitCodeInstallNotAvailable;
  TApplication::Instance().Terminate();
  return false;
}

void TStandInWizardHost::Finish() { TApplication::Instance().Terminate(); }

void TStandInWizardHost::CloseQuery() {
  // A hidden or disabled Cancel button means the wizard cannot be left now, so the request is
  // dropped.
  if (!Wizard || !Wizard->CancelButton->Visible() || !Wizard->CancelButton->Enabled()) return;
  // AskCancel can change both flags: `cancel` false keeps the wizard open, `confirm` false skips
  // the question.
  bool cancel = true, confirm = Wizard->CurPageID() != wpPreparing;
  Wizard->AskCancel(cancel, confirm);
  if (!cancel) return;
  if (confirm && LoggedMsgBox(SetupMessages[msgExitSetupMessage], SetupMessages[msgExitSetupTitle], mbConfirmation,
                              MB_YESNO | MB_DEFBUTTON2, false, IDNO) != IDYES)
    return;
  SetupExitCode = 2;
  TApplication::Instance().Terminate();
}

void TStandInWizardHost::ShowAbout() {
  std::string text = "Orvo Setup version 5.0.7\r\nThe setup engine of the Orvo installer system.";
  if (!SetupMessages[msgAboutSetupNote].empty()) text += "\r\n\r\n" + SetupMessages[msgAboutSetupNote];
  LoggedMsgBox(text, SetupMessages[msgAboutSetupTitle], mbInformation, MB_OK, false, IDOK);
}

}  // namespace orvo
