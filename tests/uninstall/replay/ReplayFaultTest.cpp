// Failures of the system calls behind each record kind, made through the fault
// seam: the record's failure is logged or reported, the result turns false
// where the record was not undone, and the older records are still undone.
#include <windows.h>

#include "ReplayFixture.h"
#include "win/Syscall.h"

namespace orvo::test {
namespace {

using TLines = std::vector<std::string>;

// One row of the fault table: prepare sets up the system state and adds the record, the first call
// of api then fails with error while the log is replayed, and the remaining fields say what the
// replay must log, return and leave behind.
struct TFaultCase {
  const char* name;
  // True replays the log as the uninstaller does, false as a rollback does.
  bool fromUninstaller;
  const char* api;
  DWORD error;
  std::function<void(TReplayFixture&, TTestLog&)> prepare;
  // Runs after the fault is disarmed, so it may use the very call that was made to fail. It may be
  // null when there is nothing left to look at.
  std::function<void(TReplayFixture&, TTestLog&)> check;
  TLines lines;  // before the older record's line
  bool result;
  size_t errors;  // exceptions passed to ReportError
};

class ReplayFaultTest : public TReplayFixture {};

// Records carry the full key path, while the fixture's registry helpers take only the part below
// the test key.
std::string KeyK() { return TestKey() + "\\K"; }

const TFaultCase kCases[] = {
    {"file deletion", false, "DeleteFileA", ERROR_ACCESS_DENIED,
     [](auto& f, auto& log) {
       f.Write(f.A("f.txt"));
       log.Add(utRemoveFile, {f.A("f.txt")}, utRemoveFile_RestartDelete);
     },
     [](auto& f, auto& log) {
       EXPECT_TRUE(f.Exists(f.A("f.txt")));
       EXPECT_FALSE(log.RestartNeeded);  // a rollback never defers to a restart
     },
     {"Deleting file: {A}\\f.txt", "Failed to delete the file; it may be in use (5)."}, false, 0},
    {"stripping the read-only attribute", true, "SetFileAttributesA", ERROR_ACCESS_DENIED,
     [](auto& f, auto& log) {
       f.Write(f.A("ro.txt"));
       SetFileAttributesA(f.A("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
       // Failing to strip the attribute doesn't end the record: the deletion is still tried. Its
       // error 5 is a genuine one, because the file is still read-only and only SetFileAttributesA
       // was made to fail.
       log.Add(utRemoveFile, {f.A("ro.txt")}, utRemoveFile_RemoveReadOnly | utRemoveFile_RestartDelete);
     },
     [](auto& f, auto&) {
       EXPECT_TRUE(f.Exists(f.A("ro.txt")));
       // A read-only file can't be deleted, so the attribute is cleared to let the folder be
       // emptied later.
       SetFileAttributesA(f.A("ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
     },
     {"Deleting file: {A}\\ro.txt", "Failed to strip read-only attribute.",
      "Failed to delete the file; it may be in use (5)."},
     false, 0},
    {"directory removal", false, "RemoveDirectoryA", ERROR_ACCESS_DENIED,
     [](auto& f, auto& log) {
       f.MkDir(f.A("d"));
       // A folder that can't be removed is logged, yet the result stays true, unlike for a file
       // record.
       log.Add(utDeletePath, {f.A("d")}, utDeletePath_IsDir);
     },
     [](auto& f, auto&) { EXPECT_TRUE(f.Exists(f.A("d"))); },
     {"Deleting directory: {A}\\d", "Failed to delete directory (5)."}, true, 0},
    {"file inside a tree", true, "DeleteFileA", ERROR_SHARING_VIOLATION,
     [](auto& f, auto& log) {
       f.MkDir(f.A("t"));
       f.Write(f.A("t\\a.txt"));
       // Only the 32 for the file is injected. The 145 (directory not empty) follows by itself,
       // since a.txt is still inside when the folder's turn comes.
       log.Add(utDeletePath, {f.A("t")}, 0x0F);
     },
     [](auto& f, auto&) { EXPECT_TRUE(f.Exists(f.A("t\\a.txt"))); },
     {"Deleting file: {A}\\t\\a.txt", "Failed to delete the file; it may be in use (32).", "Deleting directory: {A}\\t",
      "Failed to delete directory (145)."},
     true, 0},
    {"INI key", false, "WritePrivateProfileStringA", ERROR_ACCESS_DENIED,
     [](auto& f, auto& log) {
       // This write uses the call that is to fail, which works because prepare runs before the
       // fault is armed. The replay logs nothing for INI records; only the false result shows the
       // failure.
       WritePrivateProfileStringA("S", "K", "v", f.A("x.ini").c_str());
       log.Add(utIniRemoveEntry, {f.A("x.ini"), "S", "K"}, 0);
     },
     [](auto& f, auto&) { EXPECT_EQ(f.Ini(f.A("x.ini"), "S", "K"), "v"); }, {}, false, 0},
    {"INI section", true, "WritePrivateProfileStringA", ERROR_ACCESS_DENIED,
     [](auto& f, auto& log) {
       WritePrivateProfileStringA("S", "K", "v", f.A("x.ini").c_str());
       // Removing a section goes through the same call as removing a key, so the same fault
       // reaches it.
       log.Add(utIniRemoveSection, {f.A("x.ini"), "S"}, 0);
     },
     [](auto& f, auto&) { EXPECT_EQ(f.Ini(f.A("x.ini"), "S", "K"), "v"); }, {}, false, 0},
    {"registry key tree", false, "RegDeleteKeyA", ERROR_ACCESS_DENIED,
     [](auto& f, auto& log) {
       f.RegSet("\\K", "V", "1");
       log.Add(utRegRemoveKeyTree, {KeyK()}, kHKCU);
     },
     [](auto& f, auto&) { EXPECT_TRUE(f.RegKey("\\K")); }, {}, false, 0},
    {"registry key if empty", true, "RegDeleteKeyA", ERROR_ACCESS_DENIED,
     [](auto& f, auto& log) {
       f.RegSet("\\K", nullptr, "");
       log.Add(utRegRemoveKeyIfEmpty, {KeyK()}, kHKCU);
     },
     [](auto& f, auto&) { EXPECT_TRUE(f.RegKey("\\K")); }, {}, false, 0},
    {"registry value emptied", false, "RegSetValueExA", ERROR_ACCESS_DENIED,
     [](auto& f, auto& log) {
       f.RegSet("\\K", "V", "data");
       // The value must come back untouched as "1:data" and a NUL: 1 is the type REG_SZ, and the
       // terminator is part of the stored data.
       log.Add(utRegEmptyValue, {KeyK(), "V"}, kHKCU);
     },
     [](auto& f, auto&) { EXPECT_EQ(f.RegGet("\\K", "V"), std::string("1:data") + '\0'); }, {}, false, 0},
    {"registry value removed", true, "RegDeleteValueA", ERROR_ACCESS_DENIED,
     [](auto& f, auto& log) {
       f.RegSet("\\K", "V", "data");
       log.Add(utRegRemoveValue, {KeyK(), "V"}, kHKCU);
     },
     [](auto& f, auto&) { EXPECT_EQ(f.RegGet("\\K", "V"), std::string("1:data") + '\0'); }, {}, false, 0},
    {"shared count of a shared file", true, "RegOpenKeyExA", ERROR_ACCESS_DENIED,
     [](auto& f, auto& log) {
       f.Write(f.A("s.dll"));
       f.SetSharedCount(f.A("s.dll"), 1);
       // The count has to be read before the file may go. As opening its key fails, no "Deleting
       // file" line appears, and the error is both reported and reflected in the false result.
       log.Add(utRemoveFile, {f.A("s.dll")}, utRemoveFile_SharedFile);
     },
     [](auto& f, auto& log) {
       // The count could not be read: the file stays, the failure is shown.
       EXPECT_TRUE(f.Exists(f.A("s.dll")));
       EXPECT_EQ(f.SharedCount(f.A("s.dll")), 1);
       ASSERT_EQ(log.Errors.size(), 1u);
       EXPECT_NE(log.Errors[0].find("HKEY_LOCAL_MACHINE"), std::string::npos) << log.Errors[0];
       // The count lives in the registry and not in the test folder, so it is set back to 0 by
       // hand.
       f.SetSharedCount(f.A("s.dll"), 0);
     },
     {"Decrementing shared count: {A}\\s.dll"}, false, 1},
    {"shared count record", false, "RegOpenKeyExA", ERROR_ACCESS_DENIED,
     [](auto& f, auto& log) {
       f.SetSharedCount(f.A("n.dll"), 2);
       // This record only lowers a count and has no file of its own. A failure leaves the count at
       // 2 instead of 1.
       log.Add(utSharedCountDecrement, {f.A("n.dll")}, 0);
     },
     [](auto& f, auto&) {
       EXPECT_EQ(f.SharedCount(f.A("n.dll")), 2);
       f.SetSharedCount(f.A("n.dll"), 0);
     },
     {"Decrementing shared count: {A}\\n.dll"}, false, 1},
    {"uninstall program", true, "CreateProcessA", ERROR_ACCESS_DENIED,
     [](auto& f, auto& log) {
       f.Write(f.A("p.bat"), "@exit 0\r\n");
       log.Add(utRunProgram, {f.A("p.bat"), "", "", ""}, 0);
     },
     nullptr, {"Running Exec filename: {A}\\p.bat", "CreateProcess failed (5)."}, false, 0},
    {"uninstall program through the shell", true, "ShellExecuteExA", ERROR_ACCESS_DENIED,
     [](auto& f, auto& log) {
       f.Write(f.A("p.txt"), "x");
       // A text file can't be started as a process, so it takes the shell route. As the call
       // fails, no viewer opens during the test.
       log.Add(utRunProgram, {f.A("p.txt"), "", "", ""}, utRun_ShellExec | utRun_NoWait);
     },
     nullptr, {"Running ShellExec filename: {A}\\p.txt", "ShellExecuteEx failed (5)."}, false, 0},
    {"looking for what an ask-before-delete path matches", true, "FindFirstFileA", ERROR_ACCESS_DENIED,
     [](auto& f, auto& log) {
       f.MkDir(f.A("h"));
       log.Add(utDeletePath, {f.A("h")}, 0x0D);
       // Records are undone from the newest back, so this one, added last, is met before the
       // deletion it guards. When the search for matches fails, no question is shown, the folder
       // is kept, nothing is logged and the result stays true.
       log.Add(utUserDefined, {kUninstallKeywordAskBeforeDelete, f.A("h")}, 0x0D);
     },
     [](auto& f, auto&) {
       EXPECT_TRUE(f.Exists(f.A("h")));
       EXPECT_TRUE(TReplayFixture::Shown().empty());
     },
     {}, true, 0},
};

// Replays each row's record on top of an older, harmless one. The older file must be gone
// afterwards whatever the failing record did, which shows that the walk went on.
TEST_F(ReplayFaultTest, EachHandlersFailureIsReportedAndTheWalkGoesOn) {
  for (const TFaultCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Fresh();
    TTestLog log;
    shown.clear();
    // The oldest record: undone after the failing one.
    Write(A("older.txt"));
    log.Add(utRemoveFile, {A("older.txt")}, 0);
    c.prepare(*this, log);
    // The 1 picks the first call of that function. Arming comes after prepare, whose own calls
    // must succeed and must not use up the fault.
    sys::TSyscallFault::Arm(c.api, 1, c.error);
    std::vector<std::string> lines;
    bool result = Run(log, c.fromUninstaller, lines);
    // Without this a row could pass although the replay did not reach the call it is meant to
    // test.
    EXPECT_TRUE(sys::TSyscallFault::Fired());
    // Disarmed before the checks, which use the same file and registry functions.
    sys::TSyscallFault::Disarm();
    TLines expected = c.lines;
    // The older record is undone last, so its line closes the expected log.
    expected.push_back("Deleting file: {A}\\older.txt");
    EXPECT_EQ(lines, Expand(expected));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(log.Errors.size(), c.errors);
    EXPECT_FALSE(Exists(A("older.txt")));
    // Records that failed are taken off the log as well, so none is left for a second attempt.
    EXPECT_EQ(log.Count(), 0);
    if (c.check) c.check(*this, log);
  }
}

// A file held open without delete sharing cannot be deleted: the uninstaller
// deletes it at the next restart, a rollback leaves it.
TEST_F(ReplayFaultTest, AFileInUseIsDeletedAtRestartByTheUninstallerOnly) {
  MkDir(A("App"));
  Write(A("App\\busy.dll"));
  // Sharing only reading makes DeleteFile fail with a real sharing violation (32); no fault is
  // needed for that.
  HANDLE h = CreateFileA(A("App\\busy.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The folder is recorded before its file, so going from newest to oldest the file is tried first
  // and the folder after it.
  auto build = [&](TTestLog& log) {
    log.Add(utDeletePath, {A("App")}, utDeletePath_IsDir);
    log.Add(utRemoveFile, {A("App\\busy.dll")}, utRemoveFile_RestartDelete);
  };
  {
    TTestLog log;
    build(log);
    std::vector<std::string> lines;
    // A rollback ignores the RestartDelete flag: the file stays and the result is false. The
    // folder then fails with 145 because the file is still in it.
    EXPECT_FALSE(Run(log, false, lines));
    EXPECT_EQ(lines, Expand({"Deleting file: {A}\\App\\busy.dll", "Failed to delete the file; it may be in use (32).",
                             "Deleting directory: {A}\\App", "Failed to delete directory (145)."}));
    EXPECT_FALSE(log.RestartNeeded);
  }
  {
    TTestLog log;
    build(log);
    std::vector<std::string> lines;
    // The folder is tried twice: once when its record comes up, and again at the end of the walk,
    // after which it is left for the restart. Work put off this way counts as done, so the result
    // is true even though file and folder still exist.
    EXPECT_TRUE(Run(log, true, lines, [] {}));
    EXPECT_EQ(lines, Expand({"Deleting file: {A}\\App\\busy.dll",
                             "The file appears to be in use (32). Will delete on restart.",
                             "Deleting directory: {A}\\App", "Failed to delete directory (145). Will retry later.",
                             "Deleting directory: {A}\\App",
                             "Failed to delete directory (145). Will delete on restart (if empty)."}));
    EXPECT_TRUE(log.RestartNeeded);
  }
  {
    // Scheduling the deletion fails: the exception's text is logged.
    TTestLog log;
    // Only the file's record is used, so nothing from the folder mixes into the log lines checked
    // below.
    log.Add(utRemoveFile, {A("App\\busy.dll")}, utRemoveFile_RestartDelete);
    sys::TSyscallFault::Arm("MoveFileExA", 1, ERROR_ACCESS_DENIED);
    std::vector<std::string> lines;
    // With neither deletion nor scheduling done, the record failed: the result is false and no
    // restart is asked for.
    EXPECT_FALSE(Run(log, true, lines));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "The file appears to be in use (32). Will delete on restart.");
    EXPECT_EQ(lines[2], "Exception message:");
    std::string text;
    // The message may span several log lines, so everything from the fourth line on is joined
    // before searching it.
    for (size_t i = 3; i < lines.size(); ++i) text += lines[i] + "\n";
    EXPECT_NE(text.find("MoveFileEx"), std::string::npos) << text;
    EXPECT_FALSE(log.RestartNeeded);
  }
  {
    // The folder's own deletion at restart fails: said, and the walk ends normally.
    TTestLog log;
    build(log);
    // The first MoveFileExA call schedules busy.dll and succeeds; the second, for the folder,
    // fails. The result stays true, as with other folders that can't be removed.
    sys::TSyscallFault::Arm("MoveFileExA", 2, ERROR_ACCESS_DENIED);
    std::vector<std::string> lines;
    EXPECT_TRUE(Run(log, true, lines, [] {}));
    EXPECT_TRUE(sys::TSyscallFault::Fired());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Failed to delete directory (145). Will delete on restart (if empty).");
    EXPECT_EQ(lines.back(), "MoveFileEx failed (5).");
  }
  // The handle has to stay open through all four blocks, since each relies on the file being in
  // use.
  CloseHandle(h);
}

}  // namespace
}  // namespace orvo::test
