// The installation step (the install driver, the run entries, the finished
// page's texts), the finish step with its restart decision and the programs
// after installing, and the installing page as the driver's view.
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "base/Exception.h"
#include "base/PathFunc.h"
#include "base/PathShorten.h"
#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/EntryProtocol.h"
#include "install/Exec.h"
#include "install/InstallStatus.h"
#include "install/Md5Files.h"
#include "install/RunInstallation.h"
#include "setup/ExpandConst.h"
#include "setup/Logging.h"
#include "setup/MainForm.h"
#include "setup/MainFormToolbar.h"
#include "setup/MsgBox.h"
#include "setup/RunMode.h"
#include "setup/SettingsFile.h"
#include "setup/SetupEntryConditions.h"
#include "setup/SetupSession.h"
#include "win/Application.h"
#include "win/FileFunc.h"
#include "win/GdiObjects.h"
#include "win/SysErrorMessage.h"
#include "wizard/WizardForm.h"
#include "wizard/WizardText.h"

namespace orvo {

namespace {

// Carries the run from the installation step to the end of the message loop and shows the install
// driver's progress on the wizard's page. Install wraps RunInstallStep, which stores the wizard's
// choices in globals, runs the driver and the run entries, and prepares the finished page. Finish
// then either decides about a restart or starts the programs checked on that page. Both turn an
// escaping exception into exit code 3 and end the run. A busy count holds off closing while
// programs run, and the form serves as the driver's view only while the driver works.
bool HeaderOption(TSetupHeaderOption o) { return SetupData.Header.Options.Has(o); }

// True for Silent and VerySilent alike; code that must tell them apart compares InstallMode
// itself.
bool SilentRun() { return InstallMode != TSetupInstallMode::Normal; }

// "/NoRestart", or a package that never restarts.
bool NoRestart() { return InitSwitches.NoRestart || SetupData.Header.NeverRestart; }

// Call only from a catch block: outside one, std::current_exception() is null.
void ShowException() { TApplication::Instance().HandleException(std::current_exception()); }

void ProcessMessages() { TApplication::Instance().ProcessMessages(); }

TExecWait WaitOf(const TSetupRunEntry& e) {
  switch (e.Wait) {
    case rwNoWait: return TExecWait::NoWait;
    case rwWaitUntilIdle: return TExecWait::UntilIdle;
    // Every value other than the two above, rwWaitUntilTerminated included, waits for the program
    // to end.
    default: return TExecWait::UntilTerminated;
  }
}

// Builds the failing file's message, a blank line, then the function name, the decimal code and
// the system's text for it. The callers of ProcessRunEntry show this exception and go on with the
// next entry.
[[noreturn]] void RaiseRunFailure(const std::string& fileName, const char* function, DWORD code) {
  throw Exception(FmtSetupMessage1(msgErrorExecutingFile, fileName) + "\r\n\r\n" +
                  FmtSetupMessage(msgErrorFunctionCodeText, {function, std::to_string(code), SysErrorMessage(code)}));
}

void RestoreApplication() {
  if (HWND app = TApplication::Instance().Handle(); app && IsIconic(app)) ShowWindow(app, SW_RESTORE);
  if (TMainForm* f = MainForm(); f && f->HandleAllocated()) f->Repaint();
}

}  // namespace

// ---- the installation step

bool TMainForm::Install() {
  try {
    // A false result passes straight through, because the driver has already set the exit code. An
    // exception skips the step's own cleanup, so the handler below detaches the view before it
    // reports and sets 3.
    return RunInstallStep();
  } catch (...) {
    SetInstallingPageView(nullptr);
    ShowException();
  }
  SetupExitCode = 3;
  EndRun();
  return false;
}

// False when the install driver failed: it has told the user, rolled back
// and set the exit code (4, or 5 after a cancellation).
bool TMainForm::RunInstallStep() {
  const TLeadByteSet& lead = SetupData.Header.LeadBytes;
  // 1. The vendor's messenger must not run while its files are replaced.
  ProcessMessages();
  CallKillVexil();
  ProcessMessages();

  // 2. The wizard's choices, confirmed once more.
  if (HeaderOption(TSetupHeaderOption::CreateAppDir) && !wizard_->CheckDirEdit()) throw EAbort();
  // The group is checked only when the package has icons. As with the directory, a refusal leaves
  // through EAbort, which Install turns into exit code 3.
  if (HasIcons && !wizard_->CheckGroupEdit()) throw EAbort();
  // "C:\App\" is stored as "C:\App", while the root "C:\" keeps its backslash. The lead bytes are
  // needed because the second byte of a double-byte character can have the same value as a
  // backslash.
  WizardDirValue = RemoveBackslashUnlessRoot(WideToAnsi(wizard_->DirEdit->Text()), lead);
  WizardGroupValue = RemoveBackslashUnlessRoot(WideToAnsi(wizard_->GroupEdit->Text()), lead);
  WizardNoIcons = wizard_->NoIcons();
  // -1 stands for no selected type. The index is found by comparing addresses, so
  // SelectedSetupType must return a pointer into TypeEntries; a pointer to a copy would leave -1.
  WizardSetupType = -1;
  if (const TSetupTypeEntry* type = wizard_->SelectedSetupType())
    for (size_t i = 0; i < SetupData.TypeEntries.size(); ++i)
      if (&SetupData.TypeEntries[i] == type) WizardSetupType = static_cast<int>(i);
  // ProcessRunEntries and FillRunList later select entries by these two stored lists, not by the
  // wizard's controls.
  WizardComponents = wizard_->SelectedComponentsList();
  WizardTasks = wizard_->SelectedTasksList();

  // 3. The settings a later "/LoadInf=" replays.
  if (!InitSwitches.SaveInf.empty()) {
    TSavedSettings s;
    // Without an active language the field stays empty.
    if (ActiveLanguage >= 0) s.Lang = ActiveLanguageEntry.Name;
    s.Dir = WizardDirValue;
    s.Group = WizardGroupValue;
    s.NoIcons = WizardNoIcons;
    for (int i = 0; i < WizardComponents.Count(); ++i) s.Components.push_back(WizardComponents[i]);
    SaveSettingsFile(PathExpand(InitSwitches.SaveInf), s);
  }

  // 4. A silent run shows the progress.
  RestoreApplication();
  // VerySilent is left out and stays hidden throughout.
  if (InstallMode == TSetupInstallMode::Silent) {
    wizardMeantToShow_ = true;
    UpdateWizardVisibility();
  }

  // 5. and 6. The install driver; it has told the user about a failure.
  SetStep(ssInstall, false);
  SetInstallingPageView(this);
  const bool installed = RunInstallation();
  SetInstallingPageView(nullptr);
  if (!installed) {
    EndRun();
    return false;
  }

  // 7. The programs that run before the finished page.
  ProcessRunEntries();

  // 8. The partner toolbar, when the package offers it; its outcome is
  // recorded and never fails the installation.
  InstallToolbarIfOffered(*wizard_);

  // 9. and 10.
  SetStep(ssPostInstall, true);
  // Tells the shell that file associations changed, so that it refreshes the icons and types it
  // shows.
  if (HeaderOption(TSetupHeaderOption::ChangesAssociations)) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  if (HeaderOption(TSetupHeaderOption::ChangesEnvironment)) {
    DWORD_PTR result;
    // Lets programs such as Explorer reload the environment variables. The 5000 ms limit applies
    // to each top-level window and hung windows are given up early, so a broadcast to several slow
    // windows can take longer than five seconds.
    SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("Environment"),
                        SMTO_ABORTIFHUNG, 5000, &result);
  }

  // 11. and 12.
  if (SilentRun()) {
    // Takes back the display that a Silent run switched on before the driver started.
    wizardMeantToShow_ = false;
    UpdateWizardVisibility();
  }
  // Logged only after the run entries, since they can still set NeedsRestart.
  Log(std::string("Need to restart Windows? ") + (NeedsRestart ? "Yes" : "No"));

  // 13.
  SetFinishedPageTexts();

  // 14.
  if (!SilentRun()) RestoreApplication();
  return true;
}

void TMainForm::SetFinishedPageTexts() {
  // Three outcomes: a restart that is needed and allowed shows the Yes and No buttons; one that is
  // needed but ruled out shows the plain text with an empty program list; otherwise the list is
  // filled.
  if (NeedsRestart && !NoRestart()) {
    wizard_->SetFinishedText(wizard_->ExpandedMessage(msgFinishedRestartText));
    wizard_->YesRadio->SetVisible(true);
    wizard_->NoRadio->SetVisible(true);
    wizard_->RunList->SetVisible(false);
    return;
  }
  wizard_->SetFinishedText(wizard_->ExpandedMessage(IconsCreated ? msgFinishedText : msgFinishedTextNoIcons) +
                           L"\r\n\r\n" + wizard_->ExpandedMessage(msgClickFinish));
  if (NeedsRestart) {
    // "/NoRestart": the programs after installing wait for the restart too.
    wizard_->RunList->Clear();
  } else {
    wizard_->FillRunList(WizardComponents, WizardTasks);
  }
  // The programs run with their initial check state at the finish step.
  wizard_->RunList->SetVisible(false);
}

void TMainForm::ProcessRunEntries() {
  if (SetupData.RunEntries.empty()) return;
  // Once a restart is known to be needed, the comparison could add nothing, so neither checksum is
  // taken.
  const bool watchRenames = HeaderOption(TSetupHeaderOption::RestartIfNeededByRun) && !NeedsRestart;
  TMD5Digest before{};
  if (watchRenames) before = MakePendingFileRenameOperationsChecksum();
  // The count makes FormCloseQuery and ShowAbout return at once, because messages are still
  // processed while a program runs.
  ++busyCount_;
  wizard_->SetEnabled(false);
  wizard_->CancelButton->SetEnabled(false);
  // Runs on both the normal and the exception path, so the busy count stays balanced. If an entry
  // has registered a file to be renamed at the next start of Windows, the two checksums differ and
  // a restart becomes necessary.
  auto afterwards = [&]() {
    --busyCount_;
    wizard_->SetEnabled(true);
    wizardHiddenByRun_ = false;
    UpdateWizardVisibility();
    if (watchRenames && !(MakePendingFileRenameOperationsChecksum() == before)) NeedsRestart = true;
  };
  try {
    for (const TSetupRunEntry& e : SetupData.RunEntries) {
      // These entries are left for RunPostInstallEntries.
      if (e.Options.Has(TSetupRunOption::PostInstall)) continue;
      if (!ShouldProcessRunEntry(SetupEntryConditions(), &WizardComponents, &WizardTasks,
                                 {e.Components, e.Tasks, e.Languages, e.Check},
                                 e.Options.Has(TSetupRunOption::SkipIfSilent),
                                 e.Options.Has(TSetupRunOption::SkipIfNotSilent), InstallMode))
        continue;
      std::string status = FmtSetupMessage(msgStatusFinishing, {});
      if (!e.StatusMsg.empty()) {
        // A status message that cannot be expanded costs only its text: the error is shown and the
        // entry still runs under the standard status.
        try {
          status = ExpandConst(e.StatusMsg);
        } catch (...) {
          ShowException();
          status = FmtSetupMessage(msgStatusFinishing, {});
        }
      }
      SetInstallStatus(status);
      // The flag is not reset between entries: once set, it keeps the wizard hidden until
      // afterwards() clears it.
      if (e.Options.Has(TSetupRunOption::HideWizard) && WizardVisible()) wizardHiddenByRun_ = true;
      UpdateWizardVisibility();
      // The index comes from pointer arithmetic, so e must refer to the element in RunEntries
      // itself, not to a copy.
      NotifyDebuggerOfEntry(seRun, static_cast<size_t>(&e - SetupData.RunEntries.data()));
      RunEntryInstallEvent(e.BeforeInstall);
      // A failing program is reported, after which AfterInstall and the remaining entries still
      // run. EAbort leaves the loop, and so does any exception from the BeforeInstall or
      // AfterInstall calls, which stand outside this inner block.
      try {
        ProcessRunEntry(e);
      } catch (const EAbort&) {
        throw;
      } catch (...) {
        ShowException();
      }
      RunEntryInstallEvent(e.AfterInstall);
    }
  } catch (...) {
    afterwards();
    throw;
  }
  afterwards();
  // The programs just run may have taken the foreground.
  BringAppToFront();
}

void TMainForm::ProcessRunEntry(const TSetupRunEntry& e) {
  Log("-- Run entry --");
  const std::string fileName = ExpandConst(e.Filename);
  const bool skipMissing = e.Options.Has(TSetupRunOption::SkipIfDoesntExist);
  // Holds the error code when the launch fails, and the exit code when the program was waited for
  // to its end.
  DWORD code = 0;
  if (e.Options.Has(TSetupRunOption::ShellExec)) {
    Log("ShellExec filename: " + fileName);
    // The shell can open directories as well, so either kind counts as present here; the Exec
    // branch accepts only a file.
    if (skipMissing && !FileOrDirExists(fileName)) {
      Log("File/directory doesn't exist. Skipping.");
      return;
    }
    if (!ShellExec("open", fileName, ExpandConst(e.Parameters), ExpandConst(e.WorkingDir), e.ShowCmd, WaitOf(e),
                   ProcessMessages, code))
      RaiseRunFailure(fileName, "ShellExecuteEx", code);
  } else {
    Log("Exec filename: " + fileName);
    if (skipMissing && !FileExists(fileName)) {
      Log("File doesn't exist. Skipping.");
      return;
    }
    if (!Exec(fileName, ExpandConst(e.Parameters), ExpandConst(e.WorkingDir), e.ShowCmd, WaitOf(e), ProcessMessages,
              code))
      RaiseRunFailure(fileName, "CreateProcess", code);
    // Under the other wait modes the program may still be running, so there is no exit code to
    // report. A nonzero code is only logged and does not count as a failure.
    if (e.Wait == rwWaitUntilTerminated) LogFmt("Process exit code: %u", static_cast<unsigned>(code));
  }
}

void TMainForm::BringAppToFront() {
  // A very silent run leaves the foreground to whatever the user is working in.
  if (InstallMode == TSetupInstallMode::VerySilent) return;
  if (wizard_ && WizardVisible()) SetForegroundWindow(wizard_->Handle());
  else if (HWND app = TApplication::Instance().Handle()) SetForegroundWindow(app);
}

// ---- the finish step

void TMainForm::Finish() {
  try {
    // The wizard is hidden before any program starts or the restart question appears.
    wizardMeantToShow_ = false;
    UpdateWizardVisibility();
    if (NeedsRestart) {
      DecideRestart();
    } else {
      RunPostInstallEntries();
    }
    // Skipped when an exception escapes: the script then never sees ssDone, while EndRun below is
    // still reached.
    SetStep(ssDone, true);
  } catch (...) {
    ShowException();
    SetupExitCode = 3;
  }
  EndRun();
}

void TMainForm::DecideRestart() {
  // Applies even if no restart follows; 0 means that no code was given. With a value of 10,
  // WinMain exits with 10 and passes false to DeinitSetupSession, as for any nonzero code.
  if (InitSwitches.RestartExitCode != 0) SetupExitCode = InitSwitches.RestartExitCode;
  if (NoRestart()) {
    RestartSystem = false;
  } else {
    switch (InstallMode) {
      case TSetupInstallMode::Normal:
        // The answer comes from the finished page, where SetFinishedPageTexts made the two buttons
        // visible.
        RestartSystem = wizard_->YesRadio->Checked();
        break;
      case TSetupInstallMode::Silent:
        RestartSystem = LoggedMsgBox(WideToUtf8(wizard_->ExpandedMessage(msgFinishedRestartQuestion)), "",
                                     mbConfirmation, MB_YESNO, true, IDYES) == IDYES;
        break;
      case TSetupInstallMode::VerySilent:
        RestartSystem = true;
        break;
    }
  }
  if (!RestartSystem) Log("Will not restart Windows automatically.");
}

void TMainForm::RunPostInstallEntries() {
  TNewCheckListBox* list = wizard_->RunList;
  for (int i = 0; i < list->ItemCount(); ++i) {
    if (!list->Checked(i)) continue;
    // The item's object pointer carries a plain index into RunEntries, not an address, so it must
    // not be dereferenced. The range check below skips an item whose value does not fit.
    const size_t index = static_cast<size_t>(reinterpret_cast<intptr_t>(list->ItemObject(i)));
    if (index >= SetupData.RunEntries.size()) continue;
    const TSetupRunEntry& e = SetupData.RunEntries[index];
    // Counted per entry and released on both paths. EAbort and exceptions from the two event calls
    // end the list and reach Finish, which sets exit code 3.
    ++busyCount_;
    try {
      NotifyDebuggerOfEntry(seRun, index);
      RunEntryInstallEvent(e.BeforeInstall);
      try {
        ProcessRunEntry(e);
      } catch (const EAbort&) {
        throw;
      } catch (...) {
        ShowException();
      }
      RunEntryInstallEvent(e.AfterInstall);
    } catch (...) {
      --busyCount_;
      throw;
    }
    --busyCount_;
  }
}

// ---- the installing page as the install driver's view

void TMainForm::SetStatusText(const std::wstring& text) {
  if (!wizard_) return;
  wizard_->StatusLabel->SetCaption(text);
  // Draws at once instead of waiting until the message loop delivers a paint message.
  wizard_->StatusLabel->Repaint();
}

void TMainForm::SetFileNameText(const std::wstring& fileName, bool repaintNow) {
  if (!wizard_) return;
  TNewStaticText* label = wizard_->FilenameLabel;
  std::wstring shown = fileName;
  // Fitted to the label only where it can be seen: measuring costs a device
  // context and several text extents per file.
  if (!fileName.empty() && WizardVisible()) {
    TWindowDC dc;
    // Without the label's own font, the widths would be measured in the device context's default
    // font and the path cut at the wrong place.
    TSelectObject sel(dc.Get(), label->Font().Handle());
    auto measure = [&](const std::u16string& s) {
      SIZE size{};
      GetTextExtentPoint32W(dc.Get(), reinterpret_cast<const wchar_t*>(s.data()), static_cast<int>(s.size()), &size);
      return static_cast<int>(size.cx);
    };
    // wchar_t has 16 bits on Windows, like char16_t, so copying unit by unit loses nothing and the
    // cast in measure holds.
    const std::u16string full(fileName.begin(), fileName.end());
    const std::u16string fitted = ShortenPathForWidth(full, label->Width(), measure);
    shown.assign(fitted.begin(), fitted.end());
  }
  // Twice per file (the name, then empty): a wizard nobody sees leaves the
  // label's window to take the text when something looks.
  if (WizardVisible() || label->AutoSize()) label->SetCaption(shown);
  else label->SetCaptionLazily(shown);
  if (repaintNow) label->Repaint();
}

void TMainForm::SetProgress(uint64_t position, uint64_t total) {
  // A total of 0 would divide by zero below, so the gauge simply keeps its position.
  if (!wizard_ || total == 0) return;
  if (position > total) position = total;
  // The gauge counts in whole percent, rounded down: 150 of 600 gives 25, 599 of 600 gives 99, and
  // 100 appears only once position reaches total.
  wizard_->ProgressGauge->SetPosition(static_cast<int>(position * 100 / total));
}

void TMainForm::BeginRollback() {
  if (!wizard_) return;
  wizard_->ProgressGauge->SetVisible(false);
  // With Cancel disabled, FormCloseQuery ignores the close box as well, so a rollback cannot be
  // interrupted from the wizard.
  wizard_->CancelButton->SetEnabled(false);
  if (wizard_->HandleAllocated()) wizard_->Repaint();
}

bool TMainForm::WizardVisible() const {
  // Asks Windows for the real state instead of the flags, and checks for a handle first so that
  // the question does not itself create the window.
  return wizard_ && wizard_->HandleAllocated() && IsWindowVisible(wizard_->HandleIfAllocated());
}

}  // namespace orvo
