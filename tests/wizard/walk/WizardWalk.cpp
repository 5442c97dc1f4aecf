// Real wizards of packages built by orvo-pack, walked from another process
// with the mouse and keyboard as a user would. tests/scripts/wizard_walk.sh
// builds the packages and runs this program with ORVO_WALK_DIR (their folder,
// a Windows path) and, for pictures, ORVO_WALK_SHOTS (a folder for one BMP
// picture of every page).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "UiDriver.h"

namespace orvo {
namespace {

using namespace uitest;

std::wstring Env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return {};
  std::string s(v);
  return std::wstring(s.begin(), s.end());
}

const wchar_t* const kPages[] = {L"WelcomePage", L"LicensePage", L"PasswordPage", L"InfoBeforePage",
                                 L"UserInfoPage", L"SelectDirPage", L"SelectComponentsPage",
                                 L"SelectProgramGroupPage", L"SelectTasksPage", L"ReadyPage",
                                 L"PreparingPage", L"InstallingPage", L"InfoAfterPage", L"FinishedPage",
                                 L"CustomInfoPage"};

// The surfaces of the pages package's script pages, as its script names them.
const wchar_t* const kScriptPages[] = {L"QueryPage", L"OptionPage", L"DirPage",     L"FilePage",
                                       L"MsgPage",   L"MemoPage",   L"ProgressPage"};

// Saves the window's picture as a BMP file (taken from the screen).
void Capture(HWND wnd, const std::wstring& path) {
  RECT r;
  GetWindowRect(wnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  SelectObject(mem, old);
  const DWORD stride = ((w * 3 + 3) & ~3), size = stride * h;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
  fh.bfSize = fh.bfOffBits + size;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD done;
  WriteFile(f, &fh, sizeof fh, &done, nullptr);
  WriteFile(f, &bi.bmiHeader, sizeof bi.bmiHeader, &done, nullptr);
  WriteFile(f, bits, size, &done, nullptr);
  CloseHandle(f);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

class TSetupRun {
public:
  TSetupRun(const std::wstring& package, const std::wstring& args, const std::wstring& title)
      : log_(Env("ORVO_WALK_DIR") + L"\\" + package + L".log"),
        p_(L"\"" + Env("ORVO_WALK_DIR") + L"\\" + package + L"\\setup.exe\" " + args + L" \"/LOG=" + log_ + L"\""),
        package_(package) {
    DeleteFileW(log_.c_str());
    wnd_ = title.empty() ? nullptr : WaitForWindow(p_.Id(), L"", title, 20000);
  }
  HWND Wizard() {
    if (!wnd_) wnd_ = WaitForWindow(p_.Id(), L"", title_, 20000);
    return wnd_;
  }
  void SetTitle(const std::wstring& t) { title_ = t; }
  HWND Control(const wchar_t* name) { return FindByName(Wizard(), name); }
  std::wstring Page() {
    for (const wchar_t* p : kPages)
      if (HWND h = Control(p); h && IsVisible(h)) return p;
    for (const wchar_t* p : kScriptPages)
      if (HWND h = Control(p); h && IsVisible(h)) return p;
    return L"?";
  }
  // Waits until the page differs from `from` or a box shows; the page then.
  std::wstring WaitPageChange(const std::wstring& from, DWORD ms = 5000) {
    DWORD start = GetTickCount();
    do {
      Settle(Wizard());
      std::wstring now = Page();
      if (now != from) return now;
      if (Box(0)) return now;
    } while (GetTickCount() - start < ms);
    return Page();
  }
  // Waits until `page` shows (pages in between pass); the page then.
  std::wstring WaitForPage(const std::wstring& page, DWORD ms) {
    DWORD start = GetTickCount();
    do {
      Settle(Wizard());
      if (Page() == page) return page;
    } while (GetTickCount() - start < ms);
    return Page();
  }
  std::wstring Next() {
    Shot();
    const std::wstring from = Page();
    Click(Control(L"NextButton"));
    return WaitPageChange(from);
  }
  // A message box (any other window of the process).
  HWND Box(DWORD ms = 3000) { return WaitForOtherWindow(p_.Id(), Wizard(), ms); }
  std::wstring BoxText(HWND box) {
    std::wstring best;
    for (HWND s : FindAllOfClass(box, L"Static"))
      if (GetText(s).size() > best.size()) best = GetText(s);
    return best;
  }
  // Answers the box with the button of that text; returns the box's text.
  std::wstring Answer(const std::wstring& button, DWORD ms = 3000) {
    HWND box = Box(ms);
    if (!box) return L"(no box)";
    std::wstring text = BoxText(box);
    HWND b = FindByText(box, L"Button", button);
    if (b) Click(b);
    for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(20);
    Settle(Wizard());
    return text;
  }
  void Shot() {
    const std::wstring dir = Env("ORVO_WALK_SHOTS");
    if (dir.empty() || !Wizard()) return;
    const std::wstring name = dir + L"\\" + package_ + L"-" + std::to_wstring(++shots_) + L"-" + Page() + L".bmp";
    SetForegroundWindow(Wizard());
    Settle(Wizard());
    Sleep(300);
    Capture(Wizard(), name);
  }
  // A picture of another window of the run (a dialog), named after it.
  void ShotOf(HWND wnd, const std::wstring& what) {
    const std::wstring dir = Env("ORVO_WALK_SHOTS");
    if (dir.empty() || !wnd) return;
    Settle(wnd);
    Sleep(300);
    Capture(wnd, dir + L"\\" + package_ + L"-" + what + L".bmp");
  }
  void SetPackageName(const std::wstring& name) { package_ = name; }
  long Wait(DWORD ms = 15000) { return p_.Wait(ms); }
  DWORD Pid() const { return p_.Id(); }
  std::string LogText() {
    std::string s;
    HANDLE f = CreateFileW(log_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return s;
    char buf[65536];
    DWORD got = 0;
    ReadFile(f, buf, sizeof buf, &got, nullptr);
    CloseHandle(f);
    return std::string(buf, got);
  }

private:
  std::wstring log_;
  TProcess p_;
  std::wstring package_, title_ = L"Orvo Demo Setup";
  HWND wnd_ = nullptr;
  int shots_ = 0;
};

// After Install: the installation runs, the finished page shows (its program
// is unchecked, so it waits), Finish ends the run with exit code 0.
void FinishAfterInstall(TSetupRun& run) {
  run.WaitPageChange(L"ReadyPage", 60000);
  EXPECT_EQ(run.WaitPageChange(L"InstallingPage", 60000), L"FinishedPage");
  run.Shot();
  Click(run.Control(L"NextButton"));
  EXPECT_EQ(run.Wait(60000), 0);
  EXPECT_NE(run.LogText().find("Installation process succeeded."), std::string::npos);
}

int RowKind(HWND list, int i) { return static_cast<int>((ListItemData(list, i) >> 8) & 0xFF); }
int RowState(HWND list, int i) { return static_cast<int>(ListItemData(list, i) & 0xFF); }

TEST(WizardWalk, DemoWithLanguageDialogLicenseBrowseAndReadyMemo) {
  TSetupRun run(L"demo", L"", L"");
  // The language dialog first; Enter takes English.
  HWND lang = WaitForWindow(run.Pid(), L"", L"Select Setup Language", 20000);
  ASSERT_NE(lang, nullptr);
  HWND combo = FindByName(lang, L"LangCombo");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(ComboItems(combo), (std::vector<std::wstring>{L"Deutsch", L"English"}));
  Click(FindByName(lang, L"OKButton"));
  ASSERT_NE(run.Wizard(), nullptr);
  EXPECT_EQ(run.Page(), L"WelcomePage");
  EXPECT_EQ(GetText(run.Control(L"WelcomeLabel1")), L"Welcome to the Orvo Demo Setup Wizard\r\n");
  EXPECT_FALSE(IsVisible(run.Control(L"BackButton")));
  // Keyboard: Enter presses the default button.
  run.Shot();
  ASSERT_TRUE(WaitForFocus(run.Wizard(), run.Control(L"NextButton")));
  KeyToFocus(run.Wizard(), VK_RETURN);
  EXPECT_EQ(run.WaitPageChange(L"WelcomePage"), L"LicensePage");
  EXPECT_NE(GetText(run.Control(L"LicenseMemo")).find(L"Demo license"), std::wstring::npos);
  EXPECT_FALSE(IsEnabled(run.Control(L"NextButton")));
  // The fresh face: the acceptance line with its two links; the viewer and
  // the radio buttons only hold the text and the state.
  EXPECT_TRUE(IsVisible(run.Control(L"CBLicense")));
  EXPECT_TRUE(IsVisible(run.Control(L"EULALink2")));
  EXPECT_TRUE(IsVisible(run.Control(L"SECLink2")));
  EXPECT_EQ(GetText(run.Control(L"EULALink2")), L"Vexil End User License Agreement");
  EXPECT_FALSE(IsVisible(run.Control(L"LicenseMemo")));
  EXPECT_FALSE(IsVisible(run.Control(L"LicenseAcceptedRadio")));
  Click(run.Control(L"CBLicense"));
  Settle(run.Wizard());
  EXPECT_TRUE(IsEnabled(run.Control(L"NextButton")));
  ASSERT_EQ(run.Next(), L"SelectDirPage");
  EXPECT_TRUE(IsVisible(run.Control(L"BackButton")));
  EXPECT_EQ(GetText(run.Control(L"DirEdit")), L"C:\\Program Files\\Orvo Demo");
  HWND tasks = run.Control(L"TasksListUTF");
  ASSERT_EQ(ListCount(tasks), 2);  // the group heading and its task
  EXPECT_EQ(ListItemText(tasks, 1), L"Create a desktop icon");
  EXPECT_EQ(RowState(tasks, 1), 0);
  MouseClick(tasks, 30, ListRowCenterY(tasks, 1));
  Settle(run.Wizard());
  EXPECT_EQ(RowState(tasks, 1), 1);
  // Browse opens the folder dialog; Cancel keeps the edit.
  Click(run.Control(L"DirBrowseButton"));
  HWND browse = run.Box(5000);
  ASSERT_NE(browse, nullptr);
  EXPECT_EQ(GetText(browse), L"Browse for Folder");
  Click(FindByName(browse, L"CancelButton"));
  for (int i = 0; i < 100 && IsWindow(browse); ++i) Sleep(20);
  EXPECT_EQ(GetText(run.Control(L"DirEdit")), L"C:\\Program Files\\Orvo Demo");
  // A bad directory is refused with its message, and the page stays.
  SetText(run.Control(L"DirEdit"), L"C:\\bad|name");
  Click(run.Control(L"NextButton"));
  EXPECT_EQ(run.Answer(L"OK"),
            L"The folder name may not contain any of these characters:\r\n\r\n/ : * ? \" < > |");
  EXPECT_EQ(run.Page(), L"SelectDirPage");
  SetText(run.Control(L"DirEdit"), L"C:\\Orvo Walk Demo");
  ASSERT_EQ(run.Next(), L"SelectComponentsPage");
  EXPECT_EQ(ComboItems(run.Control(L"TypesCombo")),
            (std::vector<std::wstring>{L"Full installation", L"Custom installation"}));
  ASSERT_EQ(run.Next(), L"SelectProgramGroupPage");
  EXPECT_EQ(GetText(run.Control(L"GroupEdit")), L"Orvo Demo");
  // The tasks page only says so: the tasks themselves are on the options page.
  ASSERT_EQ(run.Next(), L"SelectTasksPage");
  ASSERT_EQ(run.Next(), L"ReadyPage");
  const std::wstring memo = GetText(run.Control(L"ReadyMemo"));
  for (const wchar_t* want : {L"Destination location:\r\n      C:\\Orvo Walk Demo", L"Setup type:\r\n      Full installation",
                              L"      Program files\r\n      Documentation", L"Start Menu folder:\r\n      Orvo Demo",
                              L"Additional icons:\r\n         Create a desktop icon"})
    EXPECT_NE(memo.find(want), std::wstring::npos) << memo.size();
  EXPECT_EQ(GetText(run.Control(L"NextButton")), L"&Install");
  run.Shot();
  Click(run.Control(L"NextButton"));
  FinishAfterInstall(run);
}

TEST(WizardWalk, CancelAsksAndEndsWithExitCode2) {
  TSetupRun run(L"demo", L"/LANG=de", L"Setup - Orvo Demo");
  run.SetTitle(L"Setup - Orvo Demo");
  ASSERT_NE(run.Wizard(), nullptr);
  EXPECT_EQ(GetText(run.Control(L"CancelButton")), L"Abbrechen");
  run.Shot();
  Click(run.Control(L"CancelButton"));
  EXPECT_NE(run.Answer(L"&No").find(L"Setup"), std::wstring::npos);
  EXPECT_EQ(run.Page(), L"WelcomePage");
  Click(run.Control(L"CancelButton"));
  run.Answer(L"&Yes");
  EXPECT_EQ(run.Wait(), 2);
}

TEST(WizardWalk, TheAgreementWindowOpensFromItsLinkAndCloses) {
  TSetupRun run(L"demo", L"/LANG=en", L"Orvo Demo Setup");
  run.SetTitle(L"Orvo Demo Setup");
  ASSERT_NE(run.Wizard(), nullptr);
  ASSERT_EQ(run.Next(), L"LicensePage");
  HWND link = run.Control(L"EULALink2");
  ASSERT_TRUE(IsVisible(link));
  MouseClick(link, 3, 3);
  HWND form = run.Box(5000);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ControlName(form), L"LicenseForm");
  EXPECT_NE(GetText(FindByName(form, L"LicenseMemo")).find(L"Demo license"), std::wstring::npos);
  EXPECT_EQ(GetText(FindByName(form, L"CloseTntBtn")), L"Close");
  EXPECT_EQ(GetText(FindByName(form, L"SelLangLbl")), L"Read this license agreement in:");
  run.Shot();
  Click(FindByName(form, L"CloseTntBtn"));
  for (int i = 0; i < 100 && IsWindow(form); ++i) Sleep(20);
  EXPECT_FALSE(IsWindow(form));
  EXPECT_EQ(run.Page(), L"LicensePage");
  Click(run.Control(L"CancelButton"));
  run.Answer(L"&Yes");
  EXPECT_EQ(run.Wait(), 2);
}

TEST(WizardWalk, TheUpdateFaceAcceptsThroughItsOwnCheckBox) {
  TSetupRun run(L"demo", L"/LANG=en /upgrade=2", L"Orvo Demo Setup");
  run.SetTitle(L"Orvo Demo Setup");
  ASSERT_NE(run.Wizard(), nullptr);
  ASSERT_EQ(run.Next(), L"LicensePage");
  EXPECT_EQ(GetText(run.Control(L"PageNameLabel")), L"Update Orvo Demo in a few seconds!");
  EXPECT_TRUE(IsVisible(run.Control(L"PanelNewFeatures")));
  EXPECT_TRUE(IsVisible(run.Control(L"CBLicense2")));
  EXPECT_FALSE(IsVisible(run.Control(L"ComboBox1")));
  EXPECT_FALSE(IsVisible(run.Control(L"CBLicense")));
  EXPECT_FALSE(IsVisible(run.Control(L"OptionsButton")));
  EXPECT_FALSE(IsEnabled(run.Control(L"NextButton")));
  run.Shot();
  Click(run.Control(L"CBLicense2"));
  Settle(run.Wizard());
  EXPECT_TRUE(IsEnabled(run.Control(L"NextButton")));
  Click(run.Control(L"CancelButton"));
  run.Answer(L"&Yes");
  EXPECT_EQ(run.Wait(), 2);
}

TEST(WizardWalk, ComponentsTypesAndExclusiveTasks) {
  TSetupRun run(L"components", L"", L"Orvo Demo Setup");
  ASSERT_NE(run.Wizard(), nullptr);
  ASSERT_EQ(run.Next(), L"SelectDirPage");
  HWND tasks = run.Control(L"TasksListUTF");
  // "Mode:" heading, two radio buttons, then the plain task.
  ASSERT_EQ(ListCount(tasks), 4);
  EXPECT_EQ(RowKind(tasks, 1), 2);
  EXPECT_EQ(RowKind(tasks, 2), 2);
  EXPECT_EQ(RowState(tasks, 1), 1);
  MouseClick(tasks, 30, ListRowCenterY(tasks, 2));
  Settle(run.Wizard());
  EXPECT_EQ(RowState(tasks, 1), 0);
  EXPECT_EQ(RowState(tasks, 2), 1);
  SetText(run.Control(L"DirEdit"), L"C:\\Orvo Walk Components");
  ASSERT_EQ(run.Next(), L"SelectComponentsPage");
  HWND list = run.Control(L"ComponentsList");
  EXPECT_FALSE(IsVisible(list));
  // Choosing the custom type shows the list; a click selects components.
  HWND types = run.Control(L"TypesCombo");
  SetFocus(types);
  KeyToFocus(run.Wizard(), VK_DOWN);
  Settle(run.Wizard());
  EXPECT_TRUE(IsVisible(list));
  const std::wstring space = GetText(run.Control(L"ComponentsDiskSpaceLabel"));
  MouseClick(list, 30, ListRowCenterY(list, 2));
  Settle(run.Wizard());
  EXPECT_NE(GetText(run.Control(L"ComponentsDiskSpaceLabel")), space);
  ASSERT_EQ(run.Next(), L"SelectProgramGroupPage");
  ASSERT_EQ(run.Next(), L"SelectTasksPage");
  ASSERT_EQ(run.Next(), L"ReadyPage");
  const std::wstring memo = GetText(run.Control(L"ReadyMemo"));
  EXPECT_NE(memo.find(L"Mode:\r\n         Expert mode"), std::wstring::npos);
  EXPECT_NE(memo.find(L"Extras"), std::wstring::npos);
  EXPECT_NE(memo.find(L"Custom installation"), std::wstring::npos);
  run.Shot();
  Click(run.Control(L"NextButton"));
  FinishAfterInstall(run);
}

// Cancel on the ready page asks message 72; Yes ends setup with exit code 2
// before anything is installed.
TEST(WizardWalk, CancelOnTheReadyPageEndsWithExitCode2) {
  TSetupRun run(L"components", L"", L"Orvo Demo Setup");
  ASSERT_NE(run.Wizard(), nullptr);
  ASSERT_EQ(run.Next(), L"SelectDirPage");
  SetText(run.Control(L"DirEdit"), L"C:\\Orvo Walk Cancelled");
  while (run.Page() != L"ReadyPage" && run.Page() != L"?") run.Next();
  ASSERT_EQ(run.Page(), L"ReadyPage");
  Click(run.Control(L"CancelButton"));
  EXPECT_NE(run.Answer(L"&No").find(L"Exit Setup?"), std::wstring::npos);
  EXPECT_EQ(run.Page(), L"ReadyPage");
  Click(run.Control(L"CancelButton"));
  run.Answer(L"&Yes");
  EXPECT_EQ(run.Wait(), 2);
  EXPECT_EQ(GetFileAttributesW(L"C:\\Orvo Walk Cancelled"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(run.LogText().find("Starting the installation process."), std::string::npos);
}

TEST(WizardWalk, PasswordPageRefusesAWrongPassword) {
  TSetupRun run(L"password", L"", L"Orvo Demo Setup");
  ASSERT_NE(run.Wizard(), nullptr);
  ASSERT_EQ(run.Next(), L"PasswordPage");
  struct Case { const wchar_t* typed; const wchar_t* box; const wchar_t* page; };
  const Case cases[] = {
      {L"", L"The password you entered is not correct. Please try again.", L"PasswordPage"},
      {L"Secret", L"The password you entered is not correct. Please try again.", L"PasswordPage"},
      {L"secret", nullptr, L"SelectDirPage"},
  };
  for (const auto& c : cases) {
    SetText(run.Control(L"PasswordEdit"), c.typed);
    Click(run.Control(L"NextButton"));
    if (c.box) {
      EXPECT_EQ(run.Answer(L"OK"), c.box) << c.typed;
      EXPECT_EQ(GetText(run.Control(L"PasswordEdit")), L"") << c.typed;
    }
    EXPECT_EQ(run.WaitPageChange(L"PasswordPage", c.box ? 300 : 5000), c.page) << c.typed;
  }
  TerminateProcess(OpenProcess(PROCESS_TERMINATE, FALSE, run.Pid()), 9);
}

TEST(WizardWalk, UserInformationPage) {
  TSetupRun run(L"userinfo", L"", L"Orvo Demo Setup");
  ASSERT_NE(run.Wizard(), nullptr);
  ASSERT_EQ(run.Next(), L"UserInfoPage");
  EXPECT_EQ(GetText(run.Control(L"UserInfoNameEdit")), L"Default User");
  SetText(run.Control(L"UserInfoNameEdit"), L"   ");
  Click(run.Control(L"NextButton"));
  EXPECT_EQ(run.Answer(L"OK"), L"You must enter a name.");
  EXPECT_EQ(run.Page(), L"UserInfoPage");
  SetText(run.Control(L"UserInfoNameEdit"), L"  Ann Walker ");
  ASSERT_EQ(run.Next(), L"SelectDirPage");
  SetText(run.Control(L"DirEdit"), L"C:\\Orvo Walk User");
  EXPECT_EQ(run.Next(), L"SelectComponentsPage");
  while (run.Page() != L"ReadyPage" && run.Page() != L"?") run.Next();
  EXPECT_NE(GetText(run.Control(L"ReadyMemo")).find(L"User information:\r\n      Ann Walker\r\n      Orvo Org"),
            std::wstring::npos);
  TerminateProcess(OpenProcess(PROCESS_TERMINATE, FALSE, run.Pid()), 9);
}

TEST(WizardWalk, ScriptEventsChangeTheWalk) {
  TSetupRun run(L"script", L"", L"Orvo Demo Setup");
  ASSERT_NE(run.Wizard(), nullptr);
  // CurPageChanged saw the welcome page, so ShouldSkipPage skips the options page.
  EXPECT_EQ(run.Next(), L"SelectComponentsPage");
  EXPECT_EQ(run.Next(), L"SelectProgramGroupPage");
  EXPECT_EQ(run.Next(), L"SelectTasksPage");
  EXPECT_EQ(run.Next(), L"ReadyPage");
  // NextButtonClick keeps the ready page once.
  Click(run.Control(L"NextButton"));
  Settle(run.Wizard());
  Sleep(300);
  EXPECT_EQ(run.Page(), L"ReadyPage");
  EXPECT_EQ(GetText(run.Control(L"ReadyMemo")), L"Script memo: 6");
  // CancelButtonClick takes Cancel back on the ready page and asks nothing.
  Click(run.Control(L"CancelButton"));
  Settle(run.Wizard());
  Sleep(300);
  EXPECT_EQ(run.Page(), L"ReadyPage");
  run.Shot();
  Click(run.Control(L"NextButton"));
  // The walk's script has no KillVexil, which a package's script must have:
  // the installation step shows the script error and ends with exit code 3
  // before installing.
  EXPECT_NE(run.Answer(L"OK", 10000).find(L"Could not call proc"), std::wstring::npos);
  EXPECT_EQ(run.Wait(), 3);
  const std::string log = run.LogText();
  EXPECT_NE(log.find("CancelButtonClick kept the ready page"), std::string::npos);
  EXPECT_NE(log.find("Could not call proc"), std::string::npos);
  EXPECT_EQ(log.find("Starting the installation process."), std::string::npos);
}

// The pages package's script pages through the visible wizard (run under Xvfb
// by tests/scripts/script_pages_gui.sh, not by wizard_walk.sh): what is typed
// and chosen on each page reaches the script's NextButtonClick, and the events
// the script set on standard controls fire with the keys, buttons and
// positions of the input.

// Waits until `wnd` is gone; false when it stayed.
bool WaitGone(HWND wnd, DWORD ms = 5000) {
  for (DWORD waited = 0; IsWindow(wnd) && waited < ms; waited += 20) Sleep(20);
  return !IsWindow(wnd);
}

// The file name box of the system's file-open dialog: its only visible edit.
HWND FileNameEdit(HWND dialog) {
  for (HWND e : FindAllOfClass(dialog, L"Edit"))
    if (IsVisible(e)) return e;
  return nullptr;
}

// Next on the memo page: the script's progress page shows for a few seconds
// while the script works (and handles messages only now and then), so the
// page is watched without waiting for the program.
bool ClickToProgressPage(TSetupRun& run) {
  PostMessageW(run.Control(L"NextButton"), BM_CLICK, 0, 0);
  for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(50))
    if (run.Page() == L"ProgressPage") return true;
  return false;
}

bool HasLine(const std::string& log, const std::string& line) {
  // log lines are "date time   text" and end with CR LF
  return log.find(line + "\r\n") != std::string::npos;
}

TEST(ScriptPagesWalk, ValuesTypedIntoThePagesReachTheScript) {
  TSetupRun run(L"pages", L"/LANG=en", L"Orvo Demo Setup");
  run.SetTitle(L"Orvo Demo Setup");
  ASSERT_NE(run.Wizard(), nullptr);
  ASSERT_EQ(run.Next(), L"QueryPage");
  EXPECT_EQ(GetText(run.Control(L"PageNameLabel")), L"Your account");
  HWND name = run.Control(L"QueryName"), password = run.Control(L"QueryPassword");
  ASSERT_TRUE(name && password);
  EXPECT_EQ(GetWindowLongW(name, GWL_STYLE) & ES_PASSWORD, 0);
  EXPECT_NE(GetWindowLongW(password, GWL_STYLE) & ES_PASSWORD, 0);
  // the script's OnKeyPress turns '#' into '-'
  Type(name, L"Ada#1");
  Type(password, L"s3cret");
  EXPECT_EQ(GetText(name), L"Ada-1");

  ASSERT_EQ(run.Next(), L"OptionPage");
  HWND options = run.Control(L"OptionList");
  ASSERT_EQ(ListCount(options), 3);
  EXPECT_EQ(RowState(options, 0), 1);
  MouseClick(options, 30, ListRowCenterY(options, 2));
  Settle(run.Wizard());
  EXPECT_EQ(RowState(options, 0), 0);
  EXPECT_EQ(RowState(options, 2), 1);

  ASSERT_EQ(run.Next(), L"DirPage");
  Type(run.Control(L"DirEdit0"), L"C:\\Orvo Pages Data");
  EXPECT_EQ(GetText(run.Control(L"DirButton0")), L"B&rowse...");
  EXPECT_EQ(GetText(run.Control(L"DirButton1")), L"Browse...");
  // The second row's Browse: the folder dialog opens at the row's folder;
  // its parent folder is chosen in the tree and OK puts it into the edit.
  EXPECT_EQ(GetText(run.Control(L"DirEdit1")), L"C:\\windows\\system32");
  Click(run.Control(L"DirButton1"));
  HWND browse = run.Box(5000);
  ASSERT_NE(browse, nullptr);
  EXPECT_EQ(GetText(browse), L"Browse for Folder");
  HWND tree = FindByName(browse, L"FolderTreeView");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(GetText(FindByName(browse, L"PathEdit")), L"C:\\windows\\system32");
  EXPECT_TRUE(IsVisible(FindByName(browse, L"NewFolderButton")));
  HTREEITEM selected = TreeView_GetSelection(tree);
  ASSERT_NE(selected, nullptr);
  HTREEITEM parent = TreeView_GetParent(tree, selected);
  ASSERT_NE(parent, nullptr);
  TreeView_SelectItem(tree, parent);
  Settle(browse);
  EXPECT_EQ(GetText(FindByName(browse, L"PathEdit")), L"C:\\windows");
  run.ShotOf(browse, L"browse-folder");
  Click(FindByName(browse, L"OKButton"));
  EXPECT_TRUE(WaitGone(browse));
  EXPECT_EQ(GetText(run.Control(L"DirEdit1")), L"C:\\windows");

  ASSERT_EQ(run.Next(), L"FilePage");
  // Browse: the system's file-open dialog; a file chosen there and OK.
  Click(run.Control(L"FileButton0"));
  HWND open = run.Box(5000);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(GetText(open), L"Browse...");
  HWND file = FileNameEdit(open);
  ASSERT_NE(file, nullptr);
  run.ShotOf(open, L"browse-file");
  SetText(file, L"C:\\windows\\win.ini");
  Click(GetDlgItem(open, IDOK));
  EXPECT_TRUE(WaitGone(open));
  Settle(run.Wizard());
  EXPECT_EQ(GetText(run.Control(L"FileEdit0")), L"C:\\windows\\win.ini");

  ASSERT_EQ(run.Next(), L"MsgPage");
  HWND panel = run.Control(L"EventPanel");
  ASSERT_NE(panel, nullptr);
  MouseMove(panel, 7, 9);
  MouseClick(panel, 11, 12);
  DoubleClick(panel, 13, 14);

  ASSERT_EQ(run.Next(), L"MemoPage");
  EXPECT_NE(GetText(run.Control(L"NotesMemo")).find(L"pages of every kind."), std::wstring::npos);
  // Next: the script shows its progress page while it works (without
  // buttons), then the walk goes on to the options page.
  run.Shot();
  ASSERT_TRUE(ClickToProgressPage(run));
  EXPECT_FALSE(IsVisible(run.Control(L"NextButton")));
  EXPECT_FALSE(IsVisible(run.Control(L"CancelButton")));
  run.Shot();
  // the progress page hides again: back to the memo page, and on
  EXPECT_EQ(run.WaitForPage(L"SelectDirPage", 15000), L"SelectDirPage");
  SetText(run.Control(L"DirEdit"), L"C:\\Orvo Walk Pages");
  while (run.Page() != L"ReadyPage" && run.Page() != L"?") run.Next();
  ASSERT_EQ(run.Page(), L"ReadyPage");
  Click(run.Control(L"NextButton"));
  FinishAfterInstall(run);

  const std::string log = run.LogText();
  for (const char* line : {"Query: Ada-1|s3cret", "Option: 2", "Dir: C:\\Orvo Pages Data|C:\\windows",
                           "File: C:\\windows\\win.ini", "Progress done",
                           // keys: 'A' (65) and '3' (51, the key of '#') with their characters
                           "KeyDown QueryName 65 -", "KeyPress QueryName A", "KeyUp QueryName 65 -",
                           "KeyDown QueryName 51 -", "KeyPress QueryName #", "KeyUp QueryName 51 -",
                           "Change QueryName Ada-", "Change QueryName Ada-1",
                           // the mouse: button 0 is mbLeft
                           "MouseMove EventPanel 7,9", "MouseDown EventPanel 0 11,12", "MouseUp EventPanel 0 11,12",
                           "Click EventPanel", "DblClick EventPanel", "MouseUp EventPanel 0 13,14"})
    EXPECT_TRUE(HasLine(log, line)) << line;
  // each value once, in the order of the pages
  const size_t query = log.find("Query: "), option = log.find("Option: "), dir = log.find("Dir: "),
               fileAt = log.find("File: ");
  EXPECT_LT(query, option);
  EXPECT_LT(option, dir);
  EXPECT_LT(dir, fileAt);
  EXPECT_EQ(log.find("Query: ", query + 1), std::string::npos);
  EXPECT_EQ(log.find("Script error"), std::string::npos);
  EXPECT_EQ(log.find("raised an exception"), std::string::npos);
}

// The same pages in German, for the pictures: captions, prompts and the
// Browse buttons in the wizard's language; the run is cancelled at the end.
TEST(ScriptPagesWalk, GermanPages) {
  TSetupRun run(L"pages", L"/LANG=de", L"Setup - Orvo Demo");
  run.SetTitle(L"Setup - Orvo Demo");
  run.SetPackageName(L"pages-de");
  ASSERT_NE(run.Wizard(), nullptr);
  ASSERT_EQ(run.Next(), L"QueryPage");
  EXPECT_EQ(GetText(run.Control(L"PageNameLabel")), L"Ihr Konto");
  Type(run.Control(L"QueryName"), L"Grete");
  ASSERT_EQ(run.Next(), L"OptionPage");
  EXPECT_EQ(ListItemText(run.Control(L"OptionList"), 2), L"Gro\u00df, mit allen Extras, die das Paket mitbringt");
  ASSERT_EQ(run.Next(), L"DirPage");
  EXPECT_EQ(GetText(run.Control(L"DirButton0")), L"Du&rchsuchen...");
  EXPECT_EQ(GetText(run.Control(L"DirButton1")), L"Durchsuchen...");
  Type(run.Control(L"DirEdit0"), L"C:\\Orvo Daten");
  ASSERT_EQ(run.Next(), L"FilePage");
  SetText(run.Control(L"FileEdit0"), L"C:\\windows\\win.ini");
  ASSERT_EQ(run.Next(), L"MsgPage");
  ASSERT_EQ(run.Next(), L"MemoPage");
  run.Shot();
  ASSERT_TRUE(ClickToProgressPage(run));
  run.Shot();
  // the progress page hides again: back to the memo page, and on
  EXPECT_EQ(run.WaitForPage(L"SelectDirPage", 15000), L"SelectDirPage");
  Click(run.Control(L"CancelButton"));
  run.Answer(L"&Yes");
  EXPECT_EQ(run.Wait(), 2);
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

// Not a check: scripts/screenshots.sh runs it to take a picture of every page
// it can reach (ORVO_WALK_PACKAGE, ORVO_WALK_ARGS, ORVO_WALK_TITLE, ORVO_WALK_SHOTS).
TEST(WizardPictures, DISABLED_EveryPage) {
  TSetupRun run(Env("ORVO_WALK_PACKAGE"), Env("ORVO_WALK_ARGS"), L"");
  run.SetTitle(Env("ORVO_WALK_TITLE"));
  ASSERT_NE(run.Wizard(), nullptr);
  for (int i = 0; i < 16; ++i) {
    const std::wstring page = run.Page();
    if (page == L"LicensePage") {
      Click(run.Control(L"CBLicense"));
      // The agreement window over the wizard, opened by its link.
      if (HWND link = run.Control(L"EULALink2"); link && IsVisible(link)) {
        MouseClick(link, 3, 3);
        if (HWND agreement = run.Box(5000)) {
          Settle(agreement);
          Sleep(500);
          Capture(agreement, Env("ORVO_WALK_SHOTS") + L"\\" + Env("ORVO_WALK_PACKAGE") + L"-agreement.bmp");
          Click(FindByName(agreement, L"CloseTntBtn"));
          for (int k = 0; k < 100 && IsWindow(agreement); ++k) Sleep(20);
        }
      }
    }
    if (page == L"PasswordPage") SetText(run.Control(L"PasswordEdit"), L"secret");
    if (page == L"UserInfoPage") SetText(run.Control(L"UserInfoNameEdit"), L"Ann Walker");
    if (page == L"SelectComponentsPage") {
      SetFocus(run.Control(L"TypesCombo"));
      KeyToFocus(run.Wizard(), VK_DOWN);  // the custom type shows the list
    }
    Settle(run.Wizard());
    if (page == L"ReadyPage") {
      run.Shot();
      break;
    }
    if (page == L"SelectDirPage") {
      // The folder dialog over the wizard.
      Click(run.Control(L"DirBrowseButton"));
      if (HWND browse = run.Box(5000)) {
        Settle(browse);
        Sleep(500);
        Capture(browse, Env("ORVO_WALK_SHOTS") + L"\\" + Env("ORVO_WALK_PACKAGE") + L"-browse.bmp");
        Click(FindByName(browse, L"CancelButton"));
        for (int k = 0; k < 100 && IsWindow(browse); ++k) Sleep(20);
      }
    }
    run.Next();
  }
  TerminateProcess(OpenProcess(PROCESS_TERMINATE, FALSE, run.Pid()), 9);
}

}  // namespace
}  // namespace orvo
