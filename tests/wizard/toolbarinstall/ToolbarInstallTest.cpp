// The toolbar's installation step with the wizard form in this process and
// the local server of run_with_server.py: the outcome written as
// "InstallInfo" for a refused offer (with its reasons), an unchecked box, a
// downloaded installer that is signed by the build's publisher (started,
// quoted, hidden) or is not (deleted, failure dialog), a server error, a skip
// through the installing page's Skip button, and a packaged installer the
// package does not carry. The installing page's download controls are hidden
// again afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "formats/MessagesBlock.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "setup/Logging.h"
#include "setup/MainFormToolbar.h"
#include "setup/MsgBox.h"
#include "setup/SetupSession.h"
#include "vendor/DownloadThread.h"
#include "vendor/SignedProgram.h"
#include "vendor/SkipDialogForm.h"
#include "win/Application.h"
#include "wizard/WizardForm.h"

namespace orvo {

// This program's build names the test certificate's publisher.
std::wstring ToolbarPublisher() { return L"Orvo Test Publisher"; }

namespace {

struct TFakeHost : TWizardHost {
  bool Install() override { return false; }
  void Finish() override {}
  void CloseQuery() override {}
  bool PreviousInstallNotCompleted() override { return false; }
  bool PostInstallReached() const override { return false; }
  void ShowAbout() override {}
};

struct TFakeScript : TSetupCodeRunner {
  bool FunctionExists(const std::string&) override { return false; }
  bool RunBooleanFunction(const std::string&, const std::vector<std::string>&, bool, bool d) override { return d; }
  std::string RunStringFunction(const std::string&, const std::vector<std::string>&, bool,
                                const std::string& d) override {
    return d;
  }
  int RunIntegerFunction(const std::string&, const std::vector<std::string>&, bool, int d) override { return d; }
  void RunProcedure(const std::string&, const std::vector<std::string>&, bool) override {}
  bool RunCheckFunction(const std::string&, const TExprParams&) override { return false; }
  void RunCheckProcedure(const std::string&, const TExprParams&) override {}
};

int QuietBox(const std::wstring&, const std::wstring&, UINT) { return IDOK; }

std::string Env(const char* name) {
  char buf[512];
  const DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

std::string Server() {
  const std::string s = Env("ORVO_VENDOR_UI_SERVER");
  if (s.rfind("http://127.0.0.1:", 0) != 0) std::abort();  // no test reaches beyond this machine
  return s;
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string InstallInfo() {
  char buf[256] = "";
  DWORD size = sizeof buf, type = 0;
  if (RegGetValueA(HKEY_CURRENT_USER, kToolbarInstallInfoKey, kToolbarInstallInfoValue, RRF_RT_ANY, &type, buf,
                   &size) != ERROR_SUCCESS || type != REG_SZ)
    return "(none)";
  return buf;
}

// The dialogs as the test sees them.
int gFailures = 0, gSkipQuestions = 0;
bool gAnswerSkip = false;
bool AskSkip(const TSkipDialogTexts& t) {
  ++gSkipQuestions;
  EXPECT_EQ(t.Caption, L"Skip Google Toolbar Installation?");
  EXPECT_EQ(t.Skip, L"Skip");
  EXPECT_EQ(t.Continue, L"Continue");
  return gAnswerSkip;
}
void ShowFailure(const TSkipDialogTexts& t) {
  ++gFailures;
  EXPECT_EQ(t.Caption, L"Google Toolbar Install Failed");
  EXPECT_EQ(t.Message, L"Google Toolbar could not be installed. Vexil will be installed on your computer as normal");
}

// First Continue (the download goes on), then Skip.
TWizardForm* gCurrent;
int gClicks;
void CALLBACK ClickSkip(HWND, UINT, UINT_PTR, DWORD) {
  if (!gCurrent->SkipButton->Visible() || gClicks >= 2) return;
  gAnswerSkip = ++gClicks == 2;
  gCurrent->SkipButton->Click();
}

class ToolbarInstall : public ::testing::Test {
protected:
  void SetUp() override {
    TApplication::Instance().Initialize();
    ResetSetupSessionForTest();
    SetMessageBoxFunction(&QuietBox);
    RegDeleteKeyA(HKEY_CURRENT_USER, kToolbarInstallInfoKey);
    auto& h = SetupData.Header;
    h.AppName = ExpandedAppName = "Test App";
    h.AppVerName = ExpandedAppVerName = "Test App 1.0";
    h.DefaultDirName = "C:\\Test App";
    h.ToolbarOfferEnabled = true;
    h.ToolbarDownloadLanguages = "en;de";
    WinDir = "C:\\windows";
    SetupParams = {"setup.exe"};
    TSetupLanguageEntry e;
    e.Name = "en";
    TSetupMessageTable t;
    for (int i = 0; i < kSetupMessageCount; ++i) t[i] = "#" + std::to_string(i);
    t[msgDownloadFailed] = "Download of setup data has failed (%s error %d). Please try again later.";
    t[msgButtonOK] = "OK";
    e.Data = BuildMessagesBlock(t);
    SetupData.LanguageEntries.push_back(e);
    ActiveLanguage = 0;
    AssignSetupMessages(e.Data);
    DecodeMessagesToUnicode();
    ActiveLanguageEntry = e;
    CodeRunner = std::make_unique<TFakeScript>();
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    TempInstallDir = std::string(tmp) + "orvo tb " + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(TempInstallDir.c_str(), nullptr);
    record_ = TempInstallDir + "-record.txt";
    DeleteFileA(record_.c_str());
    SetEnvironmentVariableA("ORVO_TOOLBAR_RECORD", record_.c_str());
    AskSkipFunction = &AskSkip;
    ShowFailureFunction = &ShowFailure;
    gFailures = gSkipQuestions = 0;
    gAnswerSkip = false;
    TDownloadThread::ResetReportClock();
    // The server hands out the fixtures.
    const std::string serve = Env("ORVO_HTTP_SERVE");
    CopyFileA(ORVO_SIGNED_TOOLBAR, (serve + "\\signed.exe").c_str(), FALSE);
    CopyFileA(ORVO_FAKE_TOOLBAR, (serve + "\\unsigned.exe").c_str(), FALSE);
    wizard = new TWizardForm(nullptr, host);
  }
  void TearDown() override {
    delete wizard;
    wizard = nullptr;
    CodeRunner.reset();
    SetMessageBoxFunction(nullptr);
    AskSkipFunction = &AskSkipModal;
    ShowFailureFunction = &ShowFailureModal;
    RegDeleteKeyA(HKEY_CURRENT_USER, kToolbarInstallInfoKey);
    for (const char* f : {"signed.exe", "unsigned.exe", "trickle.exe"})
      DeleteFileA((TempInstallDir + "\\" + f).c_str());
    RemoveDirectoryA(TempInstallDir.c_str());
    DeleteFileA(record_.c_str());
    ResetSetupSessionForTest();
  }
  TToolbarOutcome Run(bool offered, bool checked, uint32_t reasons = 0) {
    return InstallToolbar(*wizard, TToolbarStepState{offered, reasons, checked});
  }
  std::string WaitForRecord() {
    for (int i = 0; i < 100 && !Exists(record_); ++i) Sleep(50);
    Sleep(100);
    return ReadAll(record_);
  }
  void ExpectDownloadControlsHidden() {
    EXPECT_FALSE(wizard->SkipButton->Visible());
    EXPECT_FALSE(wizard->GoogleLbl1->Visible());
    EXPECT_FALSE(wizard->GoogleLbl2->Visible());
    EXPECT_FALSE(wizard->GoogleNewStaticText->Visible());
  }
  TFakeHost host;
  TWizardForm* wizard = nullptr;
  std::string record_;
};

TEST_F(ToolbarInstall, NotOfferedOrNotCheckedWritesTheOutcomeOnly) {
  struct Case {
    bool offered, checked;
    uint32_t reasons;
    TToolbarOutcome outcome;
    const char* value;
  } cases[] = {
      {false, true, 0x11, TToolbarOutcome::NotOffered, "google-toolbar:notoffered;toolbarpresent;iebelowminversion"},
      {false, false, 0, TToolbarOutcome::NotOffered, "google-toolbar:notoffered"},
      {true, false, 0x11, TToolbarOutcome::NotInstalled, "google-toolbar:offered-notinstalled"},
  };
  SetupData.Header.ToolbarInstallerURLNT = Server() + "/dl/file/signed.exe";
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.offered, c.checked, c.reasons), c.outcome) << c.value;
    EXPECT_EQ(InstallInfo(), c.value);
  }
  Sleep(300);
  EXPECT_FALSE(Exists(record_)) << "an installer was started";
  EXPECT_EQ(gFailures, 0);
}

// Signed by the build's publisher: downloaded into the temporary folder
// (whose name has blanks) and started hidden with its quoted path.
TEST_F(ToolbarInstall, ASignedDownloadIsStarted) {
  SetupData.Header.ToolbarInstallerURLNT = Server() + "/dl/file/signed.exe";
  EXPECT_EQ(Run(true, true), TToolbarOutcome::Installed);
  EXPECT_EQ(InstallInfo(), "google-toolbar:offered-installed");
  const std::string path = TempInstallDir + "\\signed.exe";
  EXPECT_EQ(WaitForRecord(), "\"" + path + "\" /q /-b /r:B|show=0\n");
  EXPECT_EQ(gFailures, 0);
  EXPECT_EQ(wizard->ProgressGauge->Position(), wizard->ProgressGauge->Max());
  EXPECT_EQ(wizard->StatusLabel->Caption(), L"Installing Google Toolbar...");
  EXPECT_EQ(wizard->InstallingLabel->Caption(),
            L"Google Toolbar is being installed and will appear the next time you open an Internet Explorer window.");
  ExpectDownloadControlsHidden();
}

// Unsigned, a server error, a name from the language that is not plain: not
// installed, the failure dialog, nothing started, nothing left.
TEST_F(ToolbarInstall, FailuresAreNotInstalled) {
  struct Case {
    std::string url;
    const char* file;
  } cases[] = {{Server() + "/dl/file/unsigned.exe", "unsigned.exe"},
               {Server() + "/dl/404/missing-<lang_name>.exe", "missing-en.exe"},
               {Server() + "/dl/ok/<lang_name>", "en"}};
  int failures = 0;
  for (const Case& c : cases) {
    SetupData.Header.ToolbarInstallerURLNT = c.url;
    EXPECT_EQ(Run(true, true), TToolbarOutcome::NotInstalled) << c.url;
    EXPECT_EQ(InstallInfo(), "google-toolbar:offered-notinstalled") << c.url;
    EXPECT_EQ(gFailures, ++failures) << c.url;
    EXPECT_FALSE(Exists(TempInstallDir + "\\" + c.file)) << c.url;
    ExpectDownloadControlsHidden();
  }
  // A name that would leave the folder is refused before any download.
  SetupData.Header.ToolbarInstallerURLNT = Server() + "/dl/ok/..";
  EXPECT_EQ(Run(true, true), TToolbarOutcome::NotInstalled);
  EXPECT_EQ(gFailures, ++failures);
  Sleep(300);
  EXPECT_FALSE(Exists(record_)) << "an installer was started";
}

// The installing page's Skip button during a slow download: the question,
// then the failure dialog and "offered-notinstalled"; Continue goes on.
TEST_F(ToolbarInstall, SkipButtonEndsTheDownload) {
  SetupData.Header.ToolbarInstallerURLNT = Server() + "/dl/trickle/trickle.exe";
  gCurrent = wizard;
  gClicks = 0;
  UINT_PTR timer = SetTimer(nullptr, 0, 400, &ClickSkip);
  EXPECT_EQ(Run(true, true), TToolbarOutcome::NotInstalled);
  KillTimer(nullptr, timer);
  EXPECT_EQ(gSkipQuestions, 2);
  EXPECT_EQ(gFailures, 1);
  EXPECT_EQ(InstallInfo(), "google-toolbar:offered-notinstalled");
  EXPECT_FALSE(Exists(TempInstallDir + "\\trickle.exe"));
  ExpectDownloadControlsHidden();
  // The server saw the connection end before the whole body.
  std::string rec;
  for (int i = 0; i < 200 && rec.find("trickle-ended") == std::string::npos; ++i, Sleep(50))
    rec = ReadAll(Env("ORVO_HTTP_RECORDS"));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(rec, m, std::regex("trickle-ended (\\d+) /dl/trickle/trickle.exe"))) << rec;
  EXPECT_LT(std::stoi(m[1]), 100000);
}

// The packaged branch on NT: the package must carry the file; one that does
// not is logged and not installed (failure dialog), and the step returns
// normally: the installation is not failed.
TEST_F(ToolbarInstall, APackagedInstallerThePackageLacks) {
  SetupData.Header.ToolbarInstallerURLNT = Server() + "/dl/file/GoogleToolbar_<lang_name>.exe";
  SetupData.Header.ToolbarPackagedLanguages = "en";
  WindowsVersion.IsNT = true;
  EXPECT_EQ(Run(true, true), TToolbarOutcome::NotInstalled);
  EXPECT_EQ(InstallInfo(), "google-toolbar:offered-notinstalled");
  EXPECT_EQ(gFailures, 1);
}

}  // namespace
}  // namespace orvo
