// Creation of the wizard: its controls in their designed places (6 x 13 base
// units, scaled to the dialog font), the built-in pages, the texts of every
// page, the images, and the initial values (previous data, command line,
// defaults).
#include "wizard/WizardForm.h"

#include <shellapi.h>

#include <algorithm>
#include <cmath>

#include "base/PathFunc.h"
#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "setup/ExpandConst.h"
#include "setup/SetupSession.h"
#include "setup/ShellFolders.h"
#include "vendor/VxUrls.h"
#include "win/Application.h"
#include "win/FileFunc.h"
#include "win/UiHelpers.h"
#include "wizard/WizardImages.h"
#include "wizard/WizardScriptEvents.h"
#include "wizard/WizardText.h"

namespace orvo {

namespace {

// The client size in design units; the coordinates in CreateFrame count on it. The Cancel button,
// for example, ends at 415 + 75 = 490, which leaves a margin of 10.
constexpr int kClientWidth = 500, kClientHeight = 403;
// The id of the About item in the window menu, shared by AppendSystemMenu and WndProc. It has to
// stay below 0xF000, where the system's own menu commands begin; 9999 is 0x270F.
constexpr UINT kAboutCommand = 9999;

bool HeaderOption(TSetupHeaderOption o) { return SetupData.Header.Options.Has(o); }

}  // namespace

const TClassInfo& TWizardForm::StaticClass() {
  // Built on the first call, which also builds the base class's info. Static objects in other
  // files can therefore ask for it without depending on the order of initialization.
  static const TClassInfo info("TWizardForm", &TSetupForm::StaticClass());
  return info;
}

// Gives the message as stored, without expansion. Texts that name the application or a size need
// ExpandedMessage instead.
std::wstring TWizardForm::Msg(int id) { return Utf8ToWide(SetupMessages[id]); }

std::string TWizardForm::FormatKB(int64_t bytes) { return FormatSpaceKB(bytes); }
std::string TWizardForm::FormatMB(int64_t bytes) { return FormatSpaceMB(bytes); }

std::wstring TWizardForm::ExpandedMessage(int id, int64_t space) const {
  // A negative space stands for MinimumSpace. Zero is a real amount and is kept.
  if (space < 0) space = MinimumSpace;
  TMessageExpansion e{ExpandedAppName, ExpandedAppVerName, FormatKB(space), FormatMB(space)};
  return Utf8ToWide(ExpandSetupMessage(id, e));
}

// The wizard owns the label, while parent is the page that shows it. Automatic sizing is off, so
// the designed bounds hold until AdjustLabelHeight fits the height to the caption. Labels meant
// for a single line pass false for wrap.
TNewStaticText* TWizardForm::NewLabel(TControl* parent, const wchar_t* name, int l, int t, int w, int h, bool wrap) {
  auto* label = new TNewStaticText(this);
  label->SetName(name);
  label->SetAutoSize(false);
  label->SetWordWrap(wrap);
  label->SetBounds(l, t, w, h);
  label->SetParent(parent);
  return label;
}

namespace {
// Set at the very end of the constructor, so Current() does not hand out a wizard that is still
// being built.
TWizardForm* gCurrentWizard = nullptr;
}  // namespace

TNewNotebookPage* TWizardForm::NewInnerPage(const wchar_t* name) {
  auto* page = new TNewNotebookPage(this);
  page->SetName(name);
  // InnerNotebook must exist by now, which is why CreateControls runs CreateFrame before
  // CreateInnerPages.
  page->SetNotebook(InnerNotebook);
  return page;
}

// The order of the steps matters. Controls are placed and images fitted in design units, then the
// font is chosen and the layout scaled. The texts come after that, because their heights are
// measured in the final font. The stored data is read before the fields that take their first
// values from it.
TWizardForm::TWizardForm(TComponent* owner, TWizardHost& host) : TSetupForm(owner), host_(host) {
  SetName(L"WizardForm");
  SetBorderStyle(bsDialog);
  SetBorderIcons(biSystemMenu);
  SetClientSize(kClientWidth, kClientHeight);
  Font().SetName(L"Tahoma");
  Font().SetSize(8);
  CreateControls();

  // 2. A small image smaller than its place keeps the place's centre.
  LoadImages();

  // 3. The language's dialog font, scaled layout, placement.
  if (!ActiveLanguageEntry.DialogFontName.empty()) {
    DialogFontSetting().Name = Utf8ToWide(ActiveLanguageEntry.DialogFontName);
    // The size counts only together with a font name. A size of zero or less leaves the size that
    // was already set.
    if (ActiveLanguageEntry.DialogFontSize > 0) DialogFontSetting().Size = ActiveLanguageEntry.DialogFontSize;
  }
  // Everything below that measures text or uses ScaleX and ScaleY depends on this call, so the
  // font settings above must be complete by now.
  InitializeFont();
  ApplyPlacement();

  // 4. Bold headings.
  for (TNewStaticText* label : {WelcomeLabel1, PageNameLabel}) {
    TFont f = Font();
    f.SetStyle(f.Style() | fsBold);
    // With the parent's font switched off, the label keeps its bold face when the font of its
    // parent changes.
    label->SetParentFont(false);
    label->SetFont(&f);
  }

  // 8. Texts, then what the earlier installation left.
  InitializeTexts();
  // Must come before the steps below: the user information, directory, group and no-icons box all
  // look into prev_.
  ReadPreviousData();

  const TSetupHeader& h = SetupData.Header;
  // 9. User information.
  if (HeaderOption(TSetupHeaderOption::UserInfoPage)) {
    // The stored name decides for both fields. If it is empty, a stored organization is not used
    // either and both come from the defaults.
    if (!prev_.UserName.empty()) {
      UserInfoNameEdit->SetText(Utf8ToWide(prev_.UserName));
      UserInfoOrgEdit->SetText(Utf8ToWide(prev_.UserOrg));
    } else {
      UserInfoNameEdit->SetText(Utf8ToWide(ExpandConst(h.DefaultUserInfoName)));
      UserInfoOrgEdit->SetText(Utf8ToWide(ExpandConst(h.DefaultUserInfoOrg)));
    }
  }
  // 10. Directory: "/DIR=", the previous directory or the default; values from
  // outside are taken as they are (never constant-expanded).
  if (HeaderOption(TSetupHeaderOption::CreateAppDir)) {
    const std::string def = ExpandConst(h.DefaultDirName);
    // Kept apart from the text in the box, because the browse button later offers the last part of
    // the default directory as a new folder name.
    defaultDir_ = AnsiToWide(def);
    // The command line wins over the previous directory, and that one over the default. With
    // "/DIR=D:\Tools" and a stored "C:\Orvo", the box gets "D:\Tools".
    std::string dir = !InitSwitches.Dir.empty() ? InitSwitches.Dir : !prev_.AppDir.empty() ? prev_.AppDir : def;
    // A relative path is made a full one, and a trailing backslash goes unless the path is a root:
    // "D:\Tools\" becomes "D:\Tools", while "D:\" stays. An empty text is left empty, as expanding
    // it could turn it into some directory.
    if (!dir.empty()) dir = RemoveBackslashUnlessRoot(PathExpand(dir), SetupData.Header.LeadBytes);
    DirEdit->SetText(AnsiToWide(dir));
  } else {
    // A setup without a directory of its own still gets a real path here, because the drive check
    // and the disk space check read this box.
    DirEdit->SetText(AnsiToWide(WinDir));
  }
  // 11, 12. Types and components.
  FillTypesCombo();
  // Types and components are both in place before the initial selection is made from them.
  FillComponentsList();
  InitialComponentSelection();
  // 13. Group.
  defaultGroup_ = AnsiToWide(ExpandConst(h.DefaultGroupName));
  // The command line's group counts only if the group page is enabled. Next comes the stored
  // group, except for the text "(Default)", which is not used as a name, and last the default from
  // the header.
  if (!InitSwitches.Group.empty() && !HeaderOption(TSetupHeaderOption::DisableProgramGroupPage))
    GroupEdit->SetText(AnsiToWide(InitSwitches.Group));
  else if (!prev_.Group.empty() && prev_.Group != "(Default)")
    GroupEdit->SetText(AnsiToWide(prev_.Group));
  else
    GroupEdit->SetText(defaultGroup_);
  // 14. No icons.
  NoIconsCheck->SetVisible(HeaderOption(TSetupHeaderOption::AllowNoIcons));
  // A hidden box stays unticked, so neither the command line nor stored data can suppress icons
  // where the setup does not allow that choice.
  if (NoIconsCheck->Visible()) NoIconsCheck->SetChecked(InitSwitches.NoIcons || prev_.NoIcons);
  // Called by hand so that the group box and its button match the tick, whether or not the line
  // above changed it.
  NoIconsCheckClick();
  // 15. The task list follows the components chosen now.
  tasksOutdated_ = true;
  // Comes after the component selection, since the tasks offered depend on it.
  UpdateTaskList();
  if (!WindowsOnRequest()) Handle();
  WizardFormExists = true;
  // The function holds a plain pointer to this wizard. The destructor clears it, and a change that
  // ends the wizard in another way has to do the same.
  WizardFormHandleSource = [this] { return Handle(); };
  choices_ = std::make_unique<TWizardFormChoices>(*this);
  gCurrentWizard = this;
}

TWizardForm::~TWizardForm() {
  // Cleared only if it still points here, so destroying an older wizard does not unregister a
  // newer one.
  if (gCurrentWizard == this) gCurrentWizard = nullptr;
  // The pages take themselves out of the page list: free them while it exists.
  choices_.reset();
  while (!pages_.empty()) delete pages_.back();
  // Both globals are reset so that code asking for the wizard's window no longer reaches this
  // object.
  WizardFormHandleSource = nullptr;
  WizardFormExists = false;
}

// True for the very silent mode alone. The silent mode still has its windows made in the
// constructor.
bool TWizardForm::WindowsOnRequest() { return InstallMode == TSetupInstallMode::VerySilent; }

void TWizardForm::CreateWnd() {
  // The window menu and the clipping region belong to the window and not to this object, so they
  // have to be applied again for each window that is created. The base class makes the window
  // first.
  TSetupForm::CreateWnd();
  if (!HandleIfAllocated()) return;
  // What the wizard's creation and its pages left to the window.
  AppendSystemMenu();
  UpdateCloseMenuItem();
  ApplyNotebookRegion();
}

TWizardForm* TWizardForm::Current() { return gCurrentWizard; }

void TWizardForm::CreateControls() {
  // The frame has to come first, because the inner pages are put into the notebook it creates. The
  // background image follows both so that it ends up behind them.
  CreateFrame();
  CreateInnerPages();
  // The skinned background covers the client area under every other control:
  // last in the z-order (WizardSkin.cpp draws it).
  ImageBG = new TBitmapImage(this);
  ImageBG->SetName(L"ImageBG");
  ImageBG->SetBounds(0, 0, kClientWidth, kClientHeight);
  ImageBG->SetBackColor(clWhite);
  ImageBG->SetParent(this);
  ImageBGTemplate = new TBitmapImage(this);
  ImageBGTemplate->SetName(L"ImageBGTemplate");
  ImageBGTemplate->SetBounds(0, 0, 0, 0);
  // Hidden and without size: this image holds a picture and takes no room on the form.
  ImageBGTemplate->SetVisible(false);
  ImageBGTemplate->SetParent(this);
  // The inner pages lie on the skin's white body.
  InnerPage->SetColor(clWhite);
}

// Builds two levels of pages. The outer notebook switches between the welcome, inner and finished
// pages, and the inner page has its own title band and a second notebook for the ordinary steps.
void TWizardForm::CreateFrame() {
  OuterNotebook = new TNewNotebook(this);
  OuterNotebook->SetName(L"OuterNotebook");
  OuterNotebook->SetBounds(0, 0, 500, 354);
  OuterNotebook->SetParent(this);
  WelcomePage = new TNewNotebookPage(this);
  WelcomePage->SetName(L"WelcomePage");
  WelcomePage->SetNotebook(OuterNotebook);
  // The page stops following the form's color before it gets its own, so it keeps the window
  // color.
  WelcomePage->SetParentColor(false);
  WelcomePage->SetColor(clWindow);
  InnerPage = new TNewNotebookPage(this);
  InnerPage->SetName(L"InnerPage");
  InnerPage->SetNotebook(OuterNotebook);
  FinishedPage = new TNewNotebookPage(this);
  FinishedPage->SetName(L"FinishedPage");
  FinishedPage->SetNotebook(OuterNotebook);
  FinishedPage->SetParentColor(false);
  FinishedPage->SetColor(clWindow);

  Bevel = new TBevel(this);
  Bevel->SetName(L"Bevel");
  Bevel->SetShape(bsTopLine);
  // The line lies where the outer notebook ends, at 354, and separates the pages from the buttons.
  Bevel->SetBounds(0, 354, 500, 2);
  Bevel->SetParent(this);
  // Runs from 347 to 361, so its middle falls on the bevel line at 354 and the text appears to
  // interrupt the line.
  BeveledLabel = NewLabel(this, L"BeveledLabel", 2, 347, 300, 14, false);
  BeveledLabel->SetVisible(false);
  MainPanel = new TPanel(this);
  MainPanel->SetName(L"MainPanel");
  MainPanel->SetBounds(0, 0, 0, 0);
  MainPanel->SetVisible(false);
  MainPanel->SetParent(this);
  TstLbl = NewLabel(this, L"TstLbl", 0, 0, 400, 14, false);
  TstLbl->SetVisible(false);

  // The buttons share one row and one size here; only the left edge differs. InitializeTexts later
  // sets the widths to suit the captions.
  auto button = [this](const wchar_t* name, int left) {
    auto* b = new TButton(this);
    b->SetName(name);
    b->SetBounds(left, 366, 75, 23);
    b->SetParent(this);
    return b;
  };
  // Options and Back have the same place, and so do Next and Skip below. Code that shows one of a
  // pair has to think of the other.
  OptionsButton = button(L"OptionsButton", 10);
  BackButton = button(L"BackButton", 10);
  NextButton = button(L"NextButton", 325);
  NextButton->SetDefault(true);
  SkipButton = button(L"SkipButton", 325);
  SkipButton->SetVisible(false);
  CancelButton = button(L"CancelButton", 415);
  CancelButton->SetCancel(true);
  Image3 = new TTransparentImage(this);
  Image3->SetName(L"Image3");
  // Ends at 304 + 16 = 320, five units before the Next button. InitializeTexts keeps that distance
  // when the button moves.
  Image3->SetBounds(304, 369, 16, 16);
  Image3->SetParentColor(false);
  Image3->SetColor(clWhite);  // it lies on the skin's white body
  Image3->SetVisible(false);
  Image3->SetParent(this);
  NextButton->OnClick = [this](TObject*) { NextButtonClick(); };
  BackButton->OnClick = [this](TObject*) { BackButtonClick(); };
  // Cancel does not end the wizard by itself. The request passes through CloseQuery, which hands
  // the decision to the host.
  CancelButton->OnClick = [this](TObject*) { Close(); };
  OptionsButton->OnClick = [this](TObject*) { OptionsButtonClick(); };

  // Welcome and finished pages: the large image at the left, texts at the right.
  WizardBitmapImage = new TBitmapImage(this);
  WizardBitmapImage->SetName(L"WizardBitmapImage");
  // The image is 164 wide and the texts start at 176, so 12 units remain between them. The
  // finished page repeats these measures.
  WizardBitmapImage->SetBounds(0, 0, 164, 354);
  WizardBitmapImage->SetParent(WelcomePage);
  WelcomeLabel1 = NewLabel(WelcomePage, L"WelcomeLabel1", 176, 16, 316, 54);
  WelcomeLabel2 = NewLabel(WelcomePage, L"WelcomeLabel2", 176, 76, 316, 266);
  for (TControl* c : {static_cast<TControl*>(WelcomeLabel1), static_cast<TControl*>(WelcomeLabel2)})
    c->SetColor(clWindow);

  WizardBitmapImage2 = new TBitmapImage(this);
  WizardBitmapImage2->SetName(L"WizardBitmapImage2");
  WizardBitmapImage2->SetBounds(0, 0, 164, 354);
  WizardBitmapImage2->SetParent(FinishedPage);
  FinishedHeadingLabel = NewLabel(FinishedPage, L"FinishedHeadingLabel", 176, 16, 316, 54);
  FinishedLabel = NewLabel(FinishedPage, L"FinishedLabel", 176, 76, 316, 55);
  YesRadio = new TRadioButton(this);
  YesRadio->SetName(L"YesRadio");
  YesRadio->SetBounds(176, 156, 316, 17);
  YesRadio->SetParent(FinishedPage);
  YesRadio->SetVisible(false);
  // The first of the pair is the default, so a user who simply goes on has chosen it.
  YesRadio->SetChecked(true);
  NoRadio = new TRadioButton(this);
  NoRadio->SetName(L"NoRadio");
  NoRadio->SetBounds(176, 180, 316, 17);
  NoRadio->SetParent(FinishedPage);
  NoRadio->SetVisible(false);
  RunList = new TNewCheckListBox(this);
  RunList->SetName(L"RunList");
  // The list begins at the same height as the two radio buttons, 156. All three start hidden,
  // since they would overlap.
  RunList->SetBounds(176, 156, 316, 150);
  RunList->SetBorderSingle(false);
  RunList->SetWantTabs(true);
  RunList->SetParent(FinishedPage);
  RunList->SetVisible(false);
  // The casts give the braced list a single element type. Without them the differing control
  // classes could not be put into one loop.
  for (TControl* c : {static_cast<TControl*>(FinishedHeadingLabel), static_cast<TControl*>(FinishedLabel),
                      static_cast<TControl*>(YesRadio), static_cast<TControl*>(NoRadio), static_cast<TControl*>(RunList)})
    c->SetColor(clWindow);

  // Inner pages: a white title band with the small image, then the notebook.
  PageNameLabel = NewLabel(InnerPage, L"PageNameLabel", 24, 10, 404, 14, false);
  PageDescriptionLabel = NewLabel(InnerPage, L"PageDescriptionLabel", 40, 26, 388, 28);
  PageNameLabel->SetColor(clWindow);
  PageDescriptionLabel->SetColor(clWindow);
  WizardSmallBitmapImage = new TBitmapImage(this);
  WizardSmallBitmapImage->SetName(L"WizardSmallBitmapImage");
  // Ends at 440 + 55 = 495 across and 2 + 55 = 57 down, one unit above the line at 58 that closes
  // the title band.
  WizardSmallBitmapImage->SetBounds(440, 2, 55, 55);
  WizardSmallBitmapImage->SetParent(InnerPage);
  Bevel1 = new TBevel(this);
  Bevel1->SetName(L"Bevel1");
  Bevel1->SetShape(bsTopLine);
  Bevel1->SetBounds(0, 58, 500, 2);
  Bevel1->SetParent(InnerPage);
  InnerNotebook = new TNewNotebook(this);
  InnerNotebook->SetName(L"InnerNotebook");
  // The area every inner page has to work with: 420 wide and 276 high. It ends at 70 + 276 = 346,
  // inside the outer notebook's 354.
  InnerNotebook->SetBounds(40, 70, 420, 276);
  InnerNotebook->SetParent(InnerPage);
}

// Coordinates here are relative to the inner notebook's area of 420 by 276. They are a starting
// layout: InitializeTexts moves the controls once it knows how high the labels are in the chosen
// language.
void TWizardForm::CreateInnerPages() {
  LicensePage = NewInnerPage(L"LicensePage");
  BrandImage = new TBitmapImage(this);
  BrandImage->SetName(L"BrandImage");
  BrandImage->SetBounds(0, 0, 0, 0);
  // Hidden and without size, though LoadImages gives it the large wizard image.
  BrandImage->SetVisible(false);
  BrandImage->SetParent(LicensePage);
  LicenseMemo = new TRichEditViewer(this);
  LicenseMemo->SetName(L"LicenseMemo");
  LicenseMemo->SetBounds(0, 0, 420, 222);
  LicenseMemo->SetReadOnly(true);
  LicenseMemo->SetScrollBars(ssVertical);
  LicenseMemo->SetParent(LicensePage);
  // A read-only text still has to be reachable by the Tab key, or it could not be scrolled from
  // the keyboard.
  LicenseMemo->SetTabStop(true);
  LicenseAcceptedRadio = new TRadioButton(this);
  LicenseAcceptedRadio->SetName(L"LicenseAcceptedRadio");
  LicenseAcceptedRadio->SetBounds(0, 230, 420, 17);
  LicenseAcceptedRadio->SetParent(LicensePage);
  LicenseNotAcceptedRadio = new TRadioButton(this);
  LicenseNotAcceptedRadio->SetName(L"LicenseNotAcceptedRadio");
  LicenseNotAcceptedRadio->SetBounds(0, 252, 420, 17);
  LicenseNotAcceptedRadio->SetParent(LicensePage);
  // The license counts as refused until the user chooses otherwise. The click handlers are
  // attached after this line, so setting the start value does not run them.
  LicenseNotAcceptedRadio->SetChecked(true);
  LicenseAcceptedRadio->OnClick = [this](TObject*) { LicenseChoiceClick(); };
  LicenseNotAcceptedRadio->OnClick = [this](TObject*) { LicenseChoiceClick(); };
  CreateLicenseFaces();

  PasswordPage = NewInnerPage(L"PasswordPage");
  PasswordLabel = NewLabel(PasswordPage, L"PasswordLabel", 0, 0, 420, 28);
  PasswordEditLabel = NewLabel(PasswordPage, L"PasswordEditLabel", 0, 42, 420, 14);
  PasswordEdit = new TPasswordEdit(this);
  PasswordEdit->SetName(L"PasswordEdit");
  PasswordEdit->SetBounds(0, 60, 220, 21);
  PasswordEdit->SetParent(PasswordPage);
  // Lets the label's accelerator key move the focus to the edit box, as a label can't take the
  // focus itself.
  PasswordEditLabel->SetFocusControl(PasswordEdit);

  InfoBeforePage = NewInnerPage(L"InfoBeforePage");
  InfoBeforeClickLabel = NewLabel(InfoBeforePage, L"InfoBeforeClickLabel", 0, 0, 420, 14);
  InfoBeforeMemo = new TRichEditViewer(this);
  InfoBeforeMemo->SetName(L"InfoBeforeMemo");
  InfoBeforeMemo->SetBounds(0, 24, 420, 252);
  InfoBeforeMemo->SetReadOnly(true);
  InfoBeforeMemo->SetScrollBars(ssVertical);
  InfoBeforeMemo->SetParent(InfoBeforePage);

  UserInfoPage = NewInnerPage(L"UserInfoPage");
  UserInfoNameLabel = NewLabel(UserInfoPage, L"UserInfoNameLabel", 0, 0, 420, 14);
  UserInfoNameEdit = new TEdit(this);
  UserInfoNameEdit->SetName(L"UserInfoNameEdit");
  UserInfoNameEdit->SetBounds(0, 18, 420, 21);
  UserInfoNameEdit->SetMaxLength(255);
  UserInfoNameEdit->SetParent(UserInfoPage);
  UserInfoOrgLabel = NewLabel(UserInfoPage, L"UserInfoOrgLabel", 0, 52, 420, 14);
  UserInfoOrgEdit = new TEdit(this);
  UserInfoOrgEdit->SetName(L"UserInfoOrgEdit");
  UserInfoOrgEdit->SetBounds(0, 70, 420, 21);
  UserInfoOrgEdit->SetMaxLength(255);
  UserInfoOrgEdit->SetParent(UserInfoPage);
  UserInfoNameLabel->SetFocusControl(UserInfoNameEdit);
  UserInfoOrgLabel->SetFocusControl(UserInfoOrgEdit);

  SelectDirPage = NewInnerPage(L"SelectDirPage");
  SelectDirBitmapImage = new TBitmapImage(this);
  SelectDirBitmapImage->SetName(L"SelectDirBitmapImage");
  SelectDirBitmapImage->SetBounds(0, 0, 32, 32);
  // Hidden, yet its bounds still serve InitializeTexts as a lower limit for the position of the
  // browse label.
  SelectDirBitmapImage->SetVisible(false);
  SelectDirBitmapImage->SetParent(SelectDirPage);
  SelectDirLabel = NewLabel(SelectDirPage, L"SelectDirLabel", 0, 0, 420, 28);
  SelectDirBrowseLabel = NewLabel(SelectDirPage, L"SelectDirBrowseLabel", 0, 36, 420, 28);
  SelectDirBrowseLabel->SetVisible(false);
  DirEdit = new TEdit(this);
  DirEdit->SetName(L"DirEdit");
  DirEdit->SetBounds(0, 36, 330, 21);
  DirEdit->SetParent(SelectDirPage);
  DirBrowseButton = new TButton(this);
  DirBrowseButton->SetName(L"DirBrowseButton");
  // The button starts one unit above the edit box and ends one below it (35 to 58 against 36 to
  // 57), which centers the two on each other. Its right edge is at 340 + 80 = 420, the edge of the
  // page.
  DirBrowseButton->SetBounds(340, 35, 80, 23);
  DirBrowseButton->SetParent(SelectDirPage);
  DirBrowseButton->OnClick = [this](TObject*) { DirBrowseButtonClick(); };
  SelectDirLabel->SetFocusControl(DirEdit);
  TasksList = new TNewCheckListBox(this);
  TasksList->SetName(L"TasksList");
  TasksList->SetBounds(0, 68, 420, 180);
  // Two task lists lie on the same spot. This one starts hidden, and only the other has a handler
  // for its check boxes.
  TasksList->SetVisible(false);
  TasksList->SetParent(SelectDirPage);
  TasksListUTF = new TNewCheckListBox(this);
  TasksListUTF->SetName(L"TasksListUTF");
  TasksListUTF->SetBounds(0, 68, 420, 180);
  TasksListUTF->SetBorderSingle(false);
  // With no border and the button color, the visible list looks like part of the page rather than
  // a box on it.
  TasksListUTF->SetColor(clBtnFace);
  TasksListUTF->SetParent(SelectDirPage);
  TasksListUTF->OnClickCheck = [this](TObject*) { TasksListUTFClickCheck(); };
  DiskSpaceLabel = NewLabel(SelectDirPage, L"DiskSpaceLabel", 0, 258, 420, 14);

  SelectComponentsPage = NewInnerPage(L"SelectComponentsPage");
  SelectComponentsLabel = NewLabel(SelectComponentsPage, L"SelectComponentsLabel", 0, 0, 420, 28);
  TypesCombo = new TComboBox(this);
  TypesCombo->SetName(L"TypesCombo");
  // The user can pick a type from the list but can't type one in.
  TypesCombo->SetStyle(csDropDownList);
  TypesCombo->SetBounds(0, 36, 420, 21);
  TypesCombo->SetParent(SelectComponentsPage);
  TypesCombo->OnChange = [this](TObject*) { TypesComboChange(); };
  ComponentsList = new TNewCheckListBox(this);
  ComponentsList->SetName(L"ComponentsList");
  ComponentsList->SetBounds(0, 64, 420, 186);
  ComponentsList->SetOffset(2);
  ComponentsList->SetParent(SelectComponentsPage);
  ComponentsList->OnClickCheck = [this](TObject*) { ComponentsListClickCheck(); };
  ComponentsDiskSpaceLabel = NewLabel(SelectComponentsPage, L"ComponentsDiskSpaceLabel", 0, 258, 420, 14);

  SelectProgramGroupPage = NewInnerPage(L"SelectProgramGroupPage");
  SelectGroupBitmapImage = new TBitmapImage(this);
  SelectGroupBitmapImage->SetName(L"SelectGroupBitmapImage");
  SelectGroupBitmapImage->SetBounds(0, 0, 32, 32);
  SelectGroupBitmapImage->SetParent(SelectProgramGroupPage);
  // Starts at 44, which is the icon's width of 32 plus a gap of 12. InitializeTexts works the same
  // distance out again after scaling.
  SelectStartMenuFolderLabel = NewLabel(SelectProgramGroupPage, L"SelectStartMenuFolderLabel", 44, 0, 376, 28);
  SelectStartMenuFolderBrowseLabel =
      NewLabel(SelectProgramGroupPage, L"SelectStartMenuFolderBrowseLabel", 0, 44, 420, 28);
  GroupEdit = new TEdit(this);
  GroupEdit->SetName(L"GroupEdit");
  GroupEdit->SetBounds(0, 80, 330, 21);
  GroupEdit->SetParent(SelectProgramGroupPage);
  GroupBrowseButton = new TButton(this);
  GroupBrowseButton->SetName(L"GroupBrowseButton");
  GroupBrowseButton->SetBounds(340, 79, 80, 23);
  GroupBrowseButton->SetParent(SelectProgramGroupPage);
  GroupBrowseButton->OnClick = [this](TObject*) { GroupBrowseButtonClick(); };
  NoIconsCheck = new TCheckBox(this);
  NoIconsCheck->SetName(L"NoIconsCheck");
  NoIconsCheck->SetBounds(0, 254, 420, 17);
  NoIconsCheck->SetParent(SelectProgramGroupPage);
  NoIconsCheck->OnClick = [this](TObject*) { NoIconsCheckClick(); };
  SelectStartMenuFolderBrowseLabel->SetFocusControl(GroupEdit);

  // This page holds just its label; the check boxes for the tasks are on the directory page.
  SelectTasksPage = NewInnerPage(L"SelectTasksPage");
  SelectTasksLabel = NewLabel(SelectTasksPage, L"SelectTasksLabel", 0, 0, 420, 28);

  ReadyPage = NewInnerPage(L"ReadyPage");
  ReadyLabel = NewLabel(ReadyPage, L"ReadyLabel", 0, 0, 420, 28);
  ReadyMemo = new TMemo(this);
  ReadyMemo->SetName(L"ReadyMemo");
  ReadyMemo->SetBounds(0, 36, 420, 240);
  ReadyMemo->SetReadOnly(true);
  // Lines are not wrapped, so that a long path stays on one line. That is why a horizontal scroll
  // bar is needed too.
  ReadyMemo->SetScrollBars(ssBoth);
  ReadyMemo->SetWordWrap(false);
  ReadyMemo->SetColor(clBtnFace);
  ReadyMemo->SetParent(ReadyPage);
  ReadyMemo->SetTabStop(true);

  PreparingPage = NewInnerPage(L"PreparingPage");
  PreparingErrorBitmapImage = new TBitmapImage(this);
  PreparingErrorBitmapImage->SetName(L"PreparingErrorBitmapImage");
  PreparingErrorBitmapImage->SetBounds(0, 0, 48, 48);
  PreparingErrorBitmapImage->SetVisible(false);
  PreparingErrorBitmapImage->SetParent(PreparingPage);
  PreparingLabel = NewLabel(PreparingPage, L"PreparingLabel", 60, 0, 360, 200);
  PreparingLabel->SetVisible(false);

  InstallingPage = NewInnerPage(L"InstallingPage");
  InstallingLabel = NewLabel(InstallingPage, L"InstallingLabel", 0, 0, 420, 28);
  StatusLabel = NewLabel(InstallingPage, L"StatusLabel", 0, 40, 420, 14, false);
  FilenameLabel = NewLabel(InstallingPage, L"FilenameLabel", 0, 56, 420, 14, false);
  ProgressGauge = new TNewProgressBar(this);
  ProgressGauge->SetName(L"ProgressGauge");
  ProgressGauge->SetBounds(0, 76, 420, 21);
  ProgressGauge->SetParent(InstallingPage);
  GoogleLbl1 = NewLabel(InstallingPage, L"GoogleLbl1", 0, 120, 420, 14, false);
  GoogleLbl2 = NewLabel(InstallingPage, L"GoogleLbl2", 0, 136, 420, 14, false);
  GoogleNewStaticText = NewLabel(InstallingPage, L"GoogleNewStaticText", 0, 152, 420, 14, false);
  for (TControl* c : {static_cast<TControl*>(GoogleLbl1), static_cast<TControl*>(GoogleLbl2),
                      static_cast<TControl*>(GoogleNewStaticText)})
    c->SetVisible(false);
  // Whatever disabled the Cancel button during the installation, leaving the page makes it usable
  // again for the pages that follow.
  InstallingPage->OnExit = [this](TObject*) { CancelButton->SetEnabled(true); };

  InfoAfterPage = NewInnerPage(L"InfoAfterPage");
  InfoAfterClickLabel = NewLabel(InfoAfterPage, L"InfoAfterClickLabel", 0, 0, 420, 14);
  InfoAfterMemo = new TRichEditViewer(this);
  InfoAfterMemo->SetName(L"InfoAfterMemo");
  InfoAfterMemo->SetBounds(0, 24, 420, 252);
  InfoAfterMemo->SetReadOnly(true);
  InfoAfterMemo->SetScrollBars(ssVertical);
  InfoAfterMemo->SetParent(InfoAfterPage);

  CustomInfoPage = NewInnerPage(L"CustomInfoPage");
  CreateOfferFace();
}

// Runs before the layout is scaled, so the sizes compared here are design units against bitmap
// pixels. The welcome and finished pages show the same large picture.
void TWizardForm::LoadImages() {
  const TSetupHeader& h = SetupData.Header;
  const bool stretch = HeaderOption(TSetupHeaderOption::WizardImageStretch);
  const TColor back = static_cast<TColor>(h.WizardImageBackColor);
  for (TBitmapImage* image : {WizardBitmapImage, WizardBitmapImage2}) {
    image->SetBackColor(back);
    image->SetCenter(true);
    image->SetStretch(stretch);
    image->SetBitmap(WizardImageBitmap(SetupData.WizardImages[0], true));
  }
  HBITMAP small = WizardImageBitmap(SetupData.WizardImages[1], false);
  BITMAP bm{};
  // If there is no bitmap or it can't be measured, the control keeps its designed place.
  if (small && GetObjectW(small, sizeof bm, &bm)) {
    const int w = WizardSmallBitmapImage->Width(), hgt = WizardSmallBitmapImage->Height();
    // Each side shrinks only if the bitmap is smaller there. A 48 by 48 bitmap in the 55 by 55
    // place moves by (55 - 48) / 2 = 3, so it lies at 443, 5 with a size of 48 by 48.
    if (bm.bmWidth < w || bm.bmHeight < hgt) {
      const int nw = std::min<int>(w, bm.bmWidth), nh = std::min<int>(hgt, bm.bmHeight);
      WizardSmallBitmapImage->SetBounds(WizardSmallBitmapImage->Left() + (w - nw) / 2,
                                        WizardSmallBitmapImage->Top() + (hgt - nh) / 2, nw, nh);
    }
  }
  WizardSmallBitmapImage->SetBackColor(clWindow);
  WizardSmallBitmapImage->SetCenter(true);
  WizardSmallBitmapImage->SetStretch(stretch);
  WizardSmallBitmapImage->SetBitmap(small);
  BrandImage->SetBitmap(WizardImageBitmap(SetupData.WizardImages[0], true));
  LoadSkinImages();
  if (PreparingErrorBitmapImage->LoadFromResource(L"STOPIMAGE")) {
    // The picture's pure blue stands for its background. Replacing it by the button color lets the
    // sign blend into the page.
    PreparingErrorBitmapImage->SetReplaceColor(RGB(0, 0, 255));
    PreparingErrorBitmapImage->SetReplaceWithColor(clBtnFace);
  }
}

void TWizardForm::LoadShellIcons() {
  // The shell's icons for a folder and for the programs folder; none is fine.
  // Asking the shell takes a while under some systems, so it waits until the
  // options or group page first shows instead of delaying the first page.
  if (shellIconsLoaded_) return;
  // Set before the work starts, so the shell is asked once even if it returns no icon.
  shellIconsLoaded_ = true;
  SelectDirBitmapImage->SetBitmap(ShellIconBitmap("c:\\directory", true));
  // The programs folder of all users comes first, then the user's own. If neither is known, the
  // ordinary folder icon is used for the group page as well.
  std::string programs = GetShellFolder(true, sfPrograms, false);
  if (programs.empty()) programs = GetShellFolder(false, sfPrograms, false);
  SelectGroupBitmapImage->SetBitmap(ShellIconBitmap(programs.empty() ? "c:\\directory" : programs, programs.empty()));
}

// With another main window on view, the wizard is a dialog centered over it. On its own it acts as
// the application's window and gets a minimize button.
void TWizardForm::ApplyPlacement() {
  if (HeaderOption(TSetupHeaderOption::WindowVisible) && TApplication::Instance().MainForm() &&
      TApplication::Instance().MainForm() != this) {
    CenterInsideControl(TApplication::Instance().MainForm(), true);
  } else {
    // A new border style changes how much of the window the frame takes. The client size is saved
    // and restored so the scaled layout still fits, and centering waits until the outer size is
    // final.
    const int cw = ClientWidth(), ch = ClientHeight();
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetClientSize(cw, ch);
    Center();
  }
}

// Returns how much the label grew, negative if it shrank, so the caller can move what lies below.
// A label that goes from 28 to 42 gives 14. Caption, font and width must be set before the call. A
// second call with the same text gives 0.
int TWizardForm::AdjustLabelHeight(TNewStaticText* label) {
  const int before = label->Height();
  label->SetHeight(label->MeasureCaption().cy);
  return label->Height() - before;
}

// Moves the top edge and keeps the bottom where it was. A control at 36 with a height of 240,
// changed by 14, lies at 50 with a height of 226 and still ends at 276. A negative amount extends
// it upwards.
void TWizardForm::IncTopDecHeight(TControl* control, int amount) {
  control->SetBounds(control->Left(), control->Top() + amount, control->Width(), control->Height() - amount);
}

void TWizardForm::RegisterBuiltInPage(int id, TNewNotebookPage* outer, const std::wstring& description,
                                      const std::wstring& caption, TNewNotebookPage* inner) {
  // An id that is already registered gets just its new texts; its place in the list and its
  // notebook pages stay. This is what allows InitializeTexts to run again without doubling the
  // pages.
  for (TWizardPage* p : pages_) {
    if (p->ID() == id) {
      p->SetCaption(caption);
      p->SetDescription(description);
      return;
    }
  }
  auto* page = new TWizardPage(this, id);
  page->OuterNotebookPage = outer;
  page->InnerNotebookPage = inner;
  page->SetCaption(caption);
  page->SetDescription(description);
  // Pages are kept in the order of their first registration, so the order of the calls in
  // InitializeTexts is the order of this list.
  pages_.push_back(page);
}

// Sets all texts and then fits the layout to them. Controls are shifted by the change in a label's
// height, not to fixed places, so running it again for other texts starts from the present layout.
// Within each section a label's caption has to be set before its height is adjusted.
void TWizardForm::InitializeTexts() {
  // Marks the whole run for code called from here; the last line takes it back.
  inInitializeTexts_ = true;
  const TSetupHeader& h = SetupData.Header;
  // 1. The vendor links take these two.
  {
    const std::string version = WizardScript::GetDetailedVersion();
    const std::string language = WizardScript::ReturnInstallerLanguage();
    vxUrls::SetVersionAndLanguage(Utf8ToWide(version), Utf8ToWide(language));
  }

  // 2. Welcome font and window caption.
  {
    TFont f = WelcomeLabel1->Font();
    const std::wstring face = Utf8ToWide(ActiveLanguageEntry.WelcomeFontName);
    // A font that is not installed is passed over, and the label keeps its present face. The size
    // and the bold style are applied all the same.
    if (!face.empty() && FontExists(face)) f.SetName(face);
    f.SetSize(ActiveLanguageEntry.WelcomeFontSize > 0 ? ActiveLanguageEntry.WelcomeFontSize : 12);
    f.SetStyle(f.Style() | fsBold);
    WelcomeLabel1->SetParentFont(false);
    WelcomeLabel1->SetFont(&f);
  }
  SetCaption(HeaderOption(TSetupHeaderOption::WindowVisible)
                 ? Msg(msgSetupAppTitle)
                 : Utf8ToWide(FmtSetupMessage1(msgSetupWindowTitle, ExpandedAppName)));

  // 3. Buttons.
  std::vector<std::wstring> captions{Msg(msgButtonBack), Msg(msgButtonCancel), Msg(msgButtonFinish),
                                     Msg(msgButtonInstall), Msg(msgButtonNext)};
  if (h.LicenseCheckBox) captions.push_back(Msg(msgAgreeButton));
  // One width that fits the longest of these captions. The Next button can then change to Install
  // or Finish without being resized.
  const int w = CalculateButtonWidth(captions);
  const int top = BackButton->Top(), bh = BackButton->Height();
  // The buttons are laid out from right to left. In a client area 500 wide, unscaled and with w =
  // 75, Cancel lies at 500 - 10 - 75 - 15 = 400, Next at 400 - 10 - 75 = 315 and Image3 at 315 - 5
  // - 16 = 294.
  CancelButton->SetBounds(ClientWidth() - ScaleX(10) - w - 15, top, w, bh);
  NextButton->SetBounds(CancelButton->Left() - ScaleX(10) - w, top, w, bh);
  BackButton->SetBounds(OptionsButton->Left(), top, w, bh);
  Image3->SetLeft(NextButton->Left() - 5 - Image3->Width());
  SkipButton->SetBounds(NextButton->Left(), NextButton->Top(), NextButton->Width(), NextButton->Height());
  NextButton->SetCaption(Msg(msgButtonNext));
  CancelButton->SetCaption(Msg(msgButtonCancel));
  BackButton->SetCaption(Msg(msgButtonBack));

  // 4. Welcome page.
  RegisterBuiltInPage(wpWelcome, WelcomePage, L"", L"", nullptr);
  // The line break at the end makes the measured height one line larger, which leaves space before
  // the text below.
  WelcomeLabel1->SetCaption(ExpandedMessage(msgWelcomeHeading) + L"\r\n");
  const int grow1 = AdjustLabelHeight(WelcomeLabel1);
  IncTopDecHeight(WelcomeLabel2, grow1);
  WelcomeLabel2->SetCaption(ExpandedMessage(msgWelcomeText) + L"\r\n\r\n" + ExpandedMessage(msgClickNext));

  // 6. License page.
  InitializeLicenseTexts();  // also step 5, the language lists
  LicenseAcceptedRadio->SetCaption(ExpandedMessage(msgLicenseAccepted));
  LicenseNotAcceptedRadio->SetCaption(ExpandedMessage(msgLicenseNotAccepted));
  {
    const std::wstring cap = Utf8ToWide(VendorText("OptionsButtonCaption", "Options"));
    OptionsButton->SetCaption(cap);
    // Never narrower than the other buttons, but wider if its own caption needs it.
    OptionsButton->SetWidth(std::max(w, CalculateButtonWidth({cap})));
  }

  // 7. Password page.
  RegisterBuiltInPage(wpPassword, InnerPage, ExpandedMessage(msgPasswordLabel), ExpandedMessage(msgWizardPassword),
                      PasswordPage);
  PasswordLabel->SetCaption(ExpandedMessage(msgPasswordLabelHint));
  int grow = AdjustLabelHeight(PasswordLabel);
  // Two labels can grow here. The first one moves both controls below it, and the second then
  // moves the edit box once more.
  PasswordEditLabel->SetTop(PasswordEditLabel->Top() + grow);
  PasswordEdit->SetTop(PasswordEdit->Top() + grow);
  PasswordEditLabel->SetCaption(ExpandedMessage(msgPasswordEditLabel));
  grow = AdjustLabelHeight(PasswordEditLabel);
  PasswordEdit->SetTop(PasswordEdit->Top() + grow);

  // 8. Information before.
  RegisterBuiltInPage(wpInfoBefore, InnerPage, ExpandedMessage(msgInfoBeforeLabel),
                      ExpandedMessage(msgWizardInfoBefore), InfoBeforePage);
  InfoBeforeClickLabel->SetCaption(ExpandedMessage(msgInfoBeforeClickLabel));
  IncTopDecHeight(InfoBeforeMemo, AdjustLabelHeight(InfoBeforeClickLabel));

  // 9. User information.
  RegisterBuiltInPage(wpUserInfo, InnerPage, ExpandedMessage(msgUserInfoDesc), ExpandedMessage(msgWizardUserInfo),
                      UserInfoPage);
  UserInfoNameLabel->SetCaption(ExpandedMessage(msgUserInfoName));
  grow = AdjustLabelHeight(UserInfoNameLabel);
  for (TControl* c : {static_cast<TControl*>(UserInfoNameEdit), static_cast<TControl*>(UserInfoOrgLabel),
                      static_cast<TControl*>(UserInfoOrgEdit)})
    c->SetTop(c->Top() + grow);
  UserInfoOrgLabel->SetCaption(ExpandedMessage(msgUserInfoOrg));
  // The organization box moves twice: with the name label in the loop above and with its own label
  // here.
  UserInfoOrgEdit->SetTop(UserInfoOrgEdit->Top() + AdjustLabelHeight(UserInfoOrgLabel));

  // 10. Options page: directory, tasks, disk space.
  RegisterBuiltInPage(wpSelectDir, InnerPage, ExpandedMessage(msgSelectDirDesc), ExpandedMessage(msgWizardOptions),
                      SelectDirPage);
  SelectDirLabel->SetCaption(ExpandedMessage(msgSelectDirLabel));
  grow = AdjustLabelHeight(SelectDirLabel);
  DirEdit->SetTop(DirEdit->Top() + grow);
  DirBrowseButton->SetTop(DirBrowseButton->Top() + grow);
  // The lists lose at the top what the label gained and end where they did, so the disk space
  // label below them need not move.
  IncTopDecHeight(TasksList, grow);
  IncTopDecHeight(TasksListUTF, grow);
  SelectDirBrowseLabel->SetCaption(ExpandedMessage(msgSelectDirBrowseLabel));
  // Takes the lower of two limits, below the icon or below the text. Unscaled, with a label 28
  // high, these are 32 + 12 = 44 and 28 + 13 - 1 = 40, so the result is 44.
  SelectDirBrowseLabel->SetTop(std::max(SelectDirBitmapImage->Top() + SelectDirBitmapImage->Height() + ScaleY(12),
                                        SelectDirLabel->Top() + SelectDirLabel->Height() + ScaleY(13) - 1));
  {
    const std::wstring cap = Msg(msgButtonWizardBrowse);
    // The button keeps its right edge and grows to the left, and the edit box gives way. With the
    // edge at 420 and a caption that needs 90, the button starts at 330 and the edit box is 320
    // wide.
    const int right = DirBrowseButton->Left() + DirBrowseButton->Width();
    const int bw = CalculateButtonWidth({cap});
    DirBrowseButton->SetCaption(cap);
    DirBrowseButton->SetBounds(right - bw, DirBrowseButton->Top(), bw, DirBrowseButton->Height());
    DirEdit->SetWidth(DirBrowseButton->Left() - ScaleX(10) - DirEdit->Left());
  }
  DiskSpaceLabel->SetCaption(ExpandedMessage(msgDiskSpaceLabel));

  // 11. Components page.
  RegisterBuiltInPage(wpSelectComponents, InnerPage, ExpandedMessage(msgSelectComponentsDesc),
                      ExpandedMessage(msgWizardSelectComponents), SelectComponentsPage);
  SelectComponentsLabel->SetCaption(ExpandedMessage(msgSelectComponentsLabel));
  grow = AdjustLabelHeight(SelectComponentsLabel);
  TypesCombo->SetTop(TypesCombo->Top() + grow);
  IncTopDecHeight(ComponentsList, grow);
  ComponentsDiskSpaceLabel->SetCaption(ExpandedMessage(msgComponentsDiskSpaceLabel, componentsSpace_));
  // If the custom type is the sole type, there is nothing to choose, so the box is hidden and the
  // list takes its room. Unscaled, the list moves up by 64 - 36 = 28 and grows by as much. Testing
  // Visible() keeps a second run from doing this again.
  if (HasCustomType && SetupData.TypeEntries.size() == 1 && TypesCombo->Visible()) {
    TypesCombo->SetVisible(false);
    IncTopDecHeight(ComponentsList, -(ComponentsList->Top() - TypesCombo->Top()));
  }

  // 12. Program group page.
  RegisterBuiltInPage(wpSelectProgramGroup, InnerPage, ExpandedMessage(msgSelectGroupDesc),
                      ExpandedMessage(msgWizardSelectProgramGroup), SelectProgramGroupPage);
  SelectStartMenuFolderLabel->SetCaption(ExpandedMessage(msgSelectGroupLabel));
  AdjustLabelHeight(SelectStartMenuFolderLabel);
  SelectStartMenuFolderLabel->SetLeft(SelectGroupBitmapImage->Left() + SelectGroupBitmapImage->Width() + ScaleX(12));
  // A text lower than the icon is centered beside it: a height of 14 against 32 gives an offset of
  // (32 - 14) / 2 = 9. A higher text stays at the top.
  if (SelectStartMenuFolderLabel->Height() < SelectGroupBitmapImage->Height())
    SelectStartMenuFolderLabel->SetTop(SelectGroupBitmapImage->Top() +
                                       (SelectGroupBitmapImage->Height() - SelectStartMenuFolderLabel->Height()) / 2);
  SelectStartMenuFolderBrowseLabel->SetCaption(ExpandedMessage(msgSelectGroupBrowseLabel));
  {
    const int newTop = std::max(SelectGroupBitmapImage->Top() + SelectGroupBitmapImage->Height() + ScaleY(12),
                                SelectStartMenuFolderLabel->Top() + SelectStartMenuFolderLabel->Height() + ScaleY(13) - 1);
    SelectStartMenuFolderBrowseLabel->SetTop(newTop);
    AdjustLabelHeight(SelectStartMenuFolderBrowseLabel);
    // Unscaled, with the label at 44 and 28 high, this gives 44 + 28 + 8 = 80, the designed place
    // of the edit box.
    const int editTop = SelectStartMenuFolderBrowseLabel->Top() + SelectStartMenuFolderBrowseLabel->Height() + ScaleY(8);
    GroupEdit->SetTop(editTop);
    GroupBrowseButton->SetTop(editTop - 1);
    const std::wstring cap = Msg(msgButtonWizardBrowse);
    const int right = GroupBrowseButton->Left() + GroupBrowseButton->Width();
    const int bw = CalculateButtonWidth({cap});
    GroupBrowseButton->SetCaption(cap);
    GroupBrowseButton->SetBounds(right - bw, GroupBrowseButton->Top(), bw, GroupBrowseButton->Height());
    GroupEdit->SetWidth(GroupBrowseButton->Left() - ScaleX(10) - GroupEdit->Left());
  }
  NoIconsCheck->SetCaption(ExpandedMessage(HasIconsWithTasks ? msgNoProgramGroupCheck : msgNoIconsCheck));

  // 13. Tasks page (the lists themselves sit on the options page).
  RegisterBuiltInPage(wpSelectTasks, InnerPage, ExpandedMessage(msgSelectTasksDesc),
                      ExpandedMessage(msgWizardSelectTasks), SelectTasksPage);
  SelectTasksLabel->SetCaption(ExpandedMessage(msgSelectTasksLabel));
  AdjustLabelHeight(SelectTasksLabel);
  // The constructor calls this method before the task list is built, so there is nothing to
  // refresh then. UpdateTaskList fills the list later.
  if (tasksBuilt_) RefreshTaskTexts();

  // 14. Ready, preparing, installing, information after.
  RegisterBuiltInPage(wpReady, InnerPage, ExpandedMessage(msgReadyLabel), ExpandedMessage(msgWizardReady), ReadyPage);
  RegisterBuiltInPage(wpPreparing, InnerPage, ExpandedMessage(msgPreparingDesc), ExpandedMessage(msgWizardPreparing),
                      PreparingPage);
  RegisterBuiltInPage(wpInstalling, InnerPage, ExpandedMessage(msgInstallingLabel),
                      ExpandedMessage(msgWizardInstalling), InstallingPage);
  InstallingLabel->SetCaption(ExpandedMessage(msgInstallingLabel));
  AdjustLabelHeight(InstallingLabel);
  RegisterBuiltInPage(wpInfoAfter, InnerPage, ExpandedMessage(msgInfoAfterLabel), ExpandedMessage(msgWizardInfoAfter),
                      InfoAfterPage);
  InfoAfterClickLabel->SetCaption(ExpandedMessage(msgInfoAfterClickLabel));
  IncTopDecHeight(InfoAfterMemo, AdjustLabelHeight(InfoAfterClickLabel));

  // 15. Finished page.
  RegisterBuiltInPage(wpFinished, FinishedPage, L"", L"", nullptr);
  {
    // Copies the heading font prepared in step 2, so the two big headings match. Step 2 therefore
    // has to come first.
    TFont f = WelcomeLabel1->Font();
    FinishedHeadingLabel->SetParentFont(false);
    FinishedHeadingLabel->SetFont(&f);
  }
  FinishedHeadingLabel->SetCaption(ExpandedMessage(msgFinishedHeading) + L"\r\n");
  {
    // These controls only move down and keep their height, unlike the lists above that shrink.
    const int g = AdjustLabelHeight(FinishedHeadingLabel);
    for (TControl* c : {static_cast<TControl*>(FinishedLabel), static_cast<TControl*>(YesRadio),
                        static_cast<TControl*>(NoRadio), static_cast<TControl*>(RunList)})
      c->SetTop(c->Top() + g);
  }
  YesRadio->SetCaption(ExpandedMessage(msgYesRadio));
  NoRadio->SetCaption(ExpandedMessage(msgNoRadio));
  // The blanks at both ends keep the bevel line from touching the text.
  BeveledLabel->SetCaption(L" " + ExpandedMessage(msgBeveledLabel) + L" ");

  // 16. The texts of the viewers. The windows are made here (rich text goes
  // into a rich edit window), except in runs that make them on request.
  if (!WindowsOnRequest()) Handle();
  // Each viewer is switched to rich edit before it gets its text, because the text may be RTF.
  LicenseMemo->SetUseRichEdit(true);
  LicenseMemo->SetRTFText(ActiveLicenseText, false);
  InfoBeforeMemo->SetUseRichEdit(true);
  InfoBeforeMemo->SetRTFText(ActiveInfoBeforeText, false);
  InfoAfterMemo->SetUseRichEdit(true);
  InfoAfterMemo->SetRTFText(ActiveInfoAfterText, false);

  // 17. The window menu's About item (once).
  AppendSystemMenu();

  // 18. The offer page, after the finished page.
  RegisterBuiltInPage(wpCustomInfo, InnerPage, L"",
                      Utf8ToWide(VendorText("GT_PageCaption", "Free! Google Toolbar for Internet Explorer!")),
                      CustomInfoPage);
  inInitializeTexts_ = false;
}

void TWizardForm::AppendSystemMenu() {
  HWND wnd = HandleIfAllocated();
  if (!wnd) return;  // the window's creation appends it
  // FALSE asks for the window's own copy of the menu, which may be changed without affecting other
  // windows.
  HMENU menu = GetSystemMenu(wnd, FALSE);
  if (!menu) return;
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i)
    if (GetMenuItemID(menu, i) == kAboutCommand) {
      // An item that is already there just gets its text in the present language. Neither it nor
      // the separator is added a second time.
      ModifyMenuW(menu, kAboutCommand, MF_BYCOMMAND | MF_STRING, kAboutCommand, Msg(msgAboutSetupMenuItem).c_str());
      return;
    }
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kAboutCommand, Msg(msgAboutSetupMenuItem).c_str());
}

LRESULT TWizardForm::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Compared without a mask, since the id 0x270F uses the low four bits that are cut off for the
  // system's commands below.
  if (msg == WM_SYSCOMMAND && wp == kAboutCommand) {
    host_.ShowAbout();
    return 0;
  }
  // Minimizing the wizard minimizes the whole application; the run sequence
  // hides the wizard until the application is restored.
  if (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_MINIMIZE) {
    // The message ends here, so the default handling does not minimize the wizard's window alone.
    // The mask in the test is needed because the system uses the low four bits itself: 0xF022
    // still counts as SC_MINIMIZE, 0xF020.
    TApplication::Instance().Minimize();
    return 0;
  }
  return TSetupForm::WndProc(msg, wp, lp);
}

bool TWizardForm::CloseQuery() {
  // The wizard never closes itself: the run sequence decides.
  host_.CloseQuery();
  // The answer is no in every case, so the window stays open until the host ends the run.
  // Returning true here would let the window close without the host's decision.
  return false;
}

}  // namespace orvo
