// The dialogs driven by keyboard and mouse from another process through the UI
// test driver, as a user would; the demo program opens them with sample texts.
// These run one at a time (RUN_SERIAL): each needs to be the active window.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "UiDriver.h"
#include "base/Utf.h"

namespace orvo {
namespace {

using namespace uitest;

// A new, empty folder: process ids repeat, so a folder an earlier run left
// under the same id is never taken over.
std::wstring TempDir(const wchar_t* name) {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  const std::wstring stem = std::wstring(base) + L"orvo-ui-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
  for (int n = 1;; ++n) {
    const std::wstring dir = stem + L"-" + std::to_wstring(n);
    if (CreateDirectoryW(dir.c_str(), nullptr) || GetLastError() != ERROR_ALREADY_EXISTS) return dir;
  }
}

std::wstring ReadResult(const std::wstring& path) {
  std::ifstream f(WideToUtf8(path), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string s = ss.str();
  if (s.empty()) {
    // The process runs under Wine like us: open it through the Windows API.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      char buf[4096];
      DWORD got = 0;
      ReadFile(h, buf, sizeof buf, &got, nullptr);
      s.assign(buf, got);
      CloseHandle(h);
    }
  }
  return Utf8ToWide(s);
}

void Touch(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(h);
}

std::wstring DemoCommand(const std::wstring& args, const std::wstring& result) {
  return L"\"" + WinPath(ORVO_UIDEMO) + L"\" " + args + L" --result \"" + result + L"\"";
}

int RowState(HWND list, int i) { return static_cast<int>(ListItemData(list, i) & 0xFF); }

std::wstring RowStates(HWND list) {
  std::wstring s;
  for (int i = 0; i < ListCount(list); ++i) s += static_cast<wchar_t>(L'0' + RowState(list, i));
  return s;
}

TEST(LanguageDialog, OffersTheDisplayableLanguagesSortedAndTakesTheChoice) {
  std::wstring res = TempDir(L"lang") + L"\\result.txt";
  TProcess p(DemoCommand(L"language", res));
  HWND dlg = WaitForWindow(p.Id(), L"", L"Setup Language");
  ASSERT_NE(dlg, nullptr);
  HWND combo = FindByName(dlg, L"LangCombo");
  ASSERT_NE(combo, nullptr);
  // The Cyrillic entry's code page is not the system's: it is left out.
  std::vector<std::wstring> want = {L"Deutsch", L"English", L"\u65E5\u672C\u8A9E"};
  if (GetACP() == 1251) want.insert(want.begin() + 2, L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439");
  EXPECT_EQ(ComboItems(combo), want);
  EXPECT_EQ(ListItemText(combo, ListSelection(combo)), L"English");
  EXPECT_EQ(GetText(FindByName(dlg, L"SelectLabel")), L"Choose the language to use while installing:");
  EXPECT_TRUE(WaitForFocus(dlg, combo));  // the first control takes the focus
  Key(combo, VK_DOWN);
  Key(combo, VK_RETURN);  // the default button
  ASSERT_EQ(p.Wait(10000), 0);
  EXPECT_EQ(ReadResult(res), L"ok 2");
}

TEST(LanguageDialog, EscapeCancels) {
  std::wstring res = TempDir(L"langesc") + L"\\result.txt";
  TProcess p(DemoCommand(L"language --active 1", res));
  HWND dlg = WaitForWindow(p.Id(), L"", L"Setup Language");
  ASSERT_NE(dlg, nullptr);
  HWND combo = FindByName(dlg, L"LangCombo");
  EXPECT_EQ(ListItemText(combo, ListSelection(combo)), L"Deutsch");
  Key(combo, VK_ESCAPE);
  ASSERT_EQ(p.Wait(10000), 0);
  EXPECT_EQ(ReadResult(res), L"cancel");
}

TEST(DiskPrompt, RefusesOkUntilTheSliceFileIsThere) {
  std::wstring dir = TempDir(L"disk");
  std::wstring res = dir + L"\\result.txt";
  std::wstring disk = dir + L"\\disk2";
  CreateDirectoryW(disk.c_str(), nullptr);
  DeleteFileW((disk + L"\\setup-2.bin").c_str());
  TProcess p(DemoCommand(L"disk --dir \"" + disk + L"\" --file setup-2.bin", res));
  HWND dlg = WaitForWindow(p.Id(), L"", L"Setup Needs the Next Disk");
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(GetText(FindByName(dlg, L"SelectDiskLabel")).substr(0, 29), L"Insert disk 2 and click OK.\n\n");
  HWND edit = FindByName(dlg, L"PathEdit");
  EXPECT_EQ(GetText(edit), disk);
  // The autorun question and the end of the session are refused while it shows.
  EXPECT_EQ(SendMessageW(dlg, RegisterWindowMessageW(L"QueryCancelAutoPlay"), 0, 0), 1);
  EXPECT_EQ(SendMessageW(dlg, WM_QUERYENDSESSION, 0, 0), 0);

  Click(FindByName(dlg, L"OKButton"));
  HWND box = WaitForOtherWindow(p.Id(), dlg);
  ASSERT_NE(box, nullptr);
  std::wstring boxText;
  for (HWND s : FindAllOfClass(box, L"Static")) boxText += GetText(s);
  EXPECT_NE(boxText.find(L"\"setup-2.bin\" was not found in \"" + disk + L"\""), std::wstring::npos) << boxText;
  Click(GetDlgItem(box, IDOK));
  EXPECT_TRUE(p.Running());
  EXPECT_TRUE(IsWindowVisible(dlg));

  // Browse opens the system's folder browser; its OK puts the chosen folder back
  // into the edit. Known Wine difference: its browser starts at the folder it
  // is given but, while it fills its tree lazily, may move the selection up to
  // the profile folder, so the folder that comes back is checked to be a real
  // folder rather than the exact start folder.
  Click(FindByName(dlg, L"BrowseButton"));
  HWND browser = WaitForOtherWindow(p.Id(), dlg);
  ASSERT_NE(browser, nullptr);
  for (int i = 0; i < 250 && !IsWindowVisible(browser); ++i) Sleep(20);
  ASSERT_TRUE(IsWindowVisible(browser));
  SetText(edit, L"changed meanwhile");
  Click(GetDlgItem(browser, IDOK));
  EXPECT_FALSE(IsWindow(browser));
  const std::wstring chosen = GetText(edit);
  const DWORD attr = GetFileAttributesW(chosen.c_str());
  EXPECT_TRUE(attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) << chosen;
  EXPECT_TRUE(chosen == disk || disk.rfind(chosen + L"\\", 0) == 0) << chosen;

  Touch(disk + L"\\setup-2.bin");
  SetText(edit, L"  " + disk + L"\\\\ ");  // trimmed, trailing backslashes removed
  Click(FindByName(dlg, L"OKButton"));
  ASSERT_EQ(p.Wait(10000), 0);
  EXPECT_EQ(ReadResult(res), L"ok " + disk);
}

TEST(DiskPrompt, CancelOnlyWhenLeavingIsConfirmed) {
  std::wstring dir = TempDir(L"diskcancel");
  std::wstring res = dir + L"\\result.txt";
  TProcess p(DemoCommand(L"disk --dir \"" + dir + L"\" --file setup-2.bin", res));
  HWND dlg = WaitForWindow(p.Id(), L"", L"Setup Needs the Next Disk");
  ASSERT_NE(dlg, nullptr);
  Key(FindByName(dlg, L"PathEdit"), VK_ESCAPE);
  HWND box = WaitForOtherWindow(p.Id(), dlg);
  ASSERT_NE(box, nullptr);
  Click(GetDlgItem(box, IDNO));  // stay
  EXPECT_TRUE(p.Running());
  EXPECT_TRUE(IsWindowVisible(dlg));
  Click(FindByName(dlg, L"CancelButton"));
  box = WaitForOtherWindow(p.Id(), dlg);
  ASSERT_NE(box, nullptr);
  Click(GetDlgItem(box, IDYES));
  ASSERT_EQ(p.Wait(10000), 0);
  EXPECT_EQ(ReadResult(res), L"cancel");
}

TEST(CheckListDialog, ListModeByMouse) {
  std::wstring res = TempDir(L"cl") + L"\\result.txt";
  TProcess p(DemoCommand(L"checklist", res));
  HWND dlg = WaitForWindow(p.Id(), L"", L"Select Components");
  ASSERT_NE(dlg, nullptr);
  HWND list = FindByName(dlg, L"ComponentsList");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ListItemText(list, 1), L"Help files");
  EXPECT_EQ(RowStates(list), L"121011000");
  MouseClick(list, 60, ListRowCenterY(list, 3));  // German help: the parent becomes checked
  EXPECT_EQ(RowStates(list), L"111111000");
  MouseClick(list, 60, ListRowCenterY(list, 6));  // the other radio
  MouseClick(list, 60, ListRowCenterY(list, 8));  // disabled: nothing
  MouseClick(list, 60, ListRowCenterY(list, 0));  // disabled: nothing
  EXPECT_EQ(RowStates(list), L"111110100");
  Key(list, VK_RETURN);
  ASSERT_EQ(p.Wait(10000), 0);
  EXPECT_EQ(ReadResult(res), L"ok 111110100 2");
}

TEST(CheckListDialog, ButtonModeByMouseAndKeyboard) {
  std::wstring res = TempDir(L"clb") + L"\\result.txt";
  TProcess p(DemoCommand(L"checklist --buttons", res));
  HWND dlg = WaitForWindow(p.Id(), L"", L"Select Components");
  ASSERT_NE(dlg, nullptr);
  HWND list = FindByName(dlg, L"ComponentsList");
  ASSERT_NE(list, nullptr);
  // Pressed on one row and released on another: nothing.
  MouseDown(list, 60, ListRowCenterY(list, 3));
  MouseMove(list, 60, ListRowCenterY(list, 2));
  MouseUp(list, 60, ListRowCenterY(list, 2));
  EXPECT_EQ(RowStates(list), L"121011000");
  EXPECT_EQ(ListSelection(list), 3);
  Key(list, VK_SPACE);  // Space toggles the selected row when released
  EXPECT_EQ(RowStates(list), L"111111000");
  AltKey(list, L'm');  // the accelerator of "&Modern"
  EXPECT_EQ(RowStates(list), L"111110100");
  EXPECT_EQ(ListSelection(list), 6);
  Key(list, VK_RETURN);
  ASSERT_EQ(p.Wait(10000), 0);
  EXPECT_EQ(ReadResult(res), L"ok 111110100 2");
}

TEST(ControlsDialog, NotebookPagesAndTypedText) {
  std::wstring res = TempDir(L"ctl") + L"\\result.txt";
  TProcess p(DemoCommand(L"controls", res));
  HWND dlg = WaitForWindow(p.Id(), L"", L"Orvo Setup controls");
  ASSERT_NE(dlg, nullptr);
  HWND page1 = FindByName(dlg, L"Page1"), page2 = FindByName(dlg, L"Page2");
  EXPECT_TRUE(IsVisible(page1));
  EXPECT_FALSE(IsVisible(page2));
  EXPECT_EQ(GetText(FindByName(dlg, L"PasswordEdit")), L"secret");
  EXPECT_TRUE(GetWindowLongW(FindByName(dlg, L"PasswordEdit"), GWL_STYLE) & ES_PASSWORD);
  AltKey(FindByName(dlg, L"Check"), L'w');
  HWND pw = FindByName(dlg, L"PasswordEdit");
  EXPECT_TRUE(WaitForFocus(dlg, pw));  // the label's accelerator focused its edit
  SetText(pw, L"typed");
  Click(FindByName(dlg, L"Check"));
  EXPECT_EQ(ButtonCheck(FindByName(dlg, L"Check")), BST_CHECKED);
  Click(FindByName(dlg, L"PageButton"));
  EXPECT_FALSE(IsVisible(page1));
  EXPECT_TRUE(IsVisible(page2));
  HWND viewer = FindByName(dlg, L"Viewer");
  EXPECT_EQ(GetText(viewer).substr(0, 9), L"Rich text");
  Click(FindByName(dlg, L"OKButton"));
  ASSERT_EQ(p.Wait(10000), 0);
  EXPECT_EQ(ReadResult(res).substr(0, 13), L"ok typed 0 1 ");
}

}  // namespace
}  // namespace orvo
