/*
 * Builds the uninstaller's three dialogs in code: the confirmation, the progress window and the
 * question about a shared file. Each constructor first places its controls at fixed coordinates,
 * then applies the font and centres the form, and last fills in the texts from the setup messages.
 * Messages are UTF-8 and file names ANSI, so both are converted to wide text here. The font comes
 * from a global that has to be set before a form is created.
 */
#include "uninstall/UninstallForms.h"

#include "base/PathFunc.h"
#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "win/Application.h"
#include "win/GdiObjects.h"

namespace orvo {

// ApplyFont reads this while a form is being constructed; an empty name selects the default font.
TUninstallFormFont UninstallFormFont;

namespace {

// The first call gives the length and the second fills the buffer of that size; an empty string is
// returned early because the conversion rejects a length of zero.
std::wstring AnsiToWide(const std::string& s) {
  if (s.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::wstring Msg(int id) { return Utf8ToWide(SetupMessages[id]); }
std::wstring Msg1(int id, const std::string& arg) { return Utf8ToWide(FmtSetupMessage1(id, arg)); }

void ApplyFont(TSetupForm& form) {
  if (UninstallFormFont.Name.empty()) form.InitializeFont();
  else form.InitializeFont(UninstallFormFont.Name, UninstallFormFont.Size);
}

// The control is detached from its parent's font before it gets one of its own.
void SetTahoma(TControl* c, bool bold = false) {
  c->SetParentFont(false);
  c->Font().SetName(L"Tahoma");
  c->Font().SetSize(8);
  if (bold) c->Font().SetStyle(fsBold);
}

// An icon drawn at its own size on a colour, as a bitmap the image control owns.
HBITMAP IconBitmap(HICON icon, int size, TColor back) {
  TWindowDC screen;
  // The bitmap is made from the screen's context: one compatible with a new memory context would
  // be monochrome.
  HBITMAP bmp = CreateCompatibleBitmap(screen.Get(), size, size);
  TMemoryDC mem(screen.Get());
  // Declared after `mem`, this is destroyed before it, so the bitmap is released from the context
  // before the context goes away.
  TSelectObject sel(mem.Get(), bmp);
  RECT r{0, 0, size, size};
  // The background is painted first because the transparent parts of the icon leave it visible.
  THBrush b(CreateSolidBrush(ColorToRGB(back)));
  FillRect(mem.Get(), &r, b.Get());
  DrawIconEx(mem.Get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  return bmp;
}

// `owner` and `parent` are separate because a control inside a panel is still owned by the form.
template <class T>
T* Place(TComponent* owner, TControl* parent, const wchar_t* name, int l, int t, int w, int h) {
  T* c = new T(owner);
  c->SetName(name);
  c->SetBounds(l, t, w, h);
  c->SetParent(parent);
  return c;
}

}  // namespace

// "A", "B" and "C" parted by blank lines give "A" and "B" as the question and "C" as the text of
// the check box. With fewer than two blank lines the whole text is the question and the second
// part is empty.
std::pair<std::string, std::string> SplitConfirmUninstallText(const std::string& text) {
  const size_t first = text.find("\r\n\r\n");
  if (first == std::string::npos) return {text, ""};
  // The search goes on behind the four characters of the first separator.
  const size_t second = text.find("\r\n\r\n", first + 4);
  if (second == std::string::npos) return {text, ""};
  // The two paragraphs of the question stay one text, parted by a blank line.
  return {text.substr(0, first) + "\n\r\n" + text.substr(first + 4, second - first - 4), text.substr(second + 4)};
}

// The static object is built at the first call and names the parent class, which links the form
// into the class chain.
const TClassInfo& TUninstallForm::StaticClass() {
  static const TClassInfo info("TUninstallForm", &TSetupForm::StaticClass());
  return info;
}

// The caller learns the decision from the modal result, mrOk or mrCancel, and the second answer
// from the state of `CBDelHistory`.
TUninstallForm::TUninstallForm(TComponent* owner, const std::string& appName) : TSetupForm(owner) {
  SetName(L"UninstallForm");
  SetBorderStyle(bsDialog);
  SetClientSize(393, 170);
  Font().SetName(L"MS Sans Serif");
  Font().SetSize(8);
  Image1 = Place<TBitmapImage>(this, this, L"Image1", 16, 16, 32, 32);
  LabelUninst = Place<TNewStaticText>(this, this, L"LabelUninst", 61, 24, 308, 65);
  LabelUninst->SetAutoSize(false);
  LabelUninst->SetWordWrap(true);
  SetTahoma(LabelUninst);
  // The box is only 15 units wide and has no text of its own; the label next to it carries the
  // text and passes clicks on by toggling the box.
  CBDelHistory = Place<TCheckBox>(this, this, L"CBDelHistory", 58, 104, 15, 17);
  LabelCB = Place<TNewStaticText>(this, this, L"LabelCB", 75, 105, 300, 17);
  SetTahoma(LabelCB);
  LabelCB->OnClick = [this](TObject*) { CBDelHistory->SetChecked(!CBDelHistory->Checked()); };
  bOK = Place<TButton>(this, this, L"bOK", 222, 136, 75, 25);
  bOK->SetModalResult(mrOk);
  bCancel = Place<TButton>(this, this, L"bCancel", 302, 136, 75, 25);
  bCancel->SetModalResult(mrCancel);
  // Enter and Escape both keep the application.
  bCancel->SetDefault(true);
  bCancel->SetCancel(true);

  ApplyFont(*this);
  Center();
  SetCaption(Msg1(msgUninstallAppFullTitle, appName));
  const auto texts = SplitConfirmUninstallText(FmtSetupMessage1(msgConfirmUninstall, appName));
  LabelUninst->SetCaption(Utf8ToWide(texts.first));
  LabelCB->SetCaption(Utf8ToWide(texts.second));
  // A message without a third part offers no choice, so the box and its label are hidden.
  if (texts.second.empty()) {
    CBDelHistory->Hide();
    LabelCB->Hide();
  }
  bOK->SetCaption(Msg(msgButtonOK));
  bCancel->SetCaption(Msg(msgButtonCancel));
  // The icon is drawn on the form's own colour so that no square shows around it.
  Image1->SetBitmap(IconBitmap(LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_QUESTION)), 32, Color()));
}

const TClassInfo& TUninstProgressForm::StaticClass() {
  static const TClassInfo info("TUninstProgressForm", &TSetupForm::StaticClass());
  return info;
}

// Status and progress are shown while the uninstall runs. The form has no border icons and its
// cancel button is disabled, so it offers no button to break off.
TUninstProgressForm::TUninstProgressForm(TComponent* owner, const std::string& title, const std::string& appName)
    : TSetupForm(owner) {
  SetName(L"UninstProgressForm");
  SetBorderStyle(bsDialog);
  SetBorderIcons(0);
  SetClientSize(497, 360);
  SetTahoma(this);
  MainPanel = Place<TPanel>(this, this, L"MainPanel", 0, 0, 497, 58);
  MainPanel->SetBevelOuter(bvNone);
  MainPanel->SetParentColor(false);
  MainPanel->SetColor(clWindow);
  PageNameLabel = Place<TNewStaticText>(this, MainPanel, L"PageNameLabel", 24, 10, 404, 14);
  SetTahoma(PageNameLabel, true);
  PageDescriptionLabel = Place<TNewStaticText>(this, MainPanel, L"PageDescriptionLabel", 40, 26, 388, 29);
  PageDescriptionLabel->SetAutoSize(false);
  PageDescriptionLabel->SetWordWrap(true);
  WizardSmallBitmapImage = Place<TBitmapImage>(this, MainPanel, L"WizardSmallBitmapImage", 438, 2, 55, 55);
  WizardSmallBitmapImage->SetCenter(true);
  Place<TBevel>(this, this, L"Bevel1", 0, 58, 497, 2)->SetShape(bsTopLine);
  StatusLabel = Place<TNewStaticText>(this, this, L"StatusLabel", 40, 80, 417, 16);
  StatusLabel->SetAutoSize(false);
  ProgressBar = Place<TNewProgressBar>(this, this, L"ProgressBar", 40, 100, 417, 21);
  Place<TBevel>(this, this, L"Bevel", 0, 313, 497, 2)->SetShape(bsTopLine);
  CancelButton = Place<TButton>(this, this, L"CancelButton", 410, 327, 75, 23);
  CancelButton->SetEnabled(false);
  // The label is 14 high and starts at 306, so its middle lies on the bevel line at 313.
  BeveledLabel = Place<TNewStaticText>(this, this, L"BeveledLabel", 0, 306, 200, 14);

  ApplyFont(*this);
  Center();
  SetCaption(Utf8ToWide(title));
  PageNameLabel->SetCaption(Msg(msgWizardUninstalling));
  PageDescriptionLabel->SetCaption(Msg1(msgUninstallStatusLabel, appName));
  StatusLabel->SetCaption(Msg1(msgStatusUninstalling, appName));
  CancelButton->SetCaption(Msg(msgButtonCancel));
  // The blanks added around the text leave a gap between it and the line; without a text the label
  // would only cover the line, so it is hidden.
  if (SetupMessages[msgBeveledLabel].empty()) BeveledLabel->Hide();
  else BeveledLabel->SetCaption(Utf8ToWide(" " + SetupMessages[msgBeveledLabel] + " "));
  // If the program has no icon resource of this name, the system's application icon is used.
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
  if (!icon) icon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  // The picture is 32 pixels wide in a control of 55, which is why the control was set to centre
  // it.
  WizardSmallBitmapImage->SetBitmap(IconBitmap(icon, 32, clWindow));

  // Each timer starts when its interval is set, its handler already in place.
  updateTimer_ = new TTimer(this);
  updateTimer_->OnTimer = [this](TObject*) { updateAllowed_ = true; };
  updateTimer_->SetInterval(125);
  minimumTimer_ = new TTimer(this);
  // This timer fires once: after a second it sets the flag and switches itself off.
  minimumTimer_->OnTimer = [this](TObject*) {
    minimumTimePassed_ = true;
    minimumTimer_->SetEnabled(false);
  };
  minimumTimer_->SetInterval(1000);
}

// The count runs downwards, from `startingCount` to 0: with 200 at the start and 150 left the bar
// stands at 50. Between the ends the bar is redrawn at most once per 125 ms tick, but the first
// and the last count get through regardless, so the bar is sure to reach its end.
void TUninstProgressForm::ReportProgress(int startingCount, int currentCount) {
  if (updateAllowed_ || currentCount == startingCount || currentCount == 0) {
    // The next tick of `updateTimer_` sets this again, which needs the message loop to run.
    updateAllowed_ = false;
    // The maximum is set only when it changed, and before the position, which has to lie within
    // it.
    if (startingCount != lastMax_) {
      ProgressBar->SetMax(startingCount);
      lastMax_ = startingCount;
    }
    ProgressBar->SetPosition(startingCount - currentCount);
  }
}

const TClassInfo& TUninstSharedFileForm::StaticClass() {
  static const TClassInfo info("TUninstSharedFileForm", &TSetupForm::StaticClass());
  return info;
}

// The file name and its folder are shown in separate fields, and each of the four buttons closes
// the form with its own answer.
TUninstSharedFileForm::TUninstSharedFileForm(TComponent* owner, const std::string& fileName) : TSetupForm(owner) {
  SetName(L"UninstSharedFileForm");
  SetBorderStyle(bsDialog);
  SetBorderIcons(0);
  SetClientSize(397, 225);
  BodyLabel = Place<TNewStaticText>(this, this, L"BodyLabel", 12, 12, 373, 78);
  BodyLabel->SetAutoSize(false);
  BodyLabel->SetWordWrap(true);
  FilenameLabel = Place<TNewStaticText>(this, this, L"FilenameLabel", 12, 98, 100, 14);
  FilenameEdit = Place<TEdit>(this, this, L"FilenameEdit", 108, 95, 277, 21);
  // A read-only edit lets a name that is too long for the field be scrolled and copied.
  FilenameEdit->SetReadOnly(true);
  LocationLabel = Place<TNewStaticText>(this, this, L"LocationLabel", 12, 130, 100, 14);
  LocationEdit = Place<TEdit>(this, this, L"LocationEdit", 108, 127, 277, 21);
  LocationEdit->SetReadOnly(true);
  YesButton = Place<TButton>(this, this, L"YesButton", 12, 188, 86, 25);
  // The offset of 100 keeps the answers apart from standard results such as mrCancel, and makes
  // the result non-zero even for an answer whose value is 0.
  YesButton->SetModalResult(100 + sfYes);
  YesButton->SetDefault(true);
  YesToAllButton = Place<TButton>(this, this, L"YesToAllButton", 107, 188, 86, 25);
  YesToAllButton->SetModalResult(100 + sfYesToAll);
  NoButton = Place<TButton>(this, this, L"NoButton", 204, 188, 86, 25);
  NoButton->SetModalResult(100 + sfNo);
  NoToAllButton = Place<TButton>(this, this, L"NoToAllButton", 299, 188, 86, 25);
  NoToAllButton->SetModalResult(100 + sfNoToAll);

  ApplyFont(*this);
  Center();
  SetCaption(Msg(msgConfirmDeleteSharedFileTitle));
  BodyLabel->SetCaption(Msg(msgConfirmDeleteSharedFile));
  FilenameLabel->SetCaption(Msg(msgSourceFileNameLabel));
  LocationLabel->SetCaption(Msg(msgSourceLocationLabel));
  // File names are in the system's ANSI code page.
  FilenameEdit->SetCaption(AnsiToWide(ExtractFileName(fileName)));
  LocationEdit->SetCaption(AnsiToWide(ExtractFileDir(fileName)));
  YesButton->SetCaption(Msg(msgButtonYes));
  YesToAllButton->SetCaption(Msg(msgButtonYesToAll));
  NoButton->SetCaption(Msg(msgButtonNo));
  NoToAllButton->SetCaption(Msg(msgButtonNoToAll));
}

// The offset is taken off again here. Any result outside the range of the four buttons, such as
// mrCancel, counts as sfNo. `sfNoToAll` must stay the highest answer, since it is the upper limit
// of the test.
TSharedFileAnswer TUninstSharedFileForm::Ask() {
  const int r = ShowModal();
  return r >= 100 && r <= 100 + sfNoToAll ? static_cast<TSharedFileAnswer>(r - 100) : sfNo;
}

}  // namespace orvo
