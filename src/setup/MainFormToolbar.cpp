#include "setup/MainFormToolbar.h"

#include <windows.h>

#include "base/Exception.h"
#include "base/Utf.h"
#include "setup/Logging.h"
#include "setup/SetupSession.h"
#include "vendor/SignedProgram.h"
#include "win/HandleTypes.h"
#include "win/SysErrorMessage.h"
#include "win/Syscall.h"
#include "wizard/WizardForm.h"
#include "wizard/WizardText.h"

namespace orvo {

namespace {

constexpr const char* kInstallerParams = "/q /-b /r:B";

std::wstring OfferText(const char* key, const char* defaultText) { return Utf8ToWide(VendorText(key, defaultText)); }

// Gets and starts the installer; true only when its process really started.
bool GetAndStartInstaller(TWizardForm& w) {
  w.InstallingLabel->SetCaption(OfferText("GT_InstallingCapt", "Google Toolbar is being installed and will appear the "
                                                          "next time you open an Internet Explorer window."));
  const std::string path = w.GetGoogleInstaller();
  if (path.empty()) return false;
  w.StatusLabel->SetCaption(OfferText("GT_Installing", "Installing Google Toolbar..."));
  w.ProgressGauge->SetPosition(w.ProgressGauge->Max() / 2);
  bool started = false;
  if (w.GoogleInstallerDownloaded()) {
    const TSignedStartResult r = StartSignedProgram(path, kInstallerParams, ToolbarPublisher(), SW_HIDE);
    switch (r.Outcome) {
      case TSignedStart::Started: started = true; break;
      case TSignedStart::Refused:
        LogFmt("Google Toolbar: the downloaded installer \"%s\" is not run and was deleted: %s.", path, r.Reason);
        break;
      case TSignedStart::StartFailed:
        LogFmt("Google Toolbar: the installer \"%s\" did not start: %s", path, r.Reason);
        break;
    }
  } else {
    std::string reason;
    started = StartProgram(path, kInstallerParams, SW_HIDE, reason);
    if (!started) LogFmt("Google Toolbar: the installer \"%s\" did not start: %s", path, reason);
  }
  w.ProgressGauge->SetPosition(w.ProgressGauge->Max());
  if (started)
    LogFmt("Google Toolbar: started the installer \"%s\".", path);
  else
    w.ShowGoogleFailedDialog();  // as after a failed download
  return started;
}

}  // namespace

void WriteToolbarInstallInfo(TToolbarOutcome outcome, uint32_t reasons) {
  const std::string value = ToolbarInstallInfo(outcome, reasons);
  HKEY raw = nullptr;
  LONG rc = sys::RegCreateKeyExA(HKEY_CURRENT_USER, kToolbarInstallInfoKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_SET_VALUE, nullptr, &raw, nullptr);
  TRegKey key(rc == ERROR_SUCCESS ? raw : nullptr);
  if (rc == ERROR_SUCCESS)
    rc = sys::RegSetValueExA(key.Get(), kToolbarInstallInfoValue, 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
  if (rc != ERROR_SUCCESS)
    LogFmt("Google Toolbar: could not record \"%s\"; code %d. %s", value, static_cast<int>(rc),
           SysErrorMessage(static_cast<DWORD>(rc)));
  else
    LogFmt("Google Toolbar: recorded \"%s\".", value);
}

TToolbarOutcome InstallToolbar(TWizardForm& wizard, const TToolbarStepState& state) {
  TToolbarOutcome outcome = TToolbarOutcome::NotOffered;
  if (state.Offered) {
    outcome = TToolbarOutcome::NotInstalled;
    if (state.Checked) {
      // The main installation is done: nothing here may undo it.
      try {
        if (GetAndStartInstaller(wizard)) outcome = TToolbarOutcome::Installed;
      } catch (const EAbort&) {
        Log("Google Toolbar: not installed.");
      } catch (const std::exception& e) {
        LogFmt("Google Toolbar: not installed: %s", std::string(e.what()));
        wizard.ShowGoogleFailedDialog();
      }
    }
  }
  WriteToolbarInstallInfo(outcome, state.Reasons);
  return outcome;
}

void InstallToolbarIfOffered(TWizardForm& wizard) {
  if (!SetupData.Header.ToolbarOfferEnabled || InitSwitches.NoGoogle) return;
  TToolbarStepState state;
  state.Offered = ToolbarOffer.Offered;
  state.Reasons = ToolbarOffer.Reasons;
  state.Checked = wizard.InstallGoogleRBtn && wizard.InstallGoogleRBtn->Checked();
  InstallToolbar(wizard, state);
}

}  // namespace orvo
