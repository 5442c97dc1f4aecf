// The main form itself: the background window, its painting and window
// behaviour, the wizard's start, the steps, closing and the About box.
// The installation and finish steps are in MainFormInstall.cpp.
#include "setup/MainForm.h"

#include <windows.h>

#include "base/Exception.h"
#include "base/GradientBands.h"
#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/PreviousInstallNotCompleted.h"
#include "setup/RunMode.h"
#include "setup/SetupSession.h"
#include "win/Application.h"
#include "win/GdiObjects.h"
#include "win/UiHelpers.h"
#include "wizard/WizardForm.h"

namespace orvo {

// Hosts the wizard behind an optional full-screen background window and decides what a request to
// close setup does. The constructor publishes the form and builds the window only when the package
// asks for it; StartWizard then creates the wizard, which calls back through THost. Three flags
// decide whether the wizard shows, and a changed flag takes effect at the next
// UpdateWizardVisibility. A close request is judged by the current step, the busy count and the
// state of the Cancel button, and its outcome leaves through SetupExitCode, CancelRequested and
// the end of the message loop.
const TClassInfo& TMainForm::StaticClass() {
  static const TClassInfo info("TMainForm", &TSetupForm::StaticClass());
  return info;
}

namespace {

// WndProc compares the WM_SYSCOMMAND wParam with this value, which lies below 0xF000, where the
// predefined system commands begin.
constexpr UINT kAboutCommand = 9999;
constexpr TColor kNavy = 0x800000;
// Not owning: WinMain holds the form, and the constructor and destructor set and clear this
// pointer.
TMainForm* mainForm = nullptr;

bool HeaderOption(TSetupHeaderOption o) { return SetupData.Header.Options.Has(o); }

// The first installed face of the candidates, with its size.
void ChooseFont(TFont& font, const std::string& own, int ownSize, int fallbackSize) {
  const std::wstring ownName = Utf8ToWide(own);
  // The language's own size goes only with its own face; a substitute face takes fallbackSize.
  if (!ownName.empty() && FontExists(ownName)) {
    font.SetName(ownName);
    font.SetSize(ownSize);
  } else if (FontExists(L"Arial")) {
    font.SetName(L"Arial");
    font.SetSize(fallbackSize);
  } else {
    font.SetName(FontExists(L"Microsoft Sans Serif") ? L"Microsoft Sans Serif" : L"MS Sans Serif");
    font.SetSize(fallbackSize);
  }
}

// The black copy must come first, so that the white text covers it where they overlap. The caller
// sets the background mode to transparent, or the second pass would paint its background over the
// shadow.
void DrawShadowedText(HDC dc, const std::wstring& text, RECT r, UINT format, int shift) {
  SetTextColor(dc, RGB(0, 0, 0));
  RECT shadow = r;
  OffsetRect(&shadow, shift, shift);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &shadow, format);
  SetTextColor(dc, RGB(255, 255, 255));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

// Returning TRUE keeps EnumWindows going, so several windows of the same owner can be raised in
// one pass.
BOOL CALLBACK BringOwnedToTop(HWND wnd, LPARAM owner) {
  if (GetWindow(wnd, GW_OWNER) == reinterpret_cast<HWND>(owner) && IsWindowVisible(wnd)) BringWindowToTop(wnd);
  return TRUE;
}

}  // namespace

// The wizard's host: forwards each request to the main form.
class TMainForm::THost : public TWizardHost {
public:
  explicit THost(TMainForm& form) : form_(form) {}
  bool Install() override { return form_.Install(); }
  void Finish() override { form_.Finish(); }
  void CloseQuery() override { form_.FormCloseQuery(); }
  bool PreviousInstallNotCompleted() override { return form_.PreviousInstallNotCompleted(); }
  // Compares by enumeration order, so the order in which TSetupStep declares its steps matters
  // here.
  bool PostInstallReached() const override { return form_.CurStep() >= ssPostInstall; }
  void ShowAbout() override { form_.ShowAbout(); }

private:
  TMainForm& form_;
};

TMainForm* MainForm() { return mainForm; }

// The globals are set before any window work, so MainForm() already answers while the window is
// created and shown. The host only stores the reference it gets here, since the form is still
// under construction.
TMainForm::TMainForm() : TSetupForm(nullptr), host_(std::make_unique<THost>(*this)) {
  mainForm = this;
  MainFormExists = true;
  SetColor(kNavy);
  SetCaption(Utf8ToWide(FmtSetupMessage1(msgSetupWindowTitle, ExpandedAppName)));
  if (HeaderOption(TSetupHeaderOption::WindowVisible)) {
    // The options nest: without a caption, WindowResizable is not looked at.
    if (!HeaderOption(TSetupHeaderOption::WindowShowCaption)) SetBorderStyle(bsNone);
    else if (!HeaderOption(TSetupHeaderOption::WindowResizable)) SetBorderStyle(bsSingle);
    else SetBorderStyle(bsSizeable);
    // The font first: its scaling pass would otherwise rescale the bounds.
    InitializeFont();
    SetBounds(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    HWND wnd = Handle();
    MainFormWnd = wnd;
    // FALSE yields this window's own copy of the system menu, which may be changed; TRUE would
    // reset it to the default.
    if (HMENU menu = GetSystemMenu(wnd, FALSE)) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(menu, MF_STRING, kAboutCommand, TWizardForm::Msg(msgAboutSetupMenuItem).c_str());
    }
    backgroundShown_ = true;
    TApplication::Instance().SetMainForm(this);
    Show();
    if (HeaderOption(TSetupHeaderOption::WindowStartMaximized)) ShowWindow(wnd, SW_MAXIMIZE);
  }
}

// The install driver's view goes first, so nothing reports to a form being torn down. The wizard
// goes next, while the host it refers to still exists. The application's main form is cleared only
// if it is this one, because a form without a background never registered itself.
TMainForm::~TMainForm() {
  SetInstallingPageView(nullptr);
  wizard_.reset();
  if (TApplication::Instance().MainForm() == this) TApplication::Instance().SetMainForm(nullptr);
  MainFormWnd = nullptr;
  MainFormExists = false;
  mainForm = nullptr;
}

// ---- painting

void TMainForm::Paint(HDC dc) {
  RECT client;
  GetClientRect(HandleIfAllocated(), &client);
  const uint32_t c1 = SetupData.Header.BackColor, c2 = SetupData.Header.BackColor2;
  if (c1 == c2) {
    THBrush brush(CreateSolidBrush(c1));
    FillRect(dc, &client, brush.Get());
  } else {
    const bool horizontal = HeaderOption(TSetupHeaderOption::BackColorHorizontal);
    // Bands run along this extent. In a 1024 by 768 client area a horizontal gradient spans 1024
    // and each band is 768 high; a vertical one spans 768 and each band is 1024 wide.
    const int extent = horizontal ? client.right : client.bottom;
    for (const TGradientBand& b : GradientBands(extent, c1, c2)) {
      RECT r = horizontal ? RECT{b.Start, 0, b.End, client.bottom} : RECT{0, b.Start, client.right, b.End};
      THBrush brush(CreateSolidBrush(b.Color));
      FillRect(dc, &r, brush.Get());
    }
  }
  SetBkMode(dc, TRANSPARENT);

  // The application's name at the top, shadowed.
  TFont title;
  ChooseFont(title, ActiveLanguageEntry.TitleFontName, ActiveLanguageEntry.TitleFontSize, 29);
  unsigned style = fsBold;
  bool hasLeadBytes = false;
  // One lead byte anywhere in the name is enough to drop the italics. The unsigned type keeps
  // bytes from 0x80 up as 128 to 255 instead of negative values.
  for (unsigned char ch : ExpandedAppName)
    if (SetupData.Header.LeadBytes.Contains(ch)) hasLeadBytes = true;
  if (!hasLeadBytes) style |= fsItalic;
  title.SetStyle(style);
  RECT area = client;
  InflateRect(&area, -8, -8);
  {
    // The inner scope ends this selection before the notice's font is selected into the same
    // device context.
    TSelectObject sel(dc, title.Handle());
    DrawShadowedText(dc, Utf8ToWide(ExpandedAppName), area, DT_WORDBREAK | DT_NOPREFIX, 4);
  }

  // The notice at the bottom right.
  TFont notice;
  ChooseFont(notice, ActiveLanguageEntry.NoticeFontName, ActiveLanguageEntry.NoticeFontSize, 8);
  TSelectObject sel(dc, notice.Handle());
  const std::wstring text = Utf8ToWide(ExpandedAppNotice);
  RECT box = client;
  InflateRect(&box, -6, -6);
  RECT measured = box;
  // DT_CALCRECT only measures the wrapped text. With a client bottom of 768 the box ends at 762,
  // so a notice 26 high is placed from 736 to 762.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured,
            DT_RIGHT | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  const int height = measured.bottom - measured.top;
  RECT place{box.left, box.bottom - height, box.right, box.bottom};
  DrawShadowedText(dc, text, place, DT_RIGHT | DT_WORDBREAK | DT_NOPREFIX, 1);
}

// The whole area is invalidated because the gradient and both texts depend on the window's size.
void TMainForm::Resized() {
  if (HWND wnd = HandleIfAllocated()) InvalidateRect(wnd, nullptr, FALSE);
}

LRESULT TMainForm::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SYSCOMMAND:
      if (wp == kAboutCommand) {
        // While run entries are processed the command is swallowed without showing the box.
        if (busyCount_ == 0) ShowAbout();
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;  // the paint covers everything
    case WM_QUERYENDSESSION:
      return 0;  // Windows must not end while setup runs
    case WM_GETDLGCODE:
      // Asking for Tab makes that key arrive as WM_KEYDOWN too, so it also brings the wizard
      // forward.
      return TSetupForm::WndProc(msg, wp, lp) | DLGC_WANTTAB;
    case WM_KEYDOWN:
    case WM_CHAR:
      // A click and typing on the background bring the wizard and its boxes forward.
      EnumWindows(BringOwnedToTop, reinterpret_cast<LPARAM>(HandleIfAllocated()));
      EnumWindows(BringOwnedToTop, reinterpret_cast<LPARAM>(TApplication::Instance().Handle()));
      return 0;
    case WM_SHOWWINDOW:
      // When the background is shown while active, activation passes on to the visible wizard.
      if (wp && GetActiveWindow() == HandleIfAllocated() && wizard_ && WizardVisible())
        SetActiveWindow(wizard_->Handle());
      break;
    case WM_SIZE:
      UpdateWizardVisibility();
      break;
    default:
      break;
  }
  return TSetupForm::WndProc(msg, wp, lp);
}

// ---- the wizard

void TMainForm::StartWizard() {
  // The wizard must exist before the script's InitializeWizard runs. The flag is set before the
  // walk starts: a Silent run begins hidden, and RunInstallStep turns the flag on later.
  wizard_ = std::make_unique<TWizardForm>(nullptr, *host_);
  CallInitializeWizard();
  wizardMeantToShow_ = InstallMode == TSetupInstallMode::Normal;
  wizard_->StartWizard();
}

void TMainForm::UpdateWizardVisibility() {
  if (!wizard_) return;
  const HWND app = TApplication::Instance().Handle();
  // Minimizing is read from the application's window, not from this form; without such a window
  // the wizard counts as not minimized.
  isMinimized_ = app && IsIconic(app);
  const bool show = wizardMeantToShow_ && !wizardHiddenByRun_ && !isMinimized_;
  if (wizard_->Visible() != show) wizard_->SetVisible(show);
}

void TMainForm::SetStep(TSetupStep step, bool nonFatal) {
  // Stored before the script is called, so CurStep() already gives the new step inside the
  // handler.
  curStep_ = step;
  CallCurStepChanged(step, !nonFatal);
}

// Callers carry on and return normally after this. A silent run gets here inside StartWizard,
// which is why WinMain tests Terminated() before it enters the loop.
void TMainForm::EndRun() { TApplication::Instance().Terminate(); }

bool TMainForm::PreviousInstallNotCompleted() {
  if (!wizard_) return false;
  return orvo::PreviousInstallNotCompleted(wizard_->SelectedComponentsList(), wizard_->SelectedTasksList());
}

// ---- closing

bool TMainForm::CloseQuery() {
  FormCloseQuery();
  return false;
}

void TMainForm::FormCloseQuery() {
  if (!wizard_ || busyCount_ != 0) return;
  TButton* cancelButton = wizard_->CancelButton;
  // The close box obeys the Cancel button: when that is hidden or disabled, as during a rollback,
  // the request is ignored.
  if (!cancelButton->Visible() || !cancelButton->Enabled() || !wizard_->Visible()) return;
  auto confirmed = []() {
    return LoggedMsgBox(FmtSetupMessage(msgExitSetupMessage, {}), FmtSetupMessage(msgExitSetupTitle, {}),
                        mbConfirmation, MB_YESNO | MB_DEFBUTTON2, false, IDNO) == IDYES;
  };
  if (curStep_ == ssPreInstall) {
    // These are starting values for AskCancel, and the test below uses what it leaves in them. On
    // the preparing page no confirmation is wanted to begin with.
    bool cancel = true, confirm = wizard_->CurPageID() != wpPreparing;
    wizard_->AskCancel(cancel, confirm);
    if (cancel && (!confirm || confirmed())) {
      SetupExitCode = 2;
      EndRun();
    }
  } else if (curStep_ == ssInstall && HeaderOption(TSetupHeaderOption::AllowCancelDuringInstall) &&
             !InitSwitches.NoCancel) {
    // Here a cancellation only raises a flag. The run does not end and no exit code is set, since
    // the install driver has to stop and roll back first.
    bool cancel = true, confirm = true;
    wizard_->AskCancel(cancel, confirm);
    if (cancel && (!confirm || confirmed())) CancelRequested = true;
  }
}

// ---- About

void TMainForm::ShowAbout() {
  if (busyCount_ != 0) return;
  std::string text =
      "Orvo Setup version 5.0.7\r\n"
      "Copyright (C) the Orvo Setup developers. All rights reserved.\r\n"
      "The setup engine of the Orvo installer system.\r\n"
      "\r\n"
      "Scripts run on Orvo's own Pascal Script runtime.";
  const std::string note = FmtSetupMessage(msgAboutSetupNote, {});
  // An empty note adds nothing, not even the blank line.
  if (!note.empty()) text += "\r\n\r\n" + note;
  // Only an OK button: a silent run that suppresses boxes answers it rather than waiting.
  LoggedMsgBox(text, FmtSetupMessage(msgAboutSetupTitle, {}), mbInformation, MB_OK, true, IDOK);
}

}  // namespace orvo
