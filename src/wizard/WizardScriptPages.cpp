/*
 * Builds the wizard pages that a script can create and fills them with controls. A page is first
 * inserted into the wizard, then its Initialize lays out the fixed part, and Add calls append rows
 * below it. The running position top_ links these steps: each placed row moves it down, so
 * Initialize has to come before the first Add. Row controls are kept in parallel vectors that
 * share one index, and the accessors check that index first. The progress page differs in that the
 * script shows and hides it around its own work.
 */
#include "wizard/WizardScriptPages.h"

#include "base/Exception.h"
#include "base/PathFunc.h"
#include "base/PathShorten.h"
#include "base/StrFormat.h"
#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "win/Application.h"
#include "win/FileFunc.h"
#include "win/GdiObjects.h"
#include "win/StdControls.h"
#include "win/UiHelpers.h"
#include "wizard/BrowseFunc.h"
#include "wizard/NewCheckListBox.h"
#include "wizard/NewNotebook.h"
#include "wizard/NewProgressBar.h"
#include "wizard/NewStaticText.h"
#include "wizard/PasswordEdit.h"
#include "wizard/RichEditViewer.h"
#include "setup/SetupSession.h"
#include "wizard/WizardForm.h"
#include "wizard/WizardText.h"

namespace orvo {

// Each class gets one function-local static record, built on first use and linked to its parent's
// record. Calling the parent's StaticClass inside the initialiser means the parent is ready first,
// whatever the order of static initialisation.
#define ORVO_PAGE_CLASS(C, Parent)                              \
  const TClassInfo& C::StaticClass() {                          \
    static const TClassInfo info(#C, &Parent::StaticClass());   \
    return info;                                                \
  }
ORVO_PAGE_CLASS(TScriptWizardPage, TWizardPage)
ORVO_PAGE_CLASS(TInputQueryWizardPage, TScriptWizardPage)
ORVO_PAGE_CLASS(TInputOptionWizardPage, TScriptWizardPage)
ORVO_PAGE_CLASS(TInputBrowseWizardPage, TScriptWizardPage)
ORVO_PAGE_CLASS(TInputDirWizardPage, TInputBrowseWizardPage)
ORVO_PAGE_CLASS(TInputFileWizardPage, TInputBrowseWizardPage)
ORVO_PAGE_CLASS(TOutputMsgWizardPage, TScriptWizardPage)
ORVO_PAGE_CLASS(TOutputMsgMemoWizardPage, TScriptWizardPage)
ORVO_PAGE_CLASS(TOutputProgressWizardPage, TScriptWizardPage)
#undef ORVO_PAGE_CLASS

namespace {

std::wstring MsgW(int id) { return std::wstring(SetupMessagesW[id].begin(), SetupMessagesW[id].end()); }

[[noreturn]] void OutOfRange(int i) { throw Exception(Format("List index out of bounds (%d)", i)); }

}  // namespace

void InsertNewScriptPage(TWizardForm* wizard, TWizardPage* page, int afterID, const std::wstring& caption,
                         const std::wstring& description) {
  page->SetCaption(caption);
  page->SetDescription(description);
  wizard->InsertScriptPage(page, afterID);
}

TScriptWizardPage::TScriptWizardPage(TWizardForm* wizard) : TWizardPage(wizard, 0) {}

int TScriptWizardPage::ScaleX(int n) const { return Wizard()->ScaleX(n); }
int TScriptWizardPage::ScaleY(int n) const { return Wizard()->ScaleY(n); }

// The coordinates are relative to the page's surface, which becomes the parent; the page passed to
// the control's constructor is a separate relation.
void TScriptWizardPage::Place(TControl* c, int left, int top, int width, int height) {
  c->SetBounds(left, top, width, height);
  c->SetParent(Surface());
}

// Width and word wrap are set before the caption, and the caption before AdjustLabelHeight,
// because the needed height depends on how the text wraps at that width. The growth beyond the
// initial height goes back to the caller, which moves the following controls down by it.
TNewStaticText* TScriptWizardPage::NewLabel(const std::wstring& caption, int top, int& growth) {
  auto* label = new TNewStaticText(this);
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  Place(label, 0, top, SurfaceWidth(), ScaleY(14));
  label->SetCaption(caption);
  growth = Wizard()->AdjustLabelHeight(label);
  return label;
}

void TScriptWizardPage::InitSubCaption(const std::wstring& subCaption) {
  int growth = 0;
  subCaption_ = NewLabel(subCaption, 0, growth);
  // The 24 units are the label's 14 plus a gap of 10. At a scale of 1, a label that grows by 13
  // puts the next control at 37.
  top_ = ScaleY(24) + growth;
}

// ---- query page

size_t TInputQueryWizardPage::Checked(int i) const {
  // The check runs before the cast, since -1 as size_t would become a huge index. It also makes
  // the script see the list error text instead of the vector's own exception.
  if (i < 0 || i >= Count()) OutOfRange(i);
  return static_cast<size_t>(i);
}

// Adds a row and returns its zero-based index. At a scale of 1 with top_ at 24, a one-line prompt
// sits at 24, the edit at 40, and the next row starts at 76. Without a prompt the edit sits at 24
// and the next row starts at 60.
int TInputQueryWizardPage::Add(const std::wstring& prompt, bool password) {
  TNewStaticText* label = nullptr;
  if (!prompt.empty()) {
    int growth = 0;
    label = NewLabel(prompt, top_, growth);
    top_ += growth + ScaleY(16);
  }
  auto* edit = new TPasswordEdit(this);
  edit->SetPassword(password);
  Place(edit, 0, top_, SurfaceWidth(), edit->Height() > 0 ? edit->Height() : ScaleY(21));
  if (label) label->SetFocusControl(edit);
  top_ += ScaleY(36);
  // A null label is stored too, so that prompts_ and edits_ keep the same index for a row.
  prompts_.push_back(label);
  edits_.push_back(edit);
  return Count() - 1;
}

std::wstring TInputQueryWizardPage::Values(int i) const { return Edits(i)->Text(); }
void TInputQueryWizardPage::SetValues(int i, const std::wstring& v) { Edits(i)->SetText(v); }

// ---- option page

void TInputOptionWizardPage::Initialize(const std::wstring& subCaption, bool exclusive, bool listBox) {
  InitSubCaption(subCaption);
  exclusive_ = exclusive;
  list_ = new TNewCheckListBox(this);
  // The list reaches down to 229 scaled units whatever the sub-caption took: with top_ at 24 it is
  // 205 high at a scale of 1.
  Place(list_, 0, top_, SurfaceWidth(), ScaleY(229) - top_);
  if (listBox) {
    list_->SetFlat(SetupData.Header.Options.Has(TSetupHeaderOption::FlatComponentsList));
  } else {
    // a plain group of buttons
    list_->SetBorderSingle(false);
    list_->SetColor(clBtnFace);
    list_->SetMinItemHeight(ScaleY(22));
    list_->SetWantTabs(true);
  }
}

int TInputOptionWizardPage::AddEx(const std::wstring& caption, int level, bool exclusive) {
  // The argument decides for this item alone, so a script can mix radio buttons and check boxes;
  // only Add falls back on the page's exclusive_.
  if (exclusive) return list_->AddRadioButton(caption, L"", level, false, true, nullptr);
  return list_->AddCheckBox(caption, L"", level, false, true, true, true, nullptr);
}

void TInputOptionWizardPage::CheckIndex(int i) const {
  if (i < 0 || i >= list_->ItemCount()) OutOfRange(i);
}

bool TInputOptionWizardPage::Values(int i) const {
  CheckIndex(i);
  return list_->Checked(i);
}

void TInputOptionWizardPage::SetValues(int i, bool v) {
  CheckIndex(i);
  list_->SetChecked(i, v);
}

// Looks at top-level items only and returns the first checked one, or -1 when none is. Checked
// items at deeper levels don't count.
int TInputOptionWizardPage::SelectedValueIndex() const {
  for (int i = 0; i < list_->ItemCount(); ++i)
    if (list_->ItemLevel(i) == 0 && list_->Checked(i)) return i;
  return -1;
}

// Clears the other top-level items before checking the chosen one. An index outside the list, such
// as -1, raises no error and just leaves the top level cleared.
void TInputOptionWizardPage::SetSelectedValueIndex(int index) {
  for (int i = 0; i < list_->ItemCount(); ++i)
    if (list_->ItemLevel(i) == 0 && i != index) list_->SetChecked(i, false);
  if (index >= 0 && index < list_->ItemCount()) list_->SetChecked(index, true);
}

// ---- directory and file pages

size_t TInputBrowseWizardPage::Checked(int i) const {
  if (i < 0 || i >= Count()) OutOfRange(i);
  return static_cast<size_t>(i);
}

int TInputBrowseWizardPage::AddRow(const std::wstring& prompt) {
  TNewStaticText* label = nullptr;
  if (!prompt.empty()) {
    int growth = 0;
    label = NewLabel(prompt, top_, growth);
    top_ += growth + ScaleY(16);
  }
  const std::wstring caption = MsgW(msgButtonWizardBrowse);
  auto* button = new TButton(this);
  // Only the first row's button keeps the access key, so the same key isn't claimed by several
  // buttons on one page.
  button->SetCaption(buttons_.empty() ? caption : RemoveAccelChars(caption));
  // Measured from the unstripped caption in all rows, so the buttons come out equally wide. On a
  // surface 400 wide with a button of 75, the edit gets 315 and the button starts at 325, at a
  // scale of 1.
  const int buttonWidth = Wizard()->CalculateButtonWidth({caption});
  auto* edit = new TEdit(this);
  const int editHeight = edit->Height() > 0 ? edit->Height() : ScaleY(21);
  Place(edit, 0, top_, SurfaceWidth() - buttonWidth - ScaleX(10), editHeight);
  Place(button, SurfaceWidth() - buttonWidth, top_ - 1, buttonWidth, Wizard()->NextButton->Height());
  if (label) label->SetFocusControl(edit);
  // Taken before the push_back calls below, when Count() still equals the new row's index. The
  // click handler copies this number, so rows added later don't change it.
  const int index = Count();
  button->OnClick = [this, index](TObject*) { Browse(index); };
  top_ += ScaleY(36);
  prompts_.push_back(label);
  edits_.push_back(edit);
  buttons_.push_back(button);
  return index;
}

void TInputDirWizardPage::Initialize(const std::wstring& subCaption, bool appendDir,
                                     const std::wstring& newFolderName) {
  InitSubCaption(subCaption);
  appendDir_ = appendDir;
  newFolderName_ = newFolderName;
}

std::wstring TInputDirWizardPage::Values(int i) const { return Edits(i)->Text(); }

void TInputDirWizardPage::SetValues(int i, const std::wstring& v) {
  TEdit* edit = Edits(i);
  std::string path = WideToAnsi(v);
  if (!path.empty()) path = RemoveBackslashUnlessRoot(PathExpand(path));
  edit->SetText(AnsiToWide(path));
}

void TInputDirWizardPage::Browse(int i) {
  std::wstring path = Edits(i)->Text();
  // path carries the current text in and the choice out; the edit changes only if the call
  // succeeds. The new folder name is passed only when appendDir_ is off.
  if (Wizard()->BrowseForDirectory(path, appendDir_, appendDir_ ? std::wstring() : newFolderName_))
    Edits(i)->SetText(path);
}

// Stops at the first rejected row and stays on the page. Focus moves to that edit only while the
// wizard is visible.
bool TInputDirWizardPage::NextButtonClick() {
  for (int i = 0; i < Count(); ++i) {
    if (!Wizard()->CheckDirectoryName(Edits(i)->Text())) {
      if (Wizard()->Visible()) Edits(i)->SetFocus();
      return false;
    }
  }
  return TWizardPage::NextButtonClick();
}

int TInputFileWizardPage::Add(const std::wstring& prompt, const std::wstring& filter,
                              const std::wstring& defaultExtension) {
  // AddRow must run once per filter and extension pair, because Browse looks both up by the row's
  // index.
  int index = AddRow(prompt);
  filters_.push_back(filter);
  extensions_.push_back(defaultExtension);
  return index;
}

std::wstring TInputFileWizardPage::Values(int i) const { return Edits(i)->Text(); }
void TInputFileWizardPage::SetValues(int i, const std::wstring& v) { Edits(i)->SetText(v); }

void TInputFileWizardPage::Browse(int i) {
  std::wstring file = Edits(i)->Text();
  std::string dir = ExtractFilePath(WideToAnsi(file));
  if (NewGetOpenFileName(RemoveAccelChars(MsgW(msgButtonWizardBrowse)), file, AnsiToWide(dir),
                         filters_.at(static_cast<size_t>(i)), extensions_.at(static_cast<size_t>(i)),
                         Wizard()->Handle()))
    Edits(i)->SetText(file);
}

// ---- message pages

void TOutputMsgWizardPage::Initialize(const std::wstring& msg) {
  int growth = 0;
  msg_ = NewLabel(msg, 0, growth);
  // Uses the label's height after its adjustment, so a message of several lines pushes the
  // position down with it.
  top_ = msg_->Top() + msg_->Height();
}

void TOutputMsgMemoWizardPage::Initialize(const std::wstring& subCaption, const std::string& msg) {
  // Without a sub-caption no label is created, SubCaptionLabel() stays null and the memo takes the
  // full height from 0.
  if (!subCaption.empty()) InitSubCaption(subCaption);
  else top_ = 0;
  memo_ = new TRichEditViewer(this);
  memo_->SetReadOnly(true);
  memo_->SetScrollBars(ssVertical);
  memo_->SetWantReturns(false);
  memo_->SetUseRichEdit(true);
  Place(memo_, 0, top_, SurfaceWidth(), ScaleY(229) - top_);
  memo_->SetRTFText(msg);
}

// ---- progress page

void TOutputProgressWizardPage::Initialize() {
  Flags |= kPageAlwaysSkip | kPageHideButtons;
  TWizardForm* w = Wizard();
  msg1_ = new TNewStaticText(this);
  msg1_->SetAutoSize(false);
  // Turned off so that an ampersand in a message or file name is drawn as it is, not taken as an
  // access key mark.
  msg1_->SetShowAccelChar(false);
  msg1_->SetWordWrap(w->StatusLabel->WordWrap());
  Place(msg1_, 0, 0, SurfaceWidth(), w->StatusLabel->Height());
  msg2_ = new TNewStaticText(this);
  msg2_->SetAutoSize(false);
  msg2_->SetShowAccelChar(false);
  Place(msg2_, 0, ScaleY(16), SurfaceWidth(), w->FilenameLabel->Height());
  bar_ = new TNewProgressBar(this);
  Place(bar_, 0, ScaleY(42), SurfaceWidth(), ScaleY(21));
  bar_->SetVisible(false);
  top_ = ScaleY(63);
}

// Script work holds up the normal message loop, so pending messages are handled here to let the
// page repaint. Other handlers can run during this call.
void TOutputProgressWizardPage::ProcessMessagesIfCurrent() {
  if (Wizard()->CurPageID() == ID()) TApplication::Instance().ProcessMessages();
}

void TOutputProgressWizardPage::Show() {
  TWizardForm* w = Wizard();
  // A repeated Show must not save this page's own ID, or Hide would return to the page itself.
  if (w->CurPageID() == ID()) return;
  savedPageID_ = w->CurPageID();
  w->ShowPage(ID());
  TApplication::Instance().ProcessMessages();
}

void TOutputProgressWizardPage::Hide() {
  TWizardForm* w = Wizard();
  if (w->CurPageID() != ID() || !savedPageID_) return;
  const int back = savedPageID_;
  // Cleared before the switch, so a further Hide does nothing. After Show from page 5, Hide goes
  // back to 5 and leaves 0 here.
  savedPageID_ = 0;
  w->ShowPage(back);
}

void TOutputProgressWizardPage::SetText(const std::wstring& msg1, const std::wstring& msg2) {
  msg1_->SetCaption(msg1);
  TWindowDC dc;
  // The text is measured with the label's own font, otherwise the shortened path might not fit its
  // width. The former font is selected back before the device context is released.
  HGDIOBJ old = SelectObject(dc.Get(), msg2_->Font().Handle());
  const std::u16string shortened = ShortenPathForWidth(
      std::u16string(msg2.begin(), msg2.end()), msg2_->Width(), [&dc](const std::u16string& s) {
        return TextWidthIn(dc.Get(), std::wstring(s.begin(), s.end()));
      });
  SelectObject(dc.Get(), old);
  msg2_->SetCaption(std::wstring(shortened.begin(), shortened.end()));
  ProcessMessagesIfCurrent();
}

void TOutputProgressWizardPage::SetProgress(int position, int max) {
  if (max > 0) {
    // The maximum is set first, so that a position above the previous maximum is measured against
    // the new range. A max of 0 or less hides the bar and ignores the position.
    bar_->SetMax(max);
    bar_->SetPosition(position);
    bar_->SetVisible(true);
  } else {
    bar_->SetVisible(false);
  }
  ProcessMessagesIfCurrent();
}

}  // namespace orvo
