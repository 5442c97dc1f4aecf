// The toolbar installer's retrieval on the installing page: from the package
// or by download, with the progress texts, the Skip button and its dialogs.
#include <windows.h>

#include <cctype>

#include "base/Exception.h"
#include "base/PathFunc.h"
#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "install/ExtractTemporaryFile.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/SetupSession.h"
#include "vendor/DownloadFileName.h"
#include "vendor/DownloadThread.h"
#include "vendor/SkipDialogForm.h"
#include "vendor/ToolbarLanguage.h"
#include "wizard/WizardForm.h"
#include "wizard/WizardText.h"

namespace orvo {

namespace {

std::string Lower(std::string s) {
  // The cast to unsigned char matters: std::tolower is undefined for a negative char, which bytes
  // above 127 can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A substring test that ignores case, so code "de" is found in "EN,DE". An empty code would match
// at position 0 of any list, hence the test for it first.
bool ContainsText(const std::string& list, const std::string& code) {
  return !code.empty() && Lower(list).find(Lower(code)) != std::string::npos;
}

std::wstring OfferText(const char* key, const char* defaultText) { return Utf8ToWide(VendorText(key, defaultText)); }

// The skip question and the failure notice share one set of texts: caption and message depend on
// `skip`, the button texts do not.
TSkipDialogTexts DialogTexts(bool skip) {
  TSkipDialogTexts t;
  if (skip) {
    t.Caption = OfferText("GT_SkipDlgHeader", "Skip Google Toolbar Installation?");
    t.Message = OfferText("GT_SkipDlgMsg", "Are you sure you want to Skip the Google Toolbar installation? Google Toolbar "
                                      "will not be installed on your computer");
  } else {
    t.Caption = OfferText("GT_FailedDlgHdr", "Google Toolbar Install Failed");
    t.Message = OfferText("GT_FailedDlgMsg",
                     "Google Toolbar could not be installed. Vexil will be installed on your computer as normal");
  }
  t.Ok = TWizardForm::Msg(msgButtonOK);
  t.Continue = OfferText("GT_SkipDlgCont", "Continue");
  t.Skip = OfferText("GT_Skip", "Skip");
  return t;
}

}  // namespace

void TWizardForm::ShowGoogleFailedDialog() {
  // Nobody is there to close it in a run without message boxes.
  if (SuppressMsgBoxes) {
    Log("Google Toolbar could not be installed (the failure dialog is not shown).");
    return;
  }
  ShowFailureFunction(DialogTexts(false));
}

void TWizardForm::SkipButtonClick() {
  // A declined question leaves the flag as it was, so the download simply goes on.
  if (AskSkipFunction(DialogTexts(true))) toolbarSkip_ = true;
}

// Returns the installer's local path, or an empty string when there is no address, the name is
// refused or the download brings nothing. googleDownloaded_ becomes true only once DownloadFile
// has returned without throwing, so it stays false for a packaged copy.
std::string TWizardForm::GetGoogleInstaller() {
  googleDownloaded_ = false;
  // 1.
  const TSetupHeader& h = SetupData.Header;
  const std::string& templ = WindowsVersion.IsNT ? h.ToolbarInstallerURLNT : h.ToolbarInstallerURL9x;
  // A package without an address for this platform is not a failure to the user: it is logged, and
  // no dialog appears.
  if (templ.empty()) {
    Log("Google Toolbar: the package names no installer for this platform.");
    return {};
  }
  // 2.
  const std::string code = Lower(ToolbarLanguage(true));
  // The same lower-case code fills in the address here and is looked up in the list of packaged
  // languages below.
  const std::string url = ReplaceLangName(templ, code);
  const std::string name = DownloadFileNameOf(url);
  // The name comes from the package's address: it must stay inside the
  // temporary directory.
  if (!IsPlainFileName(name)) {
    LogFmt("Google Toolbar: the installer's name \"%s\" is not a plain file name.", name);
    ShowGoogleFailedDialog();
    return {};
  }
  const std::string local = AddBackslash(TempInstallDir, h.LeadBytes) + name;

  // 3. The package carries the installers of its packaged languages.
  if (WindowsVersion.IsNT && ContainsText(h.ToolbarPackagedLanguages, code)) {
    // The packaged copy goes by the file name taken from the address, so `local` is the same
    // whichever language was chosen by name.
    ExtractTemporaryFile(name);
    return local;
  }

  // 4. The download, on the installing page.
  SkipButton->SetCaption(OfferText("GT_Skip", "Skip"));
  SkipButton->OnClick = [this](TObject*) { SkipButtonClick(); };
  // Cleared before the button shows, so that a skip from an earlier call cannot end this download.
  toolbarSkip_ = false;
  SkipButton->SetVisible(true);
  GoogleLbl1->SetVisible(true);
  GoogleLbl2->SetAutoSize(true);
  GoogleLbl2->SetVisible(true);
  FilenameLabel->SetVisible(false);
  StatusLabel->SetTop(StatusLabel->Top() - 5);
  StatusLabel->SetCaption(OfferText("GT_Downloading", "Downloading Google Toolbar..."));
  StatusLabel->SetVisible(true);
  TDownloadView view;
  view.Gauge = ProgressGauge;
  view.ProgressLabel = GoogleLbl1;
  view.SizeLabel = GoogleLbl2;
  view.StatusText = GoogleNewStaticText;
  view.RemainTemplate = VendorText("GT_Remain", "%s%% done, %s remaining (%s)");
  view.FileSizeTemplate = VendorText("GT_FileSise", "File size %s");
  std::string path;
  // Neither a skip nor an error leaves this function as an exception: both are logged and `path`
  // stays empty. EAbort has its own handler, ahead of the general one, so that a skip is not
  // logged as a failure.
  try {
    path = DownloadFile(url, TempInstallDir, view, toolbarSkip_);
    googleDownloaded_ = true;
  } catch (const EAbort&) {
    Log("Google Toolbar: the download was skipped.");
  } catch (const std::exception& e) {
    LogFmt("Google Toolbar: the download of \"%s\" failed: %s", url, std::string(e.what()));
  }
  if (path.empty()) ShowGoogleFailedDialog();
  // Reached after success, skip and failure alike, because the handlers above let the flow
  // continue.
  for (TControl* c : {static_cast<TControl*>(GoogleLbl1), static_cast<TControl*>(GoogleLbl2),
                      static_cast<TControl*>(GoogleNewStaticText), static_cast<TControl*>(SkipButton)})
    c->SetVisible(false);
  return path;
}

}  // namespace orvo
