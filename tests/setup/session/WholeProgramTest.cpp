// orvosetup.exe as a whole program: copies of the engine beside packages,
// started with "/VERYSILENT /SUPPRESSMSGBOXES /LOG=file"; the full exit code
// and the log's exact lines are checked.
#include <gtest/gtest.h>

#include <windows.h>

#include "../../win/TestTempDir.h"
#include "TestPackage.h"
#include "win/FileFunc.h"

namespace orvo {
namespace {

// Gives an empty string for a variable that is unset or does not fit. When the buffer is too small
// the call returns the size it needs, which is never below sizeof buf, so the one comparison tells
// both cases apart.
std::string Env(const char* name) {
  char buf[MAX_PATH];
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  return n && n < sizeof buf ? std::string(buf, n) : std::string();
}

// Each test gets its own folder with a fresh copy of the engine. Run stores the switches it used
// in `tail` and Head builds the expected log opening from them, so Head describes the latest Run
// and must be called after it.
class WholeProgramTest : public ::testing::Test {
protected:
  test::TTempDir dir;
  std::string exe, logFile, tail;

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing build folder or a
    // failed copy is reported here and not as a wrong exit code.
    ASSERT_FALSE(Env("ORVO_BUILD_DIR").empty());
    // The tests write their package as setup-0.bin, which has to match this base name and lie in
    // the same folder.
    exe = dir.File("setup.exe");
    ASSERT_TRUE(CopyFileA(test::HostPath(Env("ORVO_BUILD_DIR") + "/src/setup/orvosetup.exe").c_str(), exe.c_str(),
                          FALSE));
    logFile = dir.File("run.log");
  }

  // Runs the copy; returns its exit code. `whileRunning` gets the process
  // before the wait (to answer its dialogs).
  DWORD Run(const std::string& args, void (*whileRunning)(HANDLE process) = nullptr, bool silent = true) {
    // Kept exactly as passed, quotes and spaces included, because the log repeats it. Run("")
    // gives /VERYSILENT /SUPPRESSMSGBOXES "/LOG=<dir>\run.log".
    tail = (args.empty() ? "" : args + " ") + (silent ? "/VERYSILENT /SUPPRESSMSGBOXES " : "") + "\"/LOG=" + logFile + "\"";
    std::string cmd = "\"" + exe + "\" " + tail;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.Path().c_str(), &si, &pi))
      return 0xDEAD;
    // Has to come before the wait: a run that shows a dialog does not end until somebody answers
    // it.
    if (whileRunning) whileRunning(pi.hProcess);
    const DWORD wait = WaitForSingleObject(pi.hProcess, 60000);
    // Stays in place when the process has not ended within 60 seconds, which tells a hang from a
    // failed start (0xDEAD) and from the exit codes the tests expect.
    DWORD code = 0xBEEF;
    if (wait == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    else TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
  }

  std::string Head() const {
    return "Log opened.\nSetup version: Orvo Setup version 5.0.7\nOriginal Setup EXE: " + exe +
           "\nSetup command line: " + tail + "\nWindows version: ...  (NT platform: Yes)\nUser privileges: Administrative\n";
  }
};

// The test package installs nothing (no application folder, no uninstaller):
// the installation step succeeds at once.
constexpr char kInstallingLine[] =
    "Starting the installation process.\nInstallation process succeeded.\nNeed to restart Windows? No\n";

TEST_F(WholeProgramTest, SuccessfulInitializationWalksTheSilentWizardThroughTheInstallation) {
  test::WritePackage(dir.File("setup-0.bin"), test::MakeSetupData());
  EXPECT_EQ(Run(""), 0u);
  const std::string log = test::LogText(logFile);
  const size_t created = log.find("Created temporary directory: ");
  ASSERT_NE(created, std::string::npos) << log;
  const size_t eol = log.find('\n', created);
  // 29 is the length of "Created temporary directory: ". The folder's name differs between runs,
  // so it is taken from the log and put into the expected text, which lets everything else be
  // compared exactly.
  const std::string tempDir = log.substr(created + 29, eol - created - 29);
  EXPECT_EQ(log, Head() + "Created temporary directory: " + tempDir + "\n" + kInstallingLine +
                     "Deinitializing Setup.\nLog closed.\n");
  EXPECT_FALSE(DirExists(tempDir));
  EXPECT_EQ(tempDir.substr(tempDir.size() - 4), ".tmp");
}

// No setup-0.bin is written here, so success means the data was found in original.exe. The 4096 on
// the command line must equal the prefix size given to WritePackage.
TEST_F(WholeProgramTest, LoaderModeReadsTheOriginalExecutableAtTheOffset) {
  test::WritePackage(dir.File("original.exe"), test::MakeSetupData(), 4096);
  EXPECT_EQ(Run("/SL4 123 \"" + dir.File("original.exe") + "\" 4096 0"), 0u);
  const std::string log = test::LogText(logFile);
  EXPECT_NE(log.find("Original Setup EXE: " + dir.File("original.exe") + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find(kInstallingLine), std::string::npos) << log;
}

// Finds the language dialog of the running setup and clicks the button `text`.
HWND FindDialog() {
  // 200 tries 50 ms apart, so about 10 seconds before giving up with null.
  for (int i = 0; i < 200; ++i) {
    if (HWND w = FindWindowW(nullptr, L"Select Setup Language")) return w;
    Sleep(50);
  }
  return nullptr;
}
// Gives up silently when the dialog or button never appears; the test then has to notice through
// the exit code of the run.
void Click(const wchar_t* text) {
  HWND dialog = FindDialog();
  if (!dialog) return;
  HWND button = FindWindowExW(dialog, nullptr, nullptr, text);
  // The window can be found before its buttons exist, so the button gets up to 5 more seconds.
  for (int i = 0; !button && i < 100; ++i) {
    Sleep(50);
    button = FindWindowExW(dialog, nullptr, nullptr, text);
  }
  // Posted and not sent, so this thread does not wait for whatever the click sets off in the other
  // process.
  if (button) PostMessageW(button, BM_CLICK, 0, 0);
}

// Carries the search terms into the EnumWindows callback and the result back out; `found` stays
// null when nothing matches.
struct TFindWindowOf {
  DWORD pid;
  const wchar_t* cls;
  HWND found;
};
BOOL CALLBACK FindWindowOf(HWND w, LPARAM lp) {
  auto* f = reinterpret_cast<TFindWindowOf*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  wchar_t name[64] = {};
  GetClassNameW(w, name, 64);
  if (owner == f->pid && IsWindowVisible(w) && lstrcmpW(name, f->cls) == 0) {
    f->found = w;
    // FALSE ends the enumeration, so the first match is kept.
    return FALSE;
  }
  return TRUE;
}
// A visible top-level window of class `cls` that belongs to process `pid`
// (tests of other processes run meanwhile).
HWND VisibleWindowOf(DWORD pid, const wchar_t* cls) {
  TFindWindowOf f{pid, cls, nullptr};
  EnumWindows(&FindWindowOf, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

// Three runs share one package with two languages: cancelling the language dialog ends with 1,
// cancelling later from the wizard ends with 2, and a silent run installs without asking.
TEST_F(WholeProgramTest, LanguageDialogChoosesOrCancels) {
  TSetupData data = test::MakeSetupData();
  test::AddGerman(data);
  data.Header.ShowLanguageDialog = slYes;
  test::WritePackage(dir.File("setup-0.bin"), data);
  // The last argument drops the silent switches; with them the dialog would not show and there
  // would be nothing to click.
  EXPECT_EQ(Run("", [](HANDLE) { Click(L"Cancel"); }, false), 1u);
  std::string log = test::LogText(logFile);
  EXPECT_NE(log.find("User privileges: Administrative\nGot EAbort exception.\nDeinitializing Setup.\nLog closed.\n"),
            std::string::npos)
      << log;
  // OK: the wizard shows; closing it asks, and Yes ends the run as cancelled.
  EXPECT_EQ(Run("", [](HANDLE process) {
              Click(L"OK");
              for (int i = 0; i < 200 && FindWindowW(nullptr, L"Select Setup Language"); ++i) Sleep(50);
              const DWORD pid = GetProcessId(process);
              HWND wizard = nullptr;
              for (int i = 0; i < 200 && !wizard; ++i)
                if (!(wizard = VisibleWindowOf(pid, L"OrvoWindow"))) Sleep(50);
              if (!wizard) return;
              // Closing brings up a question. A sent message could block here until it is
              // answered, and the answer comes from the loop below.
              PostMessageW(wizard, WM_CLOSE, 0, 0);
              for (int i = 0; i < 200; ++i) {
                // #32770 is the system's class for dialogs, message boxes included. One without a
                // Yes button is passed over and the search goes on.
                if (HWND box = VisibleWindowOf(pid, L"#32770")) {
                  // The ampersand that marks the access key is part of the button's window text,
                  // so it must be in the search text too.
                  if (HWND yes = FindWindowExW(box, nullptr, nullptr, L"&Yes")) {
                    PostMessageW(yes, BM_CLICK, 0, 0);
                    return;
                  }
                }
                Sleep(50);
              }
            }, false),
            2u);
  log = test::LogText(logFile);
  EXPECT_EQ(log.find(kInstallingLine), std::string::npos) << log;
  // Silent runs never show it.
  EXPECT_EQ(Run(""), 0u);
  EXPECT_NE(test::LogText(logFile).find(kInstallingLine), std::string::npos);
}

// No package is written, so the engine stands alone in its folder.
TEST_F(WholeProgramTest, MissingSetupDataGivesMessage150) {
  EXPECT_EQ(Run(""), 1u);
  EXPECT_EQ(test::LogText(logFile),
            Head() + "Defaulting to OK for suppressed message box (OK):\nThe file setup-0.bin is missing from the "
                     "installation directory. Please correct the problem or obtain a new copy of the program.\n"
                     "Got EAbort exception.\nDeinitializing Setup.\nLog closed.\n");
}

TEST_F(WholeProgramTest, DamagedSetupDataGivesMessage148Or149) {
  test::WritePackage(dir.File("setup-0.bin"), test::MakeSetupData());
  std::string bytes = test::ReadWholeFile(dir.File("setup-0.bin"));
  // XOR with a nonzero value changes each of these 40 bytes for certain, whatever they held, while
  // the file keeps its length and its first 200 bytes.
  for (size_t i = 200; i < 240; ++i) bytes[i] ^= 0x5A;
  test::WriteWholeFile(dir.File("setup-0.bin"), bytes);
  EXPECT_EQ(Run(""), 1u);
  EXPECT_EQ(test::LogText(logFile),
            Head() + "Defaulting to OK for suppressed message box (OK):\nThe setup files are corrupted. Please obtain "
                     "a new copy of the program.\nGot EAbort exception.\nDeinitializing Setup.\nLog closed.\n");
  // Now the whole file is just this text, and the run must report incompatible files as well as
  // corrupted ones.
  test::WriteWholeFile(dir.File("setup-0.bin"), "Orvo Setup Setup Data (4.0.0)");
  EXPECT_EQ(Run(""), 1u);
  EXPECT_EQ(test::LogText(logFile),
            Head() + "Defaulting to OK for suppressed message box (OK):\nThe setup files are corrupted, or are "
                     "incompatible with this version of Setup. Please correct the problem or obtain a new copy of "
                     "the program.\nGot EAbort exception.\nDeinitializing Setup.\nLog closed.\n");
}

}  // namespace
}  // namespace orvo
