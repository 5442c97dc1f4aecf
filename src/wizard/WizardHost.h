// What the wizard asks of the run sequence that owns it: run the installation
// when the user confirms on the ready page, take over after the finished
// page, answer a request to close the wizard, and tell whether an earlier
// installation is still incomplete. The wizard never reaches into the install
// driver itself, so it can be driven with a stand-in host.
#pragma once

namespace orvo {

class TWizardHost {
public:
  virtual ~TWizardHost() = default;
  // The installation step; true when it ran and the wizard walks on to the
  // pages after the installing page.
  virtual bool Install() = 0;
  // The finish step, after the finished page (or when it is skipped).
  virtual void Finish() = 0;
  // The user closes or cancels the wizard (Cancel button, close box, Alt+F4).
  virtual void CloseQuery() = 0;
  // Pending replacements touch files of this installation (the preparing page).
  virtual bool PreviousInstallNotCompleted() = 0;
  // True once the installation step has passed its installing part: errors of
  // the silent walk are then shown instead of aborting setup.
  virtual bool PostInstallReached() const = 0;
  // The window menu's About command.
  virtual void ShowAbout() = 0;
};

}  // namespace orvo
