// Hand-built logs replayed in rollback and uninstall mode against the prefix:
// each record kind with what it leaves behind and the exact lines it logs.
#include <windows.h>

#include "TestServerDll.h"
#include "ReplayFixture.h"
#include "win/Syscall.h"

namespace orvo::test {
namespace {

using TLines = std::vector<std::string>;

// The modes a case runs in.
constexpr int kInRollback = 1, kInUninstall = 2, kInBoth = 3;

// One row of the table. The test runs prepare, replays the log, compares the logged lines and the
// result, then runs check. A row marked for both modes goes through this twice, each time with a
// new scratch area, so prepare has to build everything the row needs.
struct TRecordCase {
  const char* name;
  // A bit mask tested with &, so kInBoth (3) matches kInRollback (1) as well as kInUninstall (2).
  int modes;
  // Builds the files, keys and records (`A` is the scratch area).
  std::function<void(TReplayFixture&, TTestLog&)> prepare;
  // May be nullptr when the log lines and the result say enough. It also has to undo what outlives
  // the scratch area, such as shared counts under HKLM, because Fresh() does not reset those.
  std::function<void(TReplayFixture&, TTestLog&)> check;
  // The exact lines in the order they are logged, without the fixed opening and closing lines that
  // Run strips. An empty list means that the replay must log nothing of its own.
  TLines lines;
  // What Replay returns. It is not simply "no failure was logged": a directory that is not empty
  // or a server that fails to unregister still gives true, while an undeletable file, a program
  // that cannot be started or an unknown record gives false.
  bool result;
};

class ReplayTest : public TReplayFixture {};

// Values for the fromUninstaller argument of Run. They are not the kIn... bits above: kRollback is
// false, whereas kInRollback is 1.
constexpr bool kRollback = false, kUninstall = true;

// A utRemoveFile record carries four strings: the file, its pending temporary file, a font name
// and a font file. The last two stay empty here; the row about a font builds its record by hand to
// fill them.
void AddFile(TTestLog& log, const std::string& file, int32_t flags, const std::string& temp = "") {
  log.Add(utRemoveFile, {file, temp, "", ""}, flags);
}

// Records are added oldest first and the replay walks them from the newest back, so in rows with
// several records the expected lines start with the record added last. The lambdas capture nothing
// and take their paths from the fixture, because the scratch area differs from run to run.
const TRecordCase kCases[] = {
    {"new file", kInBoth, [](auto& f, auto& log) { f.Write(f.A("f.txt")); AddFile(log, f.A("f.txt"), 0); },
     [](auto& f, auto&) { EXPECT_FALSE(f.Exists(f.A("f.txt"))); }, {"Deleting file: {A}\\f.txt"}, true},
    {"missing file", kInBoth, [](auto& f, auto& log) { AddFile(log, f.A("gone.txt"), 0); }, nullptr, {}, true},
    {"existing file survives a rollback, its pending temporary file does not", kInRollback,
     [](auto& f, auto& log) {
       f.Write(f.A("f.txt"));
       f.Write(f.A("f.tmp"));
       // In a rollback the flag protects the first path, and the second one, the temporary file,
       // is deleted in its place.
       AddFile(log, f.A("f.txt"), utRemoveFile_ExistedBeforeInstall, f.A("f.tmp"));
     },
     [](auto& f, auto&) {
       EXPECT_TRUE(f.Exists(f.A("f.txt")));
       EXPECT_FALSE(f.Exists(f.A("f.tmp")));
     },
     {"Deleting file: {A}\\f.tmp"}, true},
    {"existing file is deleted by the uninstaller", kInUninstall,
     [](auto& f, auto& log) {
       f.Write(f.A("f.txt"));
       f.Write(f.A("f.tmp"));
       // The same record as in the row above, but the uninstaller acts on the first path despite
       // the flag and leaves the temporary file alone.
       AddFile(log, f.A("f.txt"), utRemoveFile_ExistedBeforeInstall, f.A("f.tmp"));
     },
     [](auto& f, auto&) {
       EXPECT_FALSE(f.Exists(f.A("f.txt")));
       EXPECT_TRUE(f.Exists(f.A("f.tmp")));
     },
     {"Deleting file: {A}\\f.txt"}, true},
    {"rollback keeps a file marked not to be deleted by it", kInRollback,
     [](auto& f, auto& log) { f.Write(f.A("f.txt")); AddFile(log, f.A("f.txt"), utRemoveFile_Extra); },
     [](auto& f, auto&) { EXPECT_TRUE(f.Exists(f.A("f.txt"))); }, {}, true},
    {"read-only file with the strip flag", kInUninstall,
     [](auto& f, auto& log) {
       f.Write(f.A("ro.txt"));
       SetFileAttributesA(f.A("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
       // The deletion is announced before the attribute is dealt with, so "Deleting file" comes
       // first and "Stripped read-only attribute." second.
       AddFile(log, f.A("ro.txt"), utRemoveFile_RemoveReadOnly);
     },
     [](auto& f, auto&) { EXPECT_FALSE(f.Exists(f.A("ro.txt"))); },
     {"Deleting file: {A}\\ro.txt", "Stripped read-only attribute."}, true},
    {"read-only file this run installed: a rollback takes it away", kInRollback,
     [](auto& f, auto& log) {
       f.Write(f.A("ro.txt"));
       SetFileAttributesA(f.A("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
       // No utRemoveFile_RemoveReadOnly here: a rollback strips the attribute without being told
       // to, unlike the uninstaller in the next row.
       AddFile(log, f.A("ro.txt"), 0);
     },
     [](auto& f, auto&) { EXPECT_FALSE(f.Exists(f.A("ro.txt"))); },
     {"Deleting file: {A}\\ro.txt", "Stripped read-only attribute."}, true},
    {"read-only file without it is not scheduled for restart", kInUninstall,
     [](auto& f, auto& log) {
       f.Write(f.A("ro.txt"));
       SetFileAttributesA(f.A("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
       // The restart flag alone does not help. The deletion fails with error 5, access denied, the
       // file stays, and RestartNeeded remains false because the obstacle is the attribute.
       AddFile(log, f.A("ro.txt"), utRemoveFile_RestartDelete);
     },
     [](auto& f, auto& log) {
       EXPECT_TRUE(f.Exists(f.A("ro.txt")));
       EXPECT_FALSE(log.RestartNeeded);
       // DeleteFile refuses a read-only file, so the attribute is cleared to let a later cleanup
       // of the scratch area remove it.
       SetFileAttributesA(f.A("ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
     },
     {"Deleting file: {A}\\ro.txt", "Failed to delete the file; it may be in use (5)."}, false},
    {"help file takes its .GID and .FTS along", kInBoth,
     [](auto& f, auto& log) {
       for (auto n : {"h.hlp", "h.GID", "h.fts"}) f.Write(f.A(n));
       // Only the .hlp file is recorded. The other two are found from its name and disappear
       // without a log line of their own.
       AddFile(log, f.A("h.hlp"), 0);
     },
     [](auto& f, auto&) {
       for (auto n : {"h.hlp", "h.GID", "h.fts"}) EXPECT_FALSE(f.Exists(f.A(n))) << n;
     },
     {"Deleting file: {A}\\h.hlp"}, true},
    {"created directory", kInBoth,
     [](auto& f, auto& log) { f.MkDir(f.A("d")); log.Add(utDeletePath, {f.A("d")}, utDeletePath_IsDir); },
     [](auto& f, auto&) { EXPECT_FALSE(f.Exists(f.A("d"))); }, {"Deleting directory: {A}\\d"}, true},
    {"created directory that is not empty stays", kInBoth,
     [](auto& f, auto& log) {
       f.MkDir(f.A("d"));
       f.Write(f.A("d\\user.txt"));
       // Error 145 is ERROR_DIR_NOT_EMPTY. The user's file keeps the directory alive, and the
       // replay still returns true, as leftovers of this kind are not counted as a failure.
       log.Add(utDeletePath, {f.A("d")}, utDeletePath_IsDir | utDeletePath_CallChangeNotify);
     },
     [](auto& f, auto&) { EXPECT_TRUE(f.Exists(f.A("d\\user.txt"))); },
     {"Deleting directory: {A}\\d", "Failed to delete directory (145)."}, true},
    {"uninstall-only path is skipped by a rollback", kInRollback,
     [](auto& f, auto& log) {
       f.MkDir(f.A("d"));
       // The skipped record leaves no trace in the log either, hence the empty list of lines.
       log.Add(utDeletePath, {f.A("d")}, utDeletePath_UninsOnly | utDeletePath_IsDir);
     },
     [](auto& f, auto&) { EXPECT_TRUE(f.Exists(f.A("d"))); }, {}, true},
    {"uninstall-only path is deleted by the uninstaller", kInUninstall,
     [](auto& f, auto& log) {
       f.MkDir(f.A("d"));
       log.Add(utDeletePath, {f.A("d")}, utDeletePath_UninsOnly | utDeletePath_IsDir);
     },
     [](auto& f, auto&) { EXPECT_FALSE(f.Exists(f.A("d"))); }, {"Deleting directory: {A}\\d"}, true},
    {"files by pattern", kInUninstall,
     [](auto& f, auto& log) {
       f.Write(f.A("a.log"));
       f.Write(f.A("c.txt"));
       // The pattern selects files in the scratch area without utDeletePath_IsDir, so the area
       // itself and c.txt, which does not match, remain.
       log.Add(utDeletePath, {f.A("*.log")}, utDeletePath_UninsOnly | utDeletePath_DeleteFiles);
     },
     [](auto& f, auto&) {
       EXPECT_FALSE(f.Exists(f.A("a.log")));
       EXPECT_TRUE(f.Exists(f.A("c.txt")));
     },
     {"Deleting file: {A}\\a.log"}, true},
    {"a whole tree", kInUninstall,
     [](auto& f, auto& log) {
       f.MkDir(f.A("t"));
       f.MkDir(f.A("t\\x"));
       f.Write(f.A("t\\x\\y.txt"));
       // The contents go before their parent, since Windows removes only empty directories: first
       // y.txt, then t\x, then t.
       log.Add(utDeletePath, {f.A("t")},
               utDeletePath_UninsOnly | utDeletePath_IsDir | utDeletePath_DeleteFiles | utDeletePath_DeleteSubdirsAlso);
     },
     [](auto& f, auto&) { EXPECT_FALSE(f.Exists(f.A("t"))); },
     {"Deleting file: {A}\\t\\x\\y.txt", "Deleting directory: {A}\\t\\x", "Deleting directory: {A}\\t"}, true},
    {"ask before deleting a path that matches nothing", kInUninstall,
     [](auto& f, auto& log) {
       log.Add(utDeletePath, {f.A("none")}, 0x0D);
       // Added after the path's record so that the walk reaches it first. With nothing at the path
       // there is nothing to ask about, and no box may appear.
       log.Add(utUserDefined, {kUninstallKeywordAskBeforeDelete, f.A("none")}, 0x0D);
     },
     [](auto&, auto&) { EXPECT_TRUE(TReplayFixture::Shown().empty()); }, {}, true},
    {"ask before deleting: the user says No", kInUninstall,
     [](auto& f, auto& log) {
       f.MkDir(f.A("h"));
       f.Write(f.A("h\\calls.dat"));
       // The answer must be set in prepare, because the test resets it to IDOK just before calling
       // prepare.
       TReplayFixture::Answer(IDNO);
       log.Add(utDeletePath, {f.A("h")}, 0x0D);
       // Being the newer record, the question comes up before the deletion. After "No" the older
       // utDeletePath record for the same path does nothing and logs nothing.
       log.Add(utUserDefined, {kUninstallKeywordAskBeforeDelete, f.A("h")}, 0x0D);
     },
     [](auto& f, auto&) {
       EXPECT_TRUE(f.Exists(f.A("h\\calls.dat")));
       ASSERT_EQ(TReplayFixture::Shown().size(), 1u);
       EXPECT_EQ(TReplayFixture::Shown()[0].caption, L"Uninstall");
       // The low four bits of the flags hold the set of buttons. The mask drops the icon and
       // default button bits, which this row does not pin down.
       EXPECT_EQ(TReplayFixture::Shown()[0].flags & 0x0F, static_cast<UINT>(MB_YESNOCANCEL));
     },
     {"Message box (Yes/No/Cancel):", "Do you want the Uninstaller to remove your FriendsList and call log?",
      "User chose No."},
     true},
    {"ask before deleting: the user says Yes", kInUninstall,
     [](auto& f, auto& log) {
       f.MkDir(f.A("h"));
       f.Write(f.A("h\\calls.dat"));
       TReplayFixture::Answer(IDYES);
       log.Add(utDeletePath, {f.A("h")}, 0x0D);
       // The same two records as for "No", but now the walk carries on to the path's record, which
       // deletes the file first and then the directory.
       log.Add(utUserDefined, {kUninstallKeywordAskBeforeDelete, f.A("h")}, 0x0D);
     },
     [](auto& f, auto&) { EXPECT_FALSE(f.Exists(f.A("h"))); },
     {"Message box (Yes/No/Cancel):", "Do you want the Uninstaller to remove your FriendsList and call log?",
      "User chose Yes.", "Deleting file: {A}\\h\\calls.dat", "Deleting directory: {A}\\h"},
     true},
    {"INI key", kInBoth,
     [](auto& f, auto& log) {
       WritePrivateProfileStringA("S", "K", "v", f.A("x.ini").c_str());
       WritePrivateProfileStringA("S", "K2", "w", f.A("x.ini").c_str());
       // The strings are file, section and key. K2 sits in the same section to show that the
       // neighbouring key survives.
       log.Add(utIniRemoveEntry, {f.A("x.ini"), "S", "K"}, 0);
     },
     [](auto& f, auto&) {
       EXPECT_EQ(f.Ini(f.A("x.ini"), "S", "K"), "(none)");
       EXPECT_EQ(f.Ini(f.A("x.ini"), "S", "K2"), "w");
     },
     {}, true},
    {"INI key in a file that is gone", kInBoth,
     [](auto& f, auto& log) { log.Add(utIniRemoveEntry, {f.A("gone.ini"), "S", "K"}, 0); },
     [](auto& f, auto&) { EXPECT_FALSE(f.Exists(f.A("gone.ini"))); }, {}, true},
    {"INI section only if empty, still has keys", kInBoth,
     [](auto& f, auto& log) {
       WritePrivateProfileStringA("S", "K", "v", f.A("x.ini").c_str());
       // K is still in the section, so the condition is not met and the section stays with its
       // value.
       log.Add(utIniRemoveSection, {f.A("x.ini"), "S"}, utIniRemoveSection_OnlyIfEmpty);
     },
     [](auto& f, auto&) { EXPECT_EQ(f.Ini(f.A("x.ini"), "S", "K"), "v"); }, {}, true},
    {"INI section", kInBoth,
     [](auto& f, auto& log) {
       WritePrivateProfileStringA("S", "K", "v", f.A("x.ini").c_str());
       WritePrivateProfileStringA("T", "K", "t", f.A("x.ini").c_str());
       // Without the flag the section goes together with its keys. Section T shows that the rest
       // of the file is left as it was.
       log.Add(utIniRemoveSection, {f.A("x.ini"), "S"}, 0);
     },
     [](auto& f, auto&) {
       EXPECT_EQ(f.Ini(f.A("x.ini"), "S", "K"), "(none)");
       EXPECT_EQ(f.Ini(f.A("x.ini"), "T", "K"), "t");
     },
     {}, true},
    {"registry key tree", kInBoth,
     [](auto& f, auto& log) {
       // Creating \K\Sub also creates \K, so the record has to remove a key that has a subkey,
       // which a plain RegDeleteKey refuses to do.
       f.RegSet("\\K\\Sub", "V", "1");
       // Registry records carry their root key in the number that holds flags for files. The check
       // on the empty subpath makes sure that the parent, the test key itself, is not removed
       // along with \K.
       log.Add(utRegRemoveKeyTree, {TestKey() + "\\K"}, kHKCU);
     },
     [](auto& f, auto&) {
       EXPECT_FALSE(f.RegKey("\\K"));
       EXPECT_TRUE(f.RegKey(""));
     },
     {}, true},
    {"registry key tree that is not there", kInBoth,
     [](auto&, auto& log) { log.Add(utRegRemoveKeyTree, {TestKey() + "\\Missing"}, kHKCU); }, nullptr, {},
     true},
    {"registry value emptied", kInBoth,
     [](auto& f, auto& log) {
       f.RegSet("\\K", "V", "data");
       // Emptying keeps the value and its type. RegGet returns the type and the raw bytes, so an
       // empty REG_SZ reads as "1:" followed by its single terminating NUL.
       log.Add(utRegEmptyValue, {TestKey() + "\\K", "V"}, kHKCU);
     },
     [](auto& f, auto&) { EXPECT_EQ(f.RegGet("\\K", "V"), std::string("1:") + '\0'); }, {}, true},
    {"registry value removed, its key stays", kInBoth,
     [](auto& f, auto& log) {
       f.RegSet("\\K", "V", "data");
       f.RegSet("\\K", "W", "keep");
       log.Add(utRegRemoveValue, {TestKey() + "\\K", "V"}, kHKCU);
     },
     [](auto& f, auto&) {
       EXPECT_EQ(f.RegGet("\\K", "V"), "(none)");
       // The data includes the terminator: "keep" is stored as five bytes. The NUL is appended as
       // a char because a string literal would end at it.
       EXPECT_EQ(f.RegGet("\\K", "W"), std::string("1:keep") + '\0');
     },
     {}, true},
    {"registry key if empty: empty", kInBoth,
     [](auto& f, auto& log) {
       // With a null name RegSet creates the key but writes no value, which gives an existing,
       // empty key.
       f.RegSet("\\K", nullptr, "");
       log.Add(utRegRemoveKeyIfEmpty, {TestKey() + "\\K"}, kHKCU);
     },
     [](auto& f, auto&) { EXPECT_FALSE(f.RegKey("\\K")); }, {}, true},
    {"registry key if empty: not empty", kInBoth,
     [](auto& f, auto& log) {
       // One value is enough to make the key count as not empty.
       f.RegSet("\\K", "V", "1");
       log.Add(utRegRemoveKeyIfEmpty, {TestKey() + "\\K"}, kHKCU);
     },
     [](auto& f, auto&) { EXPECT_TRUE(f.RegKey("\\K")); }, {}, true},
    {"shared file still in use by another program", kInBoth,
     [](auto& f, auto& log) {
       f.Write(f.A("s.dll"));
       // From 2 the count falls to 1. Somebody else still uses the file, so it is neither deleted
       // nor asked about.
       f.SetSharedCount(f.A("s.dll"), 2);
       AddFile(log, f.A("s.dll"), utRemoveFile_SharedFile);
     },
     [](auto& f, auto& log) {
       EXPECT_TRUE(f.Exists(f.A("s.dll")));
       EXPECT_EQ(f.SharedCount(f.A("s.dll")), 1);
       EXPECT_TRUE(log.Confirmed.empty());
       // Zero deletes the count. It lives under HKLM, where Fresh() does not reach, so the row
       // removes it itself; TearDown catches what a failing row leaves.
       f.SetSharedCount(f.A("s.dll"), 0);
     },
     {"Decrementing shared count: {A}\\s.dll"}, true},
    {"shared file whose count reached zero, the user keeps it", kInBoth,
     [](auto& f, auto& log) {
       f.Write(f.A("s.dll"));
       f.SetSharedCount(f.A("s.dll"), 1);
       // The count is lowered before the question is asked, so a refusal saves the file but does
       // not bring the count back: it ends at 0.
       log.ConfirmAnswer = false;
       AddFile(log, f.A("s.dll"), utRemoveFile_SharedFile);
     },
     [](auto& f, auto& log) {
       EXPECT_TRUE(f.Exists(f.A("s.dll")));
       EXPECT_EQ(f.SharedCount(f.A("s.dll")), 0);
       EXPECT_EQ(log.Confirmed, TLines{f.A("s.dll")});
     },
     {"Decrementing shared count: {A}\\s.dll", "Shared count reached zero."}, true},
    {"shared file whose count reached zero is deleted", kInBoth,
     [](auto& f, auto& log) {
       f.Write(f.A("s.dll"));
       f.SetSharedCount(f.A("s.dll"), 1);
       AddFile(log, f.A("s.dll"), utRemoveFile_SharedFile);
     },
     [](auto& f, auto& log) {
       EXPECT_FALSE(f.Exists(f.A("s.dll")));
       EXPECT_EQ(log.Confirmed.size(), 1u);
     },
     {"Decrementing shared count: {A}\\s.dll", "Shared count reached zero.", "Deleting file: {A}\\s.dll"}, true},
    {"shared file that is never asked about", kInBoth,
     [](auto& f, auto& log) {
       f.Write(f.A("s.dll"));
       f.SetSharedCount(f.A("s.dll"), 1);
       // The answer would be No, so the deletion of the file shows that the no-prompt flag
       // bypassed the question rather than that it was answered with Yes.
       log.ConfirmAnswer = false;
       AddFile(log, f.A("s.dll"), utRemoveFile_SharedFile | utRemoveFile_NoSharedFilePrompt);
     },
     [](auto& f, auto& log) {
       EXPECT_FALSE(f.Exists(f.A("s.dll")));
       EXPECT_TRUE(log.Confirmed.empty());
     },
     {"Decrementing shared count: {A}\\s.dll", "Shared count reached zero.", "Deleting file: {A}\\s.dll"}, true},
    {"shared file that existed before: a rollback only decrements, silently", kInRollback,
     [](auto& f, auto& log) {
       f.Write(f.A("s.dll"));
       f.SetSharedCount(f.A("s.dll"), 2);
       // From 2 to 1 as in the row for a file still in use, but with the existed-before flag a
       // rollback does not log the decrement.
       AddFile(log, f.A("s.dll"), utRemoveFile_SharedFile | utRemoveFile_ExistedBeforeInstall);
     },
     [](auto& f, auto&) {
       EXPECT_TRUE(f.Exists(f.A("s.dll")));
       EXPECT_EQ(f.SharedCount(f.A("s.dll")), 1);
       f.SetSharedCount(f.A("s.dll"), 0);
     },
     {}, true},
    {"a COM server registered twice is unregistered once", kInBoth,
     [](auto& f, auto& log) {
       ASSERT_TRUE(CopyFileA(ServerDll().c_str(), f.A("srv.dll").c_str(), FALSE));
       // The variable belongs to the process, so a value left by the rollback run would otherwise
       // satisfy the check of the uninstall run.
       SetEnvironmentVariableA("ORVO_TEST_SERVER_CALL", nullptr);
       AddFile(log, f.A("srv.dll"), utRemoveFile_RegisteredServer);
       // The newer record unregisters the server and the older one is recognised as a repeat. Both
       // come before the single "Deleting file" line: unregistering has to be finished while the
       // DLL still exists.
       AddFile(log, f.A("srv.dll"), utRemoveFile_RegisteredServer);
     },
     [](auto& f, auto&) {
       EXPECT_FALSE(f.Exists(f.A("srv.dll")));
       // "unregister|" is 11 characters long. Whatever follows the bar is not compared.
       EXPECT_EQ(Env("ORVO_TEST_SERVER_CALL").substr(0, 11), "unregister|");
     },
     {"Unregistering server: {A}\\srv.dll", "Not unregistering server again: {A}\\srv.dll",
      "Deleting file: {A}\\srv.dll"},
     true},
    {"a server that fails to unregister is tried again", kInBoth,
     [](auto& f, auto& log) {
       AddFile(log, f.A("none.dll"), utRemoveFile_RegisteredServer);
       // This record is walked first and tries the server, then the type library. The older record
       // tries the server again, because only a successful attempt is remembered, unlike in the
       // row above.
       AddFile(log, f.A("none.dll"), utRemoveFile_RegisteredServer | utRemoveFile_RegisteredTypeLib);
     },
     nullptr,
     {"Unregistering server: {A}\\none.dll", "Failed to unregister.", "Unregistering type library: {A}\\none.dll",
      "Failed to unregister.", "Unregistering server: {A}\\none.dll", "Failed to unregister."},
     true},
    {"a rollback does not unregister a file that awaits replacement, but its font", kInRollback,
     [](auto& f, auto& log) {
       f.Write(f.A("new.tmp"));
       // The file proper is still waiting in new.tmp, so the server flag produces no unregister
       // line. The font is unregistered all the same, and then the temporary file is deleted.
       log.Add(utRemoveFile, {f.A("srv.dll"), f.A("new.tmp"), "Orvo Test Font", f.A("font.ttf")},
               utRemoveFile_RegisteredServer | utRemoveFile_IsFont);
     },
     [](auto& f, auto&) { EXPECT_FALSE(f.Exists(f.A("new.tmp"))); },
     {"Unregistering font: Orvo Test Font", "Deleting file: {A}\\new.tmp"}, true},
    {"shared count decrement record", kInBoth,
     [](auto& f, auto& log) {
       f.SetSharedCount(f.A("n.dll"), 3);
       // This record needs no file on disk: it only lowers the count, here from 3 to 2.
       log.Add(utSharedCountDecrement, {f.A("n.dll")}, 0);
     },
     [](auto& f, auto&) {
       EXPECT_EQ(f.SharedCount(f.A("n.dll")), 2);
       f.SetSharedCount(f.A("n.dll"), 0);
     },
     {"Decrementing shared count: {A}\\n.dll"}, true},
    {"uninstall programs run in entry order, a RunOnceId once", kInUninstall,
     [](auto& f, auto& log) {
       f.Write(f.A("one.bat"), "@echo one>>\"" + f.A("ran.txt") + "\"\r\n");
       f.Write(f.A("two.bat"), "@echo two>>\"" + f.A("ran.txt") + "\"\r\n");
       // Added in reverse entry order: two.bat is the first entry.
       log.Add(utRunProgram, {f.A("one.bat"), "", f.A(), "id"}, 0);
       // The strings are file name, parameters, working directory and RunOnceId. The walk takes
       // this record first, which uses up "id", so one.bat is skipped.
       log.Add(utRunProgram, {f.A("two.bat"), "", f.A(), "id"}, 0);
     },
     [](auto& f, auto&) {
       HANDLE h = CreateFileA(f.A("ran.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
       ASSERT_NE(h, INVALID_HANDLE_VALUE);
       char buf[16];
       DWORD n = 0;
       ReadFile(h, buf, sizeof buf, &n, nullptr);
       CloseHandle(h);
       // Had both batch files run, the 10 bytes "two\r\none\r\n" would still fit the buffer and
       // fail the comparison. Reading the file at this point also relies on the replay having
       // waited for two.bat to finish.
       EXPECT_EQ(std::string(buf, n), "two\r\n");
     },
     {"Running Exec filename: {A}\\two.bat", "Skipping RunOnceId \"id\" filename: {A}\\one.bat"}, true},
    {"uninstall programs are not run by a rollback", kInRollback,
     [](auto& f, auto& log) {
       f.Write(f.A("one.bat"), "@echo 1>\"" + f.A("ran.txt") + "\"\r\n");
       log.Add(utRunProgram, {f.A("one.bat"), "", f.A(), ""}, 0);
     },
     [](auto& f, auto&) { EXPECT_FALSE(f.Exists(f.A("ran.txt"))); }, {}, true},
    {"uninstall program that is missing", kInUninstall,
     [](auto& f, auto& log) {
       log.Add(utRunProgram, {f.A("no.exe"), "", "", ""}, utRun_SkipIfDoesntExist);
       log.Add(utRunProgram, {f.A("no.txt"), "", "", ""}, utRun_ShellExec | utRun_SkipIfDoesntExist);
       // Walked first, and without the skip flag: the attempt to start it fails with error 2, file
       // not found, and makes the result false. The two records above are merely skipped.
       log.Add(utRunProgram, {f.A("no.exe"), "", "", ""}, 0);
     },
     nullptr,
     {"Running Exec filename: {A}\\no.exe", "CreateProcess failed (2).", "Running ShellExec filename: {A}\\no.txt",
      "File/directory doesn't exist. Skipping.", "Running Exec filename: {A}\\no.exe", "File doesn't exist. Skipping."},
     false},
    {"records without an action", kInBoth,
     [](auto&, auto& log) {
       // The count constructor is needed for these strings, since a literal would end at its first
       // NUL. Each record must pass without a line, an error or a change of the result.
       log.Add(utInstallBegin, {"PC", "user", "", std::string(16, '\0')}, 0);
       log.Add(utCompiledCode, {"", std::string(32, '\0')}, kUninstallCompiledCodeVersion);
       log.Add(utAppMutex, {"Vexil"}, 0);
       log.Add(utAssocRefresh, {""}, 0);
       // A type that is accepted in silence, in contrast to 0x90 in the next row, which is
       // reported as unknown.
       log.Add(0x83, {}, 0);
       log.Add(utInstallEnd, {std::string(16, '\0')}, 0);
     },
     [](auto&, auto& log) { EXPECT_TRUE(log.Errors.empty()); }, {}, true},
    {"unknown record type and keyword: reported, and the walk goes on", kInBoth,
     [](auto& f, auto& log) {
       f.Write(f.A("older.txt"));
       // Added first and therefore walked last: its deletion proves that the two bad records after
       // it did not stop the replay.
       AddFile(log, f.A("older.txt"), 0);
       log.Add(0x90, {"x"}, 0);
       log.Add(utUserDefined, {"Frobnicate"}, 0);
     },
     [](auto& f, auto& log) {
       // Newest first, so the unknown keyword precedes the unknown type. The type appears in
       // hexadecimal, 0x90 as $90.
       EXPECT_EQ(log.Errors, (TLines{"An unknown entry (utUserDefined:Frobnicate) was found in the uninstall log",
                                     "An unknown entry ($90) was found in the uninstall log"}));
       EXPECT_FALSE(f.Exists(f.A("older.txt")));
     },
     {"Deleting file: {A}\\older.txt"}, false},
};

// Uses EXPECT throughout, so a failing row does not keep later rows from running; the trace names
// the row and the mode.
TEST_F(ReplayTest, EachRecordKindInItsMode) {
  for (const TRecordCase& c : kCases) {
    for (bool fromUninstaller : {kRollback, kUninstall}) {
      if (!(c.modes & (fromUninstaller ? kInUninstall : kInRollback))) continue;
      SCOPED_TRACE(std::string(c.name) + (fromUninstaller ? " (uninstall)" : " (rollback)"));
      // Has to come before prepare, which takes its paths from the new scratch area.
      Fresh();
      TTestLog log;
      // The shown boxes and the answer are static and would carry over from the previous row. They
      // are reset before prepare so that a row can still choose its own answer.
      shown.clear();
      answer = IDOK;
      c.prepare(*this, log);
      std::vector<std::string> lines;
      bool result = Run(log, fromUninstaller, lines);
      EXPECT_EQ(lines, Expand(c.lines));
      EXPECT_EQ(result, c.result);
      // The replay consumes the log: no record is left afterwards, not even one that failed or was
      // unknown.
      EXPECT_EQ(log.Count(), 0);
      if (c.check) c.check(*this, log);
    }
  }
}

TEST_F(ReplayTest, AReadOnlyEmptyDirectoryLosesTheAttributeFirst) {
  MkDir(A("d"));
  SetFileAttributesA(A("d").c_str(), FILE_ATTRIBUTE_READONLY);
  // Where the attribute does not stick there is nothing to strip, and the expected second line
  // could not appear.
  if (!(GetFileAttributesA(A("d").c_str()) & FILE_ATTRIBUTE_READONLY))
    GTEST_SKIP() << "Wine difference: a directory does not keep the read-only attribute";
  TTestLog log;
  log.Add(utDeletePath, {A("d")}, utDeletePath_IsDir);
  std::vector<std::string> lines;
  EXPECT_TRUE(Run(log, kUninstall, lines));
  // RemoveDirectory refuses a read-only directory. The replay strips the attribute without a flag
  // asking for it, and the record counts as a success.
  EXPECT_EQ(lines, Expand({"Deleting directory: {A}\\d", "Stripped read-only attribute."}));
  EXPECT_FALSE(Exists(A("d")));
}

TEST_F(ReplayTest, ProgressIsReportedAtTheStartAndAfterEveryRecord) {
  TTestLog log;
  Write(A("f.txt"));
  AddFile(log, A("f.txt"), 0);
  log.Add(utRunProgram, {A("none.exe"), "", "", ""}, utRun_SkipIfDoesntExist);
  log.Add(utIniRemoveEntry, {A("x.ini"), "S", "K"}, 0);
  log.Add(utRegRemoveValue, {TestKey(), "V"}, kHKCU);
  std::vector<std::string> lines;
  EXPECT_TRUE(Run(log, kUninstall, lines));
  // Four records give five reports: {4, 4} before the first one, then the remaining count down to
  // {4, 0}. Records that find nothing to undo, such as the missing program and the missing INI
  // file, count like the others.
  EXPECT_EQ(log.Progress, (std::vector<std::pair<int32_t, int32_t>>{{4, 4}, {4, 3}, {4, 2}, {4, 1}, {4, 0}}));
}

TEST_F(ReplayTest, AnInstallationIsUndoneInReverseOrder) {
  // The records an installation writes, oldest first: its directory, a file
  // in it, a shortcut folder with a link, an INI entry and a registry key.
  TTestLog log;
  MkDir(A("App"));
  Write(A("App\\prog.exe"));
  MkDir(A("App\\Menu"));
  Write(A("App\\Menu\\Prog.lnk"));
  WritePrivateProfileStringA("Prog", "Path", "x", A("prog.ini").c_str());
  RegSet("\\Prog", "Path", "x");
  // The directory is recorded before its contents, so the backward walk reaches it last, when it
  // is already empty. Recorded after them, it would be tried first and fail.
  log.Add(utDeletePath, {A("App")}, utDeletePath_IsDir);
  AddFile(log, A("App\\prog.exe"), utRemoveFile_RestartDelete);
  log.Add(utDeletePath, {A("App\\Menu")}, utDeletePath_IsDir | utDeletePath_CallChangeNotify);
  AddFile(log, A("App\\Menu\\Prog.lnk"), utRemoveFile_CallChangeNotify);
  log.Add(utIniRemoveEntry, {A("prog.ini"), "Prog", "Path"}, 0);
  log.Add(utIniRemoveSection, {A("prog.ini"), "Prog"}, utIniRemoveSection_OnlyIfEmpty);
  log.Add(utRegRemoveKeyTree, {TestKey() + "\\Prog"}, kHKCU);
  for (bool mode : {kRollback, kUninstall}) {
    SCOPED_TRACE(mode ? "uninstall" : "rollback");
    TTestLog copy;
    // A replay empties the log it is given, so each mode works on its own copy of the records.
    copy.Records() = log.Records();
    std::vector<std::string> lines;
    EXPECT_TRUE(Run(copy, mode, lines));
    // Seven records but four lines: undoing INI and registry entries is not logged, so the checks
    // below look at those directly.
    EXPECT_EQ(lines, Expand({"Deleting file: {A}\\App\\Menu\\Prog.lnk", "Deleting directory: {A}\\App\\Menu",
                             "Deleting file: {A}\\App\\prog.exe", "Deleting directory: {A}\\App"}));
    EXPECT_FALSE(Exists(A("App")));
    EXPECT_FALSE(RegKey("\\Prog"));
    EXPECT_EQ(Ini(A("prog.ini"), "Prog", "Path"), "(none)");
    // Restores the state that the records describe, so that the uninstall pass starts from the
    // same point as the rollback pass did.
    MkDir(A("App"));
    Write(A("App\\prog.exe"));
    MkDir(A("App\\Menu"));
    Write(A("App\\Menu\\Prog.lnk"));
    WritePrivateProfileStringA("Prog", "Path", "x", A("prog.ini").c_str());
    RegSet("\\Prog", "Path", "x");
  }
}

TEST_F(ReplayTest, ADirectoryHoldingTheDataFilesIsRemovedAfterThem) {
  TTestLog log;
  MkDir(A("App"));
  Write(A("App\\unins000.dat"));
  log.Add(utDeletePath, {A("App")}, utDeletePath_IsDir);
  std::vector<std::string> lines;
  bool called = false;
  // The walk meets the directory while unins000.dat is still in it. Because a callback is given,
  // the failure is noted for a retry, the callback runs after the records, and the directory is
  // then tried again. Without a callback the failure is final, as in the table's row for a
  // directory that is not empty.
  EXPECT_TRUE(Run(log, kUninstall, lines, [&] {
    called = true;
    // Written into the same log so that the expected lines fix the callback's place between the
    // two attempts.
    Log("Deleting Uninstall data files.");
    DeleteFileA(A("App\\unins000.dat").c_str());
  }));
  EXPECT_TRUE(called);
  EXPECT_EQ(lines, Expand({"Deleting directory: {A}\\App", "Failed to delete directory (145). Will retry later.",
                           "Deleting Uninstall data files.", "Deleting directory: {A}\\App"}));
  EXPECT_FALSE(Exists(A("App")));
}

// Sets up the log by hand because Run expects the closing line, which must be absent here.
TEST_F(ReplayTest, AFailingDataFilesCallbackEndsTheReplayWithoutTheLastLine) {
  TTestLog log;
  Write(A("f.txt"));
  AddFile(log, A("f.txt"), 0);
  ResetLogForTest();
  const std::string path = dir_.File("throwing.log");
  StartLoggingWithFixedName(path);
  // The exception leaves Replay instead of ending up in ReportError. The records were walked
  // before the callback ran, so f.txt is already gone and its line is in the log.
  EXPECT_THROW(Replay(log, kUninstall, [] { throw Exception("no data files"); }), Exception);
  ResetLogForTest();
  const std::string text = Lines(path);
  EXPECT_NE(text.find("Deleting file: " + A("f.txt")), std::string::npos) << text;
  EXPECT_EQ(text.find("Uninstallation process succeeded."), std::string::npos) << text;
  EXPECT_FALSE(Exists(A("f.txt")));
}

struct TRefusalCase {
  std::string path;
  int32_t flags;
  // The end of the expected log line, without the full stop, which the test adds.
  const char* reason;
};

TEST_F(ReplayTest, PathsThatCouldEmptyADriveAreRefused) {
  // The spellings matter, not just the places: "C:\windows\.." is a root once resolved, "C:App"
  // depends on the drive's current directory, and "C:\*" names the contents of a root rather than
  // the root. A plain comparison with "C:\" would miss these.
  const TRefusalCase cases[] = {
      {"", 0x0D, "the path is empty"},
      {"App\\Data", 0x0D, "it is not a fully qualified path"},
      {"\\App", 0x02, "it is not a fully qualified path"},
      {"C:App", 0x0D, "it is not a fully qualified path"},
      {"\\\\?\\C:\\App", 0x0D, "it is not a fully qualified path"},
      {"C:\\", 0x0D, "it is the root of a drive or share"},
      {"c:\\\\", 0x02, "it is the root of a drive or share"},
      {"C:\\windows\\..", 0x0D, "it is the root of a drive or share"},
      {"\\\\server\\share", 0x0D, "it is the root of a drive or share"},
      {"\\\\server\\share\\", 0x0D, "it is the root of a drive or share"},
      {"\\\\server", 0x0D, "it is the root of a drive or share"},
      {"C:\\*", 0x0D, "it matches names in the root of a drive or share"},
      {"\\\\server\\share\\*.*", 0x05, "it matches names in the root of a drive or share"},
  };
  for (bool mode : {kRollback, kUninstall}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path);
      TTestLog log;
      // A rollback skips uninstall-only paths before looking at them.
      const int32_t flags = mode ? c.flags : c.flags & ~utDeletePath_UninsOnly;
      log.Add(utDeletePath, {c.path}, flags);
      // An "AskBeforeDelete" for the same path asks nothing either.
      log.Add(utUserDefined, {kUninstallKeywordAskBeforeDelete, c.path}, flags);
      shown.clear();
      // A safety net should the refusal ever break: with no directory listing
      // the tree deletion cannot reach anything below these paths.
      sys::TSyscallFault::Arm("FindFirstFileA", 1, ERROR_ACCESS_DENIED, true);
      std::vector<std::string> lines;
      EXPECT_FALSE(Run(log, mode, lines));
      // Zero calls show that the refusal came from the path alone, before the disk was looked at.
      // Without this check the armed fault could hide a path that got through.
      EXPECT_EQ(sys::TSyscallFault::Calls(), 0);
      // The fault must not outlast its case, as the replay at the end of this test runs without
      // it.
      sys::TSyscallFault::Disarm();
      // Two records but one line, for example: Not deleting path "C:\": it is the root of a drive
      // or share.
      EXPECT_EQ(lines, TLines{"Not deleting path \"" + c.path + "\": " + c.reason + "."});
      EXPECT_TRUE(shown.empty());
    }
  }
  // A file in a root without wildcards is a single file: allowed.
  TTestLog log;
  // Nothing exists at this path, so the record passes without a line and the result stays true,
  // whereas a refusal would give a line and false.
  log.Add(utDeletePath, {"C:\\orvo-replay-no-such-file.txt"}, utDeletePath_DeleteFiles);
  std::vector<std::string> lines;
  EXPECT_TRUE(Run(log, kUninstall, lines));
  EXPECT_TRUE(lines.empty());
}

TEST_F(ReplayTest, RegistryRecordsThatNameARootAreRefused) {
  RegSet("\\K", "V", "1");
  TTestLog log;
  // With an empty subkey, or a lone backslash as in the next record, a tree deletion would be
  // aimed at HKCU itself.
  log.Add(utRegRemoveKeyTree, {""}, kHKCU);
  log.Add(utRegRemoveKeyTree, {"\\"}, kHKCU);
  // The key and value exist under HKCU, so the value's survival shows that an unknown root is not
  // replaced by a default one. Added last, this record gives the first line.
  log.Add(utRegRemoveValue, {TestKey() + "\\K", "V"}, 0x12345678);
  std::vector<std::string> lines;
  EXPECT_FALSE(Run(log, kUninstall, lines));
  EXPECT_EQ(lines, (TLines{"Not undoing registry record with unknown root key 0x12345678.",
                           "Not deleting registry key \"\\\": it names a root key.",
                           "Not deleting registry key \"\": it names a root key."}));
  EXPECT_EQ(RegGet("\\K", "V"), std::string("1:1") + '\0');
}

}  // namespace
}  // namespace orvo::test
