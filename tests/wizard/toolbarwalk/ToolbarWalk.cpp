// A real wizard with the toolbar offer, walked from another process as a user
// would: the license accepted, the offer's box (checked from the remembered
// choice) kept, Install; a failed toolbar installation shows the failure
// dialog, which OK closes; the finished page ends the run with exit code 0.
// tests/scripts/toolbar_walk.sh builds the packages and checks the outcome.
// ORVO_TB_SETUP: the package's setup.exe; ORVO_TB_LOG: the log to write;
// ORVO_TB_DIR: the folder to install to; ORVO_TB_FAILURE: "1" when the
// toolbar's installation is to fail.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

const wchar_t* const kPages[] = {L"WelcomePage", L"LicensePage", L"SelectDirPage", L"SelectComponentsPage",
                                 L"SelectProgramGroupPage", L"SelectTasksPage", L"ReadyPage", L"InstallingPage",
                                 L"FinishedPage", L"CustomInfoPage"};

struct TRun {
  TProcess process;
  HWND wizard = nullptr;
  explicit TRun(const std::wstring& cmd) : process(cmd) {
    wizard = WaitForWindow(process.Id(), L"", L"Orvo Demo Setup", 20000);
  }
  HWND Control(const wchar_t* name) { return FindByName(wizard, name); }
  std::wstring Page() {
    for (const wchar_t* p : kPages)
      if (HWND h = Control(p); h && IsVisible(h)) return p;
    return L"?";
  }
  std::wstring WaitPageChange(const std::wstring& from, DWORD ms) {
    const DWORD start = GetTickCount();
    do {
      Settle(wizard);
      const std::wstring now = Page();
      if (now != from) return now;
      if (WaitForOtherWindow(process.Id(), wizard, 0)) return now;
    } while (GetTickCount() - start < ms);
    return Page();
  }
  std::wstring Next() {
    const std::wstring from = Page();
    Click(Control(L"NextButton"));
    return WaitPageChange(from, 5000);
  }
};

TEST(ToolbarWalk, CheckedOfferIsInstalledAfterTheFiles) {
  const bool failure = Env("ORVO_TB_FAILURE") == L"1";
  TRun run(L"\"" + Env("ORVO_TB_SETUP") + L"\" /LANG=en \"/LOG=" + Env("ORVO_TB_LOG") + L"\"");
  ASSERT_NE(run.wizard, nullptr);
  ASSERT_EQ(run.Page(), L"WelcomePage");
  ASSERT_EQ(run.Next(), L"LicensePage");
  Click(run.Control(L"CBLicense"));
  Settle(run.wizard);
  ASSERT_EQ(run.Next(), L"CustomInfoPage");
  HWND box = run.Control(L"InstallGoogleRBtn");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(ButtonCheck(box), BST_CHECKED);  // the remembered choice
  ASSERT_EQ(run.Next(), L"SelectDirPage");
  SetText(run.Control(L"DirEdit"), Env("ORVO_TB_DIR"));
  std::wstring page = run.Next();
  for (int i = 0; i < 4 && page != L"ReadyPage"; ++i) page = run.Next();
  ASSERT_EQ(page, L"ReadyPage");
  Click(run.Control(L"NextButton"));
  if (failure) {
    HWND dlg = WaitForWindow(run.process.Id(), L"", L"Google Toolbar Install Failed", 60000);
    ASSERT_NE(dlg, nullptr) << "no failure dialog";
    HWND ok = FindByName(dlg, L"OkButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(IsVisible(ok));
    EXPECT_FALSE(IsVisible(FindByName(dlg, L"SkipButton")));
    Click(ok);
    for (int i = 0; i < 100 && IsWindow(dlg); ++i) Sleep(20);
    EXPECT_FALSE(IsWindow(dlg));
  }
  EXPECT_EQ(run.WaitPageChange(L"InstallingPage", 60000) == L"FinishedPage" ? L"FinishedPage"
                                                                              : run.WaitPageChange(L"ReadyPage", 60000),
            L"FinishedPage");
  Click(run.Control(L"NextButton"));
  EXPECT_EQ(run.process.Wait(60000), 0);
}

}  // namespace
}  // namespace orvo
