// The setup run's main form: the full-screen background window (shown only
// when the package asks for it) and the owner of the run sequence. It creates
// and starts the wizard, runs the installation step when the wizard reaches
// it (install driver, run entries, finished-page texts), runs the finish step
// (restart decision, programs after installing), tells the script which step
// has been reached and decides whether setup may close. It is the wizard's
// host (WizardHost.h) and the installing page's view for the install driver.
#pragma once
#include <memory>
#include <string>

#include "formats/SetupEntries.h"
#include "install/InstallStatus.h"
#include "setup/RunSequenceEvents.h"
#include "wizard/SetupForm.h"
#include "wizard/WizardHost.h"

namespace orvo {

class TWizardForm;

class TMainForm : public TSetupForm, public TInstallingPageView {
  ORVO_CLASS_INFO
public:
  TMainForm();
  ~TMainForm() override;

  // Creates the wizard, calls the script's InitializeWizard and starts the
  // walk (silent runs walk without a window).
  void StartWizard();
  TWizardForm* Wizard() const { return wizard_.get(); }

  TSetupStep CurStep() const { return curStep_; }
  void SetStep(TSetupStep step, bool nonFatal);
  // The wizard is shown exactly when it is meant to show, no run entry hides
  // it and the application is not minimized.
  void UpdateWizardVisibility();
  // Ends the message loop; the run goes on with deinitialization.
  void EndRun();
  int BusyCount() const { return busyCount_; }

  // What the wizard asks of its host (the host object forwards here).
  bool Install();
  void Finish();
  // The close request of the wizard (Cancel, its close box) and of this form.
  void FormCloseQuery();
  bool PreviousInstallNotCompleted();
  void ShowAbout();

  // TInstallingPageView: the wizard's installing page.
  void SetStatusText(const std::wstring& text) override;
  void SetFileNameText(const std::wstring& fileName, bool repaintNow) override;
  void SetProgress(uint64_t position, uint64_t total) override;
  void BeginRollback() override;
  bool WizardVisible() const override;

protected:
  // The form never closes itself: closing asks FormCloseQuery.
  bool CloseQuery() override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc) override;
  bool HasPaint() const override { return true; }
  void Resized() override;

private:
  class THost;
  bool RunInstallStep();
  void ProcessRunEntries();
  void ProcessRunEntry(const TSetupRunEntry& entry);
  void RunPostInstallEntries();
  void SetFinishedPageTexts();
  void DecideRestart();
  void BringAppToFront();

  std::unique_ptr<THost> host_;
  std::unique_ptr<TWizardForm> wizard_;
  TSetupStep curStep_ = ssPreInstall;
  int busyCount_ = 0;
  bool isMinimized_ = false;
  bool wizardHiddenByRun_ = false;
  bool wizardMeantToShow_ = false;
  bool backgroundShown_ = false;
};

// The form of this run (null before it exists and after it is gone).
TMainForm* MainForm();

}  // namespace orvo
