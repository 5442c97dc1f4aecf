// The page list and the walk through it: showing a page, the skip rules, Next
// and Back, cancelling, the start of the wizard and the walk of silent runs.
#include <algorithm>

#include "base/Exception.h"
#include "base/StrFormat.h"
#include "base/PathFunc.h"
#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "setup/ScriptEvents.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/SetupSession.h"
#include "vendor/VxUrls.h"
#include "win/Application.h"
#include "wizard/WizardForm.h"
#include "wizard/WizardScriptEvents.h"
#include "wizard/WizardText.h"

namespace orvo {

namespace {

bool HeaderOption(TSetupHeaderOption o) { return SetupData.Header.Options.Has(o); }

bool Silent() { return InstallMode != TSetupInstallMode::Normal; }

// The partner offer is made only when its compatibility check offered it.
bool OfferOn() { return ToolbarOffer.Offered && !InitSwitches.NoGoogle; }

void ShowCurrentException() { TApplication::Instance().HandleException(std::current_exception()); }

}  // namespace

int TWizardForm::FindPageIndex(int id) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i]->ID() == id) return static_cast<int>(i);
  throw Exception(FmtSetupMessage1(msgErrorInternal, Format("Could not find page with ID %d", id)));
}

TWizardPage* TWizardForm::PageFromID(int id) const { return pages_[FindPageIndex(id)]; }

void TWizardForm::InsertScriptPage(TWizardPage* page, int afterID) {
  if (nextCustomID_ == 0) nextCustomID_ = kFirstScriptPageID;
  const int at = afterID == -1 ? static_cast<int>(pages_.size()) : FindPageIndex(afterID) + 1;
  // A page created by the script may already be in the list (its constructor
  // does not add it); never twice.
  pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
  page->SetID(nextCustomID_++);
  page->OuterNotebookPage = InnerPage;
  page->InnerNotebookPage = NewInnerPage(L"");
  pages_.insert(pages_.begin() + std::min<int>(at, static_cast<int>(pages_.size())), page);
}

bool TWizardForm::Visible_() const { return HandleIfAllocated() && IsWindowVisible(HandleIfAllocated()); }

void TWizardForm::ShowPage(int id) {
  TWizardPage* page = PageFromID(id);
  curPageID_ = id;
  if (id == wpSelectDir || id == wpSelectProgramGroup) LoadShellIcons();
  if (page->InnerNotebookPage) InnerNotebook->SetActivePage(page->InnerNotebookPage);
  OuterNotebook->SetActivePage(page->OuterNotebookPage);
  PageNameLabel->SetCaption(page->Caption());
  PageDescriptionLabel->SetCaption(page->Description());
  BeveledLabel->SetVisible(false);
  UpdateButtons();
  FocusFor(id);
  Image3->SetVisible(false);
  if (id == wpLicense) RebuildFaceWithGoogle();
  if (id == wpCustomInfo) CustomInfoPageEnter();
  try {
    page->Activate();
  } catch (...) {
    ShowCurrentException();
  }
  try {
    WizardScript::CurPageChanged(id);
  } catch (...) {
    ShowCurrentException();
  }
  // The finished page ends the wizard by itself when nothing waits for the
  // user: no program to choose, or the first one chosen. Never while the
  // restart choice is showing: that answer must come from the user.
  if (id == wpFinished && !Silent() && !YesRadio->Visible() && curPageID_ == wpFinished &&
      (RunList->ItemCount() == 0 || RunList->Checked(0)))
    NextButtonClick();
}

void TWizardForm::UpdateCloseMenuItem() {
  HWND wnd = HandleIfAllocated();
  if (!wnd) return;  // the window's creation sets it
  if (HMENU menu = GetSystemMenu(wnd, FALSE))
    EnableMenuItem(menu, SC_CLOSE,
                   MF_BYCOMMAND | (CancelButton->Visible() && CancelButton->Enabled() ? MF_ENABLED : MF_GRAYED));
}

void TWizardForm::UpdateButtons() {
  const int id = curPageID_;
  TWizardPage* page = PageFromID(id);
  const bool licenseAccepted = LicenseAcceptedRadio->Checked() || SetupData.Header.LicenseCheckBox;
  if (page->Flags & kPageHideButtons) {
    BackButton->SetVisible(false);
    NextButton->SetVisible(false);
    CancelButton->SetVisible(false);
    OptionsButton->SetVisible(false);
  } else {
    BackButton->SetVisible(id == wpSelectDir);
    OptionsButton->SetVisible(id == wpLicense && LicenseMode() == lmFresh);
    OptionsButton->SetEnabled(LicenseAcceptedRadio->Checked());
    NextButton->SetVisible(id != wpInstalling);
    NextButton->SetEnabled(id == wpLicense ? licenseAccepted : id != wpPreparing);
    CancelButton->SetVisible(FindPageIndex(id) <= FindPageIndex(wpInstalling));
    CancelButton->SetEnabled(id != wpInstalling ||
                             (HeaderOption(TSetupHeaderOption::AllowCancelDuringInstall) && !InitSwitches.NoCancel));
  }
  UpdateCloseMenuItem();
  BackButton->SetCaption(Msg(msgButtonBack));
  CancelButton->SetCaption(Msg(msgButtonCancel));
  int next = msgButtonNext;
  if (id == wpReady) next = msgButtonInstall;
  else if (id == wpFinished) next = msgButtonFinish;
  else if (id == wpLicense && SetupData.Header.LicenseCheckBox) next = msgAgreeButton;
  NextButton->SetCaption(Msg(next));
  if (id == wpFinished) NextButton->SetLeft(CancelButton->Left());
  else NextButton->SetLeft(SkipButton->Left());
}

void TWizardForm::FocusFor(int id) {
  if (!Visible_()) return;
  auto usable = [](TControl* c) { return c->Visible() && c->Enabled() && c->CanFocus(); };
  if (id == wpReady && usable(NextButton)) NextButton->SetFocus();
  else if (id == wpPreparing && usable(CancelButton)) CancelButton->SetFocus();
  else FocusFirstControl();
  if (ActiveControl() == BackButton && usable(NextButton)) NextButton->SetFocus();
}

bool TWizardForm::ShouldSkipPage(int id) {
  TWizardPage* page = PageFromID(id);
  if (page->Flags & kPageAlwaysSkip) return true;
  switch (id) {
    case wpLicense:
      if (ActiveLicenseText.empty() || Silent()) return true;
      break;
    case wpPassword:
      if (!NeedPassword) return true;
      break;
    case wpInfoBefore:
      if (ActiveInfoBeforeText.empty()) return true;
      break;
    case wpUserInfo:
      if (!HeaderOption(TSetupHeaderOption::UserInfoPage)) return true;
      break;
    case wpSelectDir:
      if (HeaderOption(TSetupHeaderOption::DisableDirPage) || !HeaderOption(TSetupHeaderOption::CreateAppDir))
        return true;
      break;
    case wpSelectComponents:
      if (!HasComponents) return true;
      break;
    case wpSelectProgramGroup:
      if (HeaderOption(TSetupHeaderOption::DisableProgramGroupPage) || !HasIcons) return true;
      break;
    case wpSelectTasks: {
      const TSimpleStringList components = SelectedComponentsList();
      bool any = false;
      for (const auto& t : SetupData.TaskEntries) any = any || TaskApplies(t, components);
      if (!any) return true;
      break;
    }
    case wpReady:
      if (HeaderOption(TSetupHeaderOption::DisableReadyPage)) return true;
      break;
    case wpPreparing:
      return true;
    case wpInfoAfter:
      if (ActiveInfoAfterText.empty()) return true;
      break;
    case wpFinished:
      if (HeaderOption(TSetupHeaderOption::DisableFinishedPage) && (!NeedsRestart || InitSwitches.NoRestart))
        return true;
      break;
    default:
      break;
  }
  bool skip = false;
  try {
    skip = page->ShouldSkipPage();
  } catch (...) {
    ShowCurrentException();
  }
  if (!skip) {
    try {
      skip = WizardScript::ShouldSkipPage(id);
    } catch (...) {
      ShowCurrentException();
    }
  }
  return skip;
}

void TWizardForm::NextButtonClick() {
  if (curPageID_ == wpInstalling) return;
  if (!CheckPage(curPageID_)) return;
  offerStep_ = false;
  if (curPageID_ == wpCustomInfo) {
    CustomInfoPageExit();
    // Continue where the offer came in: after the license page, or after the
    // options page when leaving that page brought the offer (resuming at the
    // license page would lead back to the options page and the offer again).
    curPageID_ = offerCameAfter_;
    offerStep_ = true;
  }
  if (!PageFromID(curPageID_)->NextButtonClick()) return;
  if (!WizardScript::NextButtonClick(curPageID_)) return;
  if (curPageID_ == wpWelcome) WelcomeLanguageTakesEffect();
  WalkForward(curPageID_);
}

void TWizardForm::StoreLeavingPage(int id, bool& stop) {
  stop = false;
  switch (id) {
    case wpLicense:
      // Each accepted Next on the license page asks for the newest version;
      // so does a silent walk passing it (accepted by the walk). The step
      // that resumes after the offer page is not a press on this page.
      if (LicenseAcceptedRadio->Checked() && !offerStep_) vxUrls::Report(Utf8ToWide(ExpandedAppVerName));
      break;
    case wpUserInfo:
      WizardUserInfoName = WideToUtf8(UserInfoNameEdit->Text());
      WizardUserInfoOrg = WideToUtf8(UserInfoOrgEdit->Text());
      break;
    case wpSelectDir:
      WizardDirValue = RemoveBackslashUnlessRoot(WideToAnsi(DirEdit->Text()), SetupData.Header.LeadBytes);
      break;
    case wpSelectProgramGroup:
      WizardGroupValue = RemoveBackslashUnlessRoot(WideToAnsi(GroupEdit->Text()), SetupData.Header.LeadBytes);
      break;
    case wpFinished:
      finished_ = true;
      stop = true;
      host_.Finish();
      break;
    default:
      break;
  }
}

void TWizardForm::PreparePage(int id) {
  if (id == wpSelectDir) {
    if (tasksOutdated_) UpdateTaskList();
    FillRunList(SelectedComponentsList(), SelectedTasksList());
  } else if (id == wpReady) {
    UpdateReadyMemo();
  }
}

void TWizardForm::WalkForward(int from) {
  int id = from;
  int index = FindPageIndex(id);
  for (;;) {
    bool stop = false;
    StoreLeavingPage(id, stop);
    if (stop) return;
    if (++index >= static_cast<int>(pages_.size())) return;
    id = pages_[index]->ID();
    PreparePage(id);
    if ((id == wpPassword || id == wpSelectComponents) && OfferOn() && !offerStep_) {
      offerCameAfter_ = pages_[index - 1]->ID();
      ShowPage(wpCustomInfo);
      return;
    }
    if (id == wpPreparing && !CheckPendingOperations()) {
      ShowPage(wpPreparing);
      return;
    }
    if (id == wpInstalling) break;
    if (!ShouldSkipPage(id)) {
      ShowPage(id);
      return;
    }
  }
  ShowPage(wpInstalling);
  RunInstall();
}

void TWizardForm::RunInstall() {
  if (host_.Install()) WalkForward(wpInstalling);
  else finished_ = true;
}

void TWizardForm::BackButtonClick() {
  if (curPageID_ == wpInstalling) return;
  if (!PageFromID(curPageID_)->BackButtonClick()) return;
  if (!WizardScript::BackButtonClick(curPageID_)) return;
  for (int i = FindPageIndex(curPageID_) - 1; i >= 0; --i) {
    const int id = pages_[i]->ID();
    if (id == wpInstalling) return;
    if (!ShouldSkipPage(id)) {
      ShowPage(id);
      return;
    }
  }
}

void TWizardForm::AskCancel(bool& cancel, bool& confirm) {
  PageFromID(curPageID_)->CancelButtonClick(cancel, confirm);
  // The script has its say when the page's own handler left Cancel on.
  if (cancel && CodeRunner) TScriptEvents(*CodeRunner).CancelButtonClick(curPageID_, cancel, confirm);
}

void TWizardForm::SetFinishedText(const std::wstring& text) {
  FinishedLabel->SetCaption(text);
  FinishedLabel->SetHeight(ScaleY(55));
}

void TWizardForm::OptionsButtonClick() {
  if (firstOptionsVisit_) {
    firstOptionsVisit_ = false;
    for (int i = 0; i < TasksList->ItemCount(); ++i)
      if (TasksList->ItemObject(i)) TasksList->SetChecked(i, true);
    ApplyLaunchTaskRule();
  }
  // The options page is prepared as the walk would prepare it.
  PreparePage(wpSelectDir);
  ShowPage(wpSelectDir);
  OptionsButton->SetVisible(false);
}

void TWizardForm::LicenseChoiceClick() {
  if (curPageID_ == wpLicense) UpdateButtons();
}

void TWizardForm::StartWizard() {
  const int first = ShouldSkipPage(wpWelcome) ? wpLicense : wpWelcome;
  LayoutUpdateFace();
  ShowPage(first);
  WizardScript::SetEULALang(VendorTextAnsi("EulaLang", ""));
  if (Silent()) {
    // The agreement counts as accepted in silent runs.
    CBLicense->SetChecked(true);
    LicenseAcceptedRadio->SetChecked(true);
    LicenseChoiceClick();
    AdvanceSilently();
  } else {
    Show();
    if (HWND app = TApplication::Instance().Handle()) SetForegroundWindow(app);
    SetForegroundWindow(Handle());
    FocusFor(curPageID_);
  }
}

void TWizardForm::AdvanceSilently() {
  // A hidden form's controls cannot take the focus, so Next counts as usable
  // when it is visible and enabled by its own state.
  for (;;) {
    if (curPageID_ == wpPreparing) {
      LoggedMsgBox(WideToUtf8(ExpandedMessage(msgPreviousInstallIncomplete)), "", mbCriticalError, MB_OK, true, IDOK);
      throw EAbort();
    }
    const int before = curPageID_;
    if (NextButton->Visible() && NextButton->Enabled()) {
      try {
        NextButtonClick();
      } catch (...) {
        if (!host_.PostInstallReached()) throw;
        ShowCurrentException();
      }
    }
    if (finished_) return;
    if (curPageID_ != before) continue;
    if (!host_.PostInstallReached()) {
      Log("Failed to proceed to next wizard page; aborting.");
      throw EAbort();
    }
    Log("Failed to proceed to next wizard page; showing wizard.");
    TApplication::Instance().SetToolWindow(false);
    if (HWND app = TApplication::Instance().Handle()) ShowWindow(app, SW_RESTORE);
    Show();
    SetForegroundWindow(Handle());
    return;
  }
}

}  // namespace orvo
