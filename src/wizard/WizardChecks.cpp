// What leaving a page checks (directory and group names, disk space, the
// existing and missing directory questions, password, user information, the
// components warning), the browse buttons and the no-icons box, the ready
// memo, the finished page's run list and the preparing page's check.
#include <algorithm>

#include "base/Crc32.h"
#include "base/PathFunc.h"
#include "base/StrFormat.h"
#include "base/ShouldProcessEntry.h"
#include "base/StringFunc.h"
#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "formats/PasswordHash.h"
#include "formats/SetupMessages.h"
#include "install/DiskSpace.h"
#include "setup/ExpandConst.h"
#include "setup/MsgBox.h"
#include "setup/SetupEntryConditions.h"
#include "setup/SetupSession.h"
#include "setup/ShellFolders.h"
#include "win/Application.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/RegistryFunc.h"
#include "wizard/SelectFolderForm.h"
#include "wizard/WizardForm.h"
#include "wizard/WizardNameRules.h"
#include "wizard/WizardScriptEvents.h"
#include "wizard/WizardText.h"

namespace orvo {

namespace {

// Shorthand for the option set in the setup header. The checks below ask it afresh on each call,
// so nothing here caches an option.
bool HeaderOption(TSetupHeaderOption o) { return SetupData.Header.Options.Has(o); }
// True for both quiet modes, since it tests for anything other than Normal. The directory and
// components pages use it to skip their questions.
bool Silent() { return InstallMode != TSetupInstallMode::Normal; }
const TLeadByteSet& Lead() { return SetupData.Header.LeadBytes; }

// An empty arg means the message takes no argument, so its text is shown as stored. With an
// argument the text goes through FmtSetupMessage1 first.
void ErrorBox(int id, const std::string& arg = {}) {
  const std::string text = arg.empty() ? SetupMessages[id] : FmtSetupMessage1(id, arg);
  LoggedMsgBox(text, "", mbError, MB_OK, true, IDOK);
}

void ErrorBox(const TNameProblem& p) { ErrorBox(p.Message, p.Arg); }

// The preselected button and the answer handed to LoggedMsgBox both follow defaultNo, so the two
// must change together. With defaultNo true they are the second button and IDNO, and the result is
// then false unless Yes is chosen.
bool AskYesNo(const std::string& text, int captionId, bool defaultNo) {
  const UINT flags = MB_YESNO | (defaultNo ? MB_DEFBUTTON2 : 0);
  return LoggedMsgBox(text, SetupMessages[captionId], mbConfirmation, flags, true, defaultNo ? IDNO : IDYES) == IDYES;
}

// The trailing backslash has to go first, because the file name of a path that ends in one is
// empty. "C:\Apps\Orvo\" becomes "C:\Apps\Orvo" and gives "Orvo". The lead bytes keep a
// double-byte character's second byte from being taken for a backslash.
std::string LastComponent(const std::wstring& path) {
  const std::string s = WideToAnsi(path);
  return ExtractFileName(RemoveBackslash(s, Lead()), Lead());
}

// The folder dialog with the wizard's texts and name checks.
bool DefaultBrowse(TWizardForm& wizard, bool startMenu, bool appendName, std::wstring& path,
                   const std::wstring& newFolderName) {
  // The dialog knows none of the wizard's rules. It gets them as callbacks in ctx, which lives on
  // this stack frame along with the menu paths below.
  TSelectFolderContext ctx;
  ctx.Message = [](int id) { return TWizardForm::Msg(id); };
  // Builds one checker for directories and one for group names. The returned function shows the
  // error box itself and gives true when the name is acceptable, so the dialog needs no message of
  // its own.
  auto check = [](bool group) {
    return [group](const std::wstring& name) {
      const TNameProblem p = CheckNewFolderName(WideToAnsi(name), group);
      if (p) ErrorBox(p);
      return !p;
    };
  };
  ctx.CheckDirName = check(false);
  ctx.CheckGroupName = check(true);
  // The name rules work on ANSI text, while the dialog passes wide strings. Both normalizers
  // therefore convert on the way in and on the way out.
  ctx.NormalizeDir = [](const std::wstring& s) { return AnsiToWide(NormalizeDirName(WideToAnsi(s), Lead())); };
  ctx.NormalizeGroup = [](const std::wstring& s) { return AnsiToWide(NormalizeGroupName(WideToAnsi(s), Lead())); };
  ctx.CenterOver = &wizard;
  TStartMenuPaths menu;
  // The four menu folders are looked up just for a group. For a directory the dialog gets a null
  // pointer instead, which is how it tells the two uses apart.
  if (startMenu) {
    menu.UserPrograms = AnsiToWide(GetShellFolder(false, sfPrograms, false));
    menu.CommonPrograms = AnsiToWide(GetShellFolder(true, sfPrograms, false));
    menu.UserStartup = AnsiToWide(GetShellFolder(false, sfStartup, false));
    menu.CommonStartup = AnsiToWide(GetShellFolder(true, sfStartup, false));
  }
  return ShowSelectFolderDialog(ctx, startMenu ? &menu : nullptr, appendName, path, newFolderName);
}

}  // namespace

// The browse buttons call through this pointer, so assigning it replaces the dialog for both of
// them. BrowseForDirectory calls DefaultBrowse directly and is not affected.
TWizardForm::TBrowseFn TWizardForm::BrowseFunction = DefaultBrowse;

// ---- previous data

void TWizardForm::ReadPreviousData() {
  // Starting from an empty record matters because each early return below leaves prev_ as it is
  // here. The constructor then falls back to the defaults for every value.
  prev_ = TPreviousData();
  const std::string id = ExpandConst(SetupData.Header.AppId);
  if (id.empty()) return;
  std::string name = id;
  // An id of 58 or more characters is cut to its first 48, followed by "~" and eight hex digits of
  // the CRC of the whole id. That makes 48 + 1 + 8 = 57 characters. The CRC keeps two long ids
  // with the same beginning apart. An id of 57 characters is used whole.
  if (id.size() >= 58) name = Format("%.48s~%.8x", id.c_str(), Crc32Of(id.data(), id.size()));
  const std::string subkey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name + "_ov1";
  // An administrator's installation writes its key machine-wide: look there
  // first, so a user's stale key does not hide it.
  const HKEY order[2] = {IsAdmin ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                         IsAdmin ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE};
  TRegKey key;
  // The first root that has the key wins and the search stops there. Values from the two roots are
  // never mixed.
  for (HKEY root : order) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_QUERY_VALUE, &opened) == ERROR_SUCCESS) {
      key.Reset(opened);
      break;
    }
  }
  if (!key.Get()) return;
  // Taken as stored: these values are never constant-expanded.
  auto read = [&](const char* value) {
    // The result of the query is ignored: a value that can't be read leaves s empty, and the
    // constructor treats an empty string as nothing stored.
    std::string s;
    RegQueryStringValue(key.Get(), value, s);
    return s;
  };
  // The present flag tells a missing value from one stored as an empty list, which the returned
  // list alone can't show.
  auto list = [&](const char* value, bool* present = nullptr) {
    std::string s;
    const bool got = RegQueryStringValue(key.Get(), value, s);
    if (present) *present = got;
    return SplitCommaText(s);
  };
  // Each group of values is read only when its option is set. Otherwise the fields keep the empty
  // state given at the top.
  if (HeaderOption(TSetupHeaderOption::UsePreviousAppDir)) prev_.AppDir = read("Orvo Setup: App Path");
  if (HeaderOption(TSetupHeaderOption::UsePreviousGroup)) {
    prev_.Group = read("Orvo Setup: Icon Group");
    // The mere existence of the value means the box was ticked; its content is not looked at.
    prev_.NoIcons = RegValueExists(key.Get(), "Orvo Setup: No Icons");
  }
  if (HeaderOption(TSetupHeaderOption::UsePreviousSetupType)) {
    prev_.SetupType = read("Orvo Setup: Setup Type");
    // ComponentsRead records that a list was stored at all. CheckComponentsPage asks no uninstall
    // question without it.
    prev_.SelectedComponents = list("Orvo Setup: Selected Components", &prev_.ComponentsRead);
    prev_.DeselectedComponents = list("Orvo Setup: Deselected Components");
  }
  if (HeaderOption(TSetupHeaderOption::UsePreviousTasks)) {
    prev_.SelectedTasks = list("Orvo Setup: Selected Tasks");
    prev_.DeselectedTasks = list("Orvo Setup: Deselected Tasks");
  }
  if (HeaderOption(TSetupHeaderOption::UsePreviousUserInfo)) {
    prev_.UserName = read("Orvo Setup: User Info: Name");
    prev_.UserOrg = read("Orvo Setup: User Info: Organization");
  }
}

// ---- the checks of Next

bool TWizardForm::CheckPage(int id) {
  // Returning false keeps the wizard on the page. A page without a case here can be left without a
  // check.
  switch (id) {
    case wpLicense:
      // With the two radio buttons, leaving needs the accepting one. With the license check box
      // option the radio state is not consulted.
      if (!LicenseAcceptedRadio->Checked() && !SetupData.Header.LicenseCheckBox) return false;
      // The finished page's list depends on the components and tasks selected, so it is filled
      // again from the present selection each time this page is left.
      FillRunList(SelectedComponentsList(), SelectedTasksList());
      if (tasksOutdated_) UpdateTaskList();
      // Their answers are not used here; their boxes may show.
      CheckDirEdit();
      // Besides showing a message, this call and the one before it write the normalized names back
      // into the edit boxes.
      CheckGroupEdit();
      OptionsButton->SetVisible(false);
      return true;
    case wpPassword:
      return CheckPasswordPage();
    case wpUserInfo:
      return CheckUserInfoPage();
    case wpSelectDir:
      return CheckDirPage();
    case wpSelectComponents:
      return CheckComponentsPage();
    case wpSelectProgramGroup:
      if (!CheckGroupEdit()) return false;
      // Read after CheckGroupEdit, which has replaced the text by its normalized form. With the
      // no-icons box ticked that check returns early, and the text is stored as it stands.
      WizardGroupValue = WideToAnsi(GroupEdit->Text());
      return true;
    default:
      return true;
  }
}

// Two judges can accept a password: the hash in the header and, failing that, the script. The
// script is not asked once the hash has matched, and it is the sole judge when the header has no
// password.
bool TWizardForm::CheckPasswordPage() {
  const std::string password = WideToAnsi(PasswordEdit->Text());
  bool accepted = false;
  const TSetupHeader& h = SetupData.Header;
  if (HeaderOption(TSetupHeaderOption::Password)) {
    const TMD5Digest digest = PasswordCheckHash(h.PasswordSalt.data(), password);
    accepted = std::equal(h.PasswordHash.begin(), h.PasswordHash.end(), std::begin(digest.Bytes));
  }
  if (!accepted) accepted = WizardScript::CheckPassword(password);
  if (accepted) {
    // On success the password is kept for the extractor only if the setup has encrypted files. The
    // edit box is emptied either way, so going back to the page shows no old entry.
    NeedPassword = false;
    if (HeaderOption(TSetupHeaderOption::EncryptionUsed)) FileExtractorPassword = password;
    PasswordEdit->SetText(L"");
    return true;
  }
  // Read once, so the wait before the message and the focus change after it agree. A wizard that
  // is not visible gets neither.
  const bool visible = Visible_();
  if (visible) {
    // A wrong guess costs a moment, so guessing by hand is slow.
    HCURSOR old = ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // This blocks the thread for three quarters of a second, so the window handles no input
    // meanwhile. The wait cursor shows that.
    Sleep(750);
    ::SetCursor(old);
  }
  ErrorBox(msgIncorrectPassword);
  if (visible) {
    PasswordEdit->SetText(L"");
    PasswordEdit->SetFocus();
  }
  return false;
}

// The trimmed texts go back into the boxes before the test, so a name made of blanks counts as
// empty and the user sees the empty box. The organization may stay empty. The two global values
// change only when the page passes.
bool TWizardForm::CheckUserInfoPage() {
  const std::wstring name = Utf8ToWide(Trim(WideToUtf8(UserInfoNameEdit->Text())));
  const std::wstring org = Utf8ToWide(Trim(WideToUtf8(UserInfoOrgEdit->Text())));
  UserInfoNameEdit->SetText(name);
  UserInfoOrgEdit->SetText(org);
  if (name.empty()) {
    ErrorBox(msgUserInfoNameRequired);
    if (Visible_()) UserInfoNameEdit->SetFocus();
    return false;
  }
  WizardUserInfoName = WideToUtf8(name);
  WizardUserInfoOrg = WideToUtf8(org);
  return true;
}

// Applies the rules of CheckDirEdit to any text, without touching the edit box or the focus. A
// change to the rules has to be made in both.
bool TWizardForm::CheckDirectoryName(const std::wstring& text) {
  const std::string dir = NormalizeDirName(WideToAnsi(text), Lead());
  TNameProblem p = CheckDirName(dir,
                                {HeaderOption(TSetupHeaderOption::AllowUNCPath),
                                 HeaderOption(TSetupHeaderOption::AllowRootDirectory)},
                                Lead());
  // The drive is looked up only for a name that passed the rules, so a malformed name gets its own
  // message rather than the one about the drive.
  if (!p && !DirExists(DirNameDriveRoot(dir, Lead()))) p = {msgInvalidDrive, ""};
  if (!p) return true;
  ErrorBox(p);
  return false;
}

bool TWizardForm::BrowseForDirectory(std::wstring& path, bool appendName, const std::wstring& newFolderName) {
  return DefaultBrowse(*this, false, appendName, path, newFolderName);
}

bool TWizardForm::CheckDirEdit() {
  const std::string dir = NormalizeDirName(WideToAnsi(DirEdit->Text()), Lead());
  // The normalized name is shown even when it fails the check below. CheckDirPage relies on this,
  // as it reads the box again instead of taking a result from here.
  DirEdit->SetText(AnsiToWide(dir));
  TNameProblem p = CheckDirName(dir,
                                {HeaderOption(TSetupHeaderOption::AllowUNCPath),
                                 HeaderOption(TSetupHeaderOption::AllowRootDirectory)},
                                Lead());
  if (!p && !DirExists(DirNameDriveRoot(dir, Lead()))) p = {msgInvalidDrive, ""};
  if (!p) return true;
  ErrorBox(p);
  if (Visible_()) DirEdit->SetFocus();
  return false;
}

bool TWizardForm::CheckGroupEdit() {
  // Without icons no group is created, so whatever stands in the disabled box is accepted, even an
  // empty or malformed name.
  if (NoIconsCheck->Checked()) return true;
  const std::string group = NormalizeGroupName(WideToAnsi(GroupEdit->Text()), Lead());
  GroupEdit->SetText(AnsiToWide(group));
  const TNameProblem p = CheckGroupName(group, Lead());
  if (!p) return true;
  ErrorBox(p);
  if (Visible_()) GroupEdit->SetFocus();
  return false;
}

// Returns true when the wizard may go on. The drive is taken from the directory box, so the
// components page measures the same drive as the directory page.
bool TWizardForm::AskDiskSpace(int64_t required) {
  const std::string dir = WideToAnsi(DirEdit->Text());
  uint64_t freeBytes = 0, total = 0;
  // If the free space can't be found out, the user is not held up and no warning appears.
  if (!GetSpaceOnDisk(DirNameDriveRoot(dir, Lead()), freeBytes, total)) return true;
  if (static_cast<int64_t>(freeBytes) >= required) return true;
  const std::string text = FmtSetupMessage(msgDiskSpaceWarning, {FormatKB(required), FormatKB(freeBytes)});
  // The question has No preselected: going on with too little space takes a deliberate Yes.
  return AskYesNo(text, msgDiskSpaceWarningTitle, true);
}

// The checks run from hard to soft: first the name, which must be right in every mode, then the
// space, then the two questions about the directory. WizardDirValue is set last, so an answer of
// No leaves the earlier value in place.
bool TWizardForm::CheckDirPage() {
  if (!CheckDirEdit()) return false;
  const std::string dir = WideToAnsi(DirEdit->Text());
  if (!Silent()) {
    if (!AskDiskSpace(MinimumSpace)) return false;
    const auto warn = SetupData.Header.DirExistsWarning;
    // With ddAuto the question is left out when the directory equals the one of the previous
    // installation, since finding it there is expected. With ddYes it is asked for any existing
    // directory.
    if ((warn == ddYes || (warn == ddAuto && dir != prev_.AppDir)) && DirExists(dir) &&
        !AskYesNo(FmtSetupMessage1(msgDirExistsConfirm, dir), msgDirExistsConfirmTitle, false))
      return false;
    if (HeaderOption(TSetupHeaderOption::EnableDirDoesntExistWarning) && !DirExists(dir) &&
        !AskYesNo(FmtSetupMessage1(msgCreateDirConfirm, dir), msgCreateDirConfirmTitle, false))
      return false;
  }
  WizardDirValue = dir;
  return true;
}

bool TWizardForm::CheckComponentsPage() {
  if (Silent()) return true;
  if (!AskDiskSpace(componentsSpace_)) return false;
  // Without a stored list nothing is known about what is installed, so there is nothing to warn
  // about.
  if (!prev_.ComponentsRead) return true;
  std::string list;
  for (int i = 0; i < ComponentsList->ItemCount(); ++i) {
    const auto* c = static_cast<const TSetupComponentEntry*>(ComponentsList->ItemObject(i));
    // What remains for the warning is a component that is unchecked now, has no opt-out option
    // and, by the test below, was installed before. If "main" and "help" were stored and "help" is
    // unchecked now, only the description of "help" is listed.
    if (ComponentsList->Checked(i) || c->Options.Has(TSetupComponentOption::DisableNoUninstallWarning)) continue;
    if (std::none_of(prev_.SelectedComponents.begin(), prev_.SelectedComponents.end(),
                     [&](const std::string& n) { return SameText(n, c->Name); }))
      continue;
    // A carriage return separates the descriptions, so each stands on its own line in the message.
    if (!list.empty()) list += '\r';
    list += ExpandConst(c->Description);
  }
  if (list.empty()) return true;
  return AskYesNo(FmtSetupMessage1(msgNoUninstallWarning, list), msgNoUninstallWarningTitle, false);
}

// ---- browse buttons and the no-icons box

void TWizardForm::DirBrowseButtonClick() {
  std::wstring path = DirEdit->Text();
  // The last part of the default directory is offered as the name for a new folder. If that is
  // empty, the general new folder text is used.
  std::string name = LastComponent(defaultDir_);
  const std::wstring newFolder = name.empty() ? Msg(msgNewFolderName) : AnsiToWide(name);
  // path goes in as the present text and comes back as the choice. The edit box is written only
  // when the dialog reports success, so cancelling changes nothing.
  if (BrowseFunction(*this, false, HeaderOption(TSetupHeaderOption::AppendDefaultDirName), path, newFolder))
    DirEdit->SetText(path);
}

void TWizardForm::GroupBrowseButtonClick() {
  std::wstring path = GroupEdit->Text();
  std::string name = LastComponent(defaultGroup_);
  const std::wstring newFolder = name.empty() ? Msg(msgNewFolderName) : AnsiToWide(name);
  if (BrowseFunction(*this, true, HeaderOption(TSetupHeaderOption::AppendDefaultGroupName), path, newFolder))
    GroupEdit->SetText(path);
}

void TWizardForm::NoIconsCheckClick() {
  // Also called by the constructor to bring the controls in line with the box. The gray background
  // makes the disabled edit look inactive.
  const bool enabled = !NoIconsCheck->Checked();
  GroupEdit->SetEnabled(enabled);
  GroupBrowseButton->SetEnabled(enabled);
  GroupEdit->SetColor(enabled ? clWindow : clBtnFace);
}

// ---- ready memo

void TWizardForm::UpdateReadyMemo() {
  const std::string space(6, ' '), nl = "\r\n";
  // The memo stays hidden while it is rebuilt and comes back at the end only if it has text.
  ReadyMemo->SetVisible(false);
  std::string memo;
  if (!HeaderOption(TSetupHeaderOption::DisableReadyMemo)) {
    ReadyMemo->SetText(L"");
    // Each part is a heading plus indented lines, or stays empty when it does not apply. They are
    // kept apart because the script, if it has a handler, receives them one by one.
    std::string userInfo, dir, type, components, group, tasks;
    if (HeaderOption(TSetupHeaderOption::UserInfoPage)) {
      userInfo = SetupMessages[msgReadyMemoUserInfo] + nl + space + WideToUtf8(UserInfoNameEdit->Text());
      if (!UserInfoOrgEdit->Text().empty()) userInfo += nl + space + WideToUtf8(UserInfoOrgEdit->Text());
    }
    if (HeaderOption(TSetupHeaderOption::AlwaysShowDirOnReadyPage) ||
        (!HeaderOption(TSetupHeaderOption::DisableDirPage) && HeaderOption(TSetupHeaderOption::CreateAppDir)))
      dir = SetupMessages[msgReadyMemoDir] + nl + space + WideToUtf8(DirEdit->Text());
    const TSetupTypeEntry* t = SelectedSetupType();
    if (HasComponents && t) type = SetupMessages[msgReadyMemoType] + nl + space + ExpandConst(t->Description);
    if (HasComponents) {
      components = SetupMessages[msgReadyMemoComponents];
      for (const std::string& line : ListSelectedComponents(true, true)) components += nl + space + line;
    }
    if (HasIcons && !NoIconsCheck->Checked() &&
        (HeaderOption(TSetupHeaderOption::AlwaysShowGroupOnReadyPage) ||
         !HeaderOption(TSetupHeaderOption::DisableProgramGroupPage)))
      group = SetupMessages[msgReadyMemoGroup] + nl + space + WideToUtf8(GroupEdit->Text());
    const std::vector<std::string> taskLines = ListSelectedTasks(true, true, true);
    if (!taskLines.empty()) {
      tasks = SetupMessages[msgReadyMemoTasks];
      for (const std::string& line : taskLines) tasks += nl + space + line;
    }
    if (WizardScript::HasUpdateReadyMemo()) {
      // An exception in the script is reported and leaves the memo empty. The page then shows the
      // plain install text instead of the wizard failing.
      try {
        memo = WizardScript::UpdateReadyMemo(space, nl, userInfo, dir, type, components, group, tasks);
      } catch (...) {
        memo.clear();
        TApplication::Instance().HandleException(std::current_exception());
      }
    } else {
      // Empty parts are skipped and a blank line goes between the others, so there is none at the
      // start or the end.
      for (const std::string* s : {&userInfo, &dir, &type, &components, &group, &tasks}) {
        if (s->empty()) continue;
        if (!memo.empty()) memo += nl + nl;
        memo += *s;
      }
    }
    ReadyMemo->SetText(Utf8ToWide(memo));
    // Puts the caret at the start, so a long memo shows its first lines. Without a window there is
    // nothing to scroll.
    if (ReadyMemo->HandleAllocated()) SendMessageW(ReadyMemo->Handle(), EM_SETSEL, 0, 0);
  }
  const bool hasLines = !memo.empty();
  ReadyLabel->SetCaption(ExpandedMessage(hasLines ? msgReadyLabelReview : msgReadyLabelInstall));
  // The label's height changes with its text, and the memo gives up or regains the difference. Its
  // bottom edge stays put, however often the page is shown.
  IncTopDecHeight(ReadyMemo, AdjustLabelHeight(ReadyLabel));
  ReadyMemo->SetVisible(hasLines);
}

// ---- the finished page's programs

void TWizardForm::FillRunList(const TSimpleStringList& components, const TSimpleStringList& tasks) {
  // The list is built anew each time, so entries whose components or tasks were dropped disappear.
  // Ticks the user had set are replaced by the entries' defaults.
  RunList->Clear();
  for (size_t i = 0; i < SetupData.RunEntries.size(); ++i) {
    const TSetupRunEntry& e = SetupData.RunEntries[i];
    if (!e.Options.Has(TSetupRunOption::PostInstall)) continue;
    if (!ShouldProcessRunEntry(SetupEntryConditions(), &components, &tasks, {e.Components, e.Tasks, e.Languages, e.Check},
                               e.Options.Has(TSetupRunOption::SkipIfSilent),
                               e.Options.Has(TSetupRunOption::SkipIfNotSilent), InstallMode))
      continue;
    std::wstring caption;
    try {
      // An entry without a description gets a standard sentence with the bare file name, worded
      // differently for entries opened through the shell.
      if (!e.Description.empty()) {
        caption = Utf8ToWide(ExpandConst(e.Description));
      } else {
        const std::string file = ExtractFileName(ExpandConst(e.Filename), Lead());
        caption = Utf8ToWide(
            FmtSetupMessage1(e.Options.Has(TSetupRunOption::ShellExec) ? msgRunEntryShellExec : msgRunEntryExec, file));
      }
    } catch (...) {
      TApplication::Instance().HandleException(std::current_exception());
      // A caption that can't be expanded does not drop the entry: it is still listed, under this
      // text.
      caption = L"[Error]";
    }
    // The item carries the index into SetupData.RunEntries, not its row, because skipped entries
    // make the two differ. If entry 0 is skipped, row 0 carries 1.
    RunList->AddCheckBox(caption, L"", 0, !e.Options.Has(TSetupRunOption::Unchecked), true, false, true,
                         reinterpret_cast<void*>(static_cast<intptr_t>(i)));
  }
  ApplyLaunchTaskRule();
}

// ---- the preparing page

bool TWizardForm::CheckPendingOperations() {
  // Both controls are hidden first, so a message from an earlier visit does not remain when the
  // check now passes.
  PreparingErrorBitmapImage->SetVisible(false);
  PreparingLabel->SetVisible(false);
  if (!host_.PreviousInstallNotCompleted()) return true;
  PreparingLabel->SetCaption(ExpandedMessage(msgPreviousInstallIncomplete) + L"\r\n\r\n\r\n" + Msg(msgCannotContinue));
  // The label is measured after its caption is set and before it is shown, so the whole text fits.
  AdjustLabelHeight(PreparingLabel);
  PreparingErrorBitmapImage->SetVisible(true);
  PreparingLabel->SetVisible(true);
  return false;
}

}  // namespace orvo
