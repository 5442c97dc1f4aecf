/*
 * Tests the recording of file moves and deletions that wait for the next restart. The NT tests add
 * to the real delayed rename list in the registry, so a guard object saves that list first and
 * puts it back at the end, and the entries are checked both through the enumeration function and
 * as raw bytes. The 9x tests need no guard: they pass a scratch folder as the Windows directory
 * and compare the WININIT.INI written there byte for byte. A lock and an armed write fault check
 * that a failure leaves the old file as it was.
 */
#include "install/RestartReplace.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "TestFolder.h"
#include "base/Exception.h"
#include "install/Md5Files.h"
#include "install/PendingRenames.h"
#include "win/FileFunc.h"
#include "win/Syscall.h"

namespace orvo {
namespace {

const char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";

// Restores the delayed move list after a test that adds to it, so that no
// later restart of the test prefix acts on the test's files.
class TPendingRenamesGuard {
public:
  TPendingRenamesGuard() { had_ = Read(old_); }
  // Runs also when an ASSERT_ macro leaves the test early. If there was no list before, the value
  // is deleted rather than written back empty, so the key ends as it began.
  ~TPendingRenamesGuard() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    if (had_)
      RegSetValueExA(key, "PendingFileRenameOperations", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(old_.data()),
                     static_cast<DWORD>(old_.size()));
    else
      RegDeleteValueA(key, "PendingFileRenameOperations");
    RegCloseKey(key);
  }
  // Returns false when the key or the value is missing. It is static and public so that a test can
  // also look at the raw list.
  static bool Read(std::string& data) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0, type = 0;
    // The first query passes no buffer and fetches just the size; the second fills the string, and
    // resize then sets the length to what was really returned. Embedded null characters survive
    // because the length is kept separately.
    bool ok = RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    if (ok) {
      data.assign(size, '\0');
      ok = RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                            &size) == ERROR_SUCCESS;
      data.resize(size);
    }
    RegCloseKey(key);
    return ok;
  }

private:
  bool had_ = false;
  std::string old_;
};

// Turns the callback enumeration into a vector, keeping the order in which the names are reported.
std::vector<std::string> Pending(void (*enumProc)(const TEnumPendingRenamesProc&)) {
  std::vector<std::string> names;
  enumProc([&](const std::string& n) { names.push_back(n); });
  return names;
}

// Ignores case, since Windows file names that differ only in case mean the same file.
bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find_if(v.begin(), v.end(), [&](const std::string& x) { return _stricmp(x.c_str(), s.c_str()) == 0; }) !=
         v.end();
}

TEST(RestartReplaceNT, RecordsTheMoveInTheSystemListAndTheChecksumSeesIt) {
  // Declared first so that it is destroyed last: the list is restored after the scratch folder is
  // gone.
  TPendingRenamesGuard guard;
  TTestFolder dir;
  dir.WriteFile("new.tmp", "new");
  dir.WriteFile("del.tmp", "old");
  std::string before = ReadPendingRenameStoreNT();
  TMD5Digest checksumBefore = MakePendingFileRenameOperationsChecksum();
  RestartReplaceNT(dir / "new.tmp", dir / "app.dll");
  RestartReplaceNT(dir / "del.tmp", "");
  std::vector<std::string> names = Pending(&EnumPendingRenamesNT);
  EXPECT_TRUE(Contains(names, dir / "new.tmp"));
  EXPECT_TRUE(Contains(names, dir / "app.dll"));
  EXPECT_TRUE(Contains(names, dir / "del.tmp"));
  // The raw list: "\??\" prefixes, "!" before a replacing destination, an empty destination for a deletion.
  std::string raw;
  ASSERT_TRUE(TPendingRenamesGuard::Read(raw));
  // The first null ends the source name and the second is the whole of the empty destination,
  // which is what marks a deletion.
  EXPECT_NE(raw.find("\\??\\" + dir / "del.tmp" + std::string(1, '\0') + std::string(1, '\0')), std::string::npos);
  EXPECT_NE(raw.find("!\\??\\" + dir / "app.dll"), std::string::npos);
  EXPECT_NE(ReadPendingRenameStoreNT(), before);
  TMD5Digest checksumAfter = MakePendingFileRenameOperationsChecksum();
  EXPECT_NE(checksumAfter, checksumBefore);
  std::string store = ReadPendingRenameStoreNT();
  // The checksum is the MD5 of exactly the text that ReadPendingRenameStoreNT returns, so the two
  // must change together.
  EXPECT_EQ(checksumAfter, MD5Buf(store.data(), store.size()));
}

TEST(RestartReplaceNT, FailureIsReportedWithMoveFileEx) {
  // An empty source name fails before anything is recorded.
  try {
    RestartReplaceNT("", "");
    FAIL();
  } catch (const Exception& e) {
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // error code and its text open.
    EXPECT_EQ(e.Message().rfind("MoveFileEx failed; code ", 0), 0u) << e.Message();
  }
}

TEST(RestartReplace9x, CreatesOrExtendsTheRenameSection) {
  TTestFolder win;
  win.WriteFile("a.tmp", "a");
  win.WriteFile("b.tmp", "b");
  // The INI file holds short names, so the expected text is built from them and not from the long
  // paths.
  std::string shortA = GetShortName(win / "a.tmp"), shortB = GetShortName(win / "b.tmp");
  RestartReplace9x(win.Path(), win / "a.tmp", "");
  EXPECT_EQ(win.ReadFile("WININIT.INI"), "[rename]\r\nNUL=" + shortA + "\r\n");
  // The header differs in case and another section follows, so the new line must go to the end of
  // the existing section, not to the end of the file.
  win.WriteFile("WININIT.INI", "[Rename]\r\nNUL=C:\\OLD.TMP\r\n[other]\r\nk=v\r\n");
  // An entry is written as destination=source, so moving b.tmp over a.tmp gives shortA=shortB.
  RestartReplace9x(win.Path(), win / "b.tmp", win / "a.tmp");
  EXPECT_EQ(win.ReadFile("WININIT.INI"),
            "[Rename]\r\nNUL=C:\\OLD.TMP\r\n" + shortA + "=" + shortB + "\r\n[other]\r\nk=v\r\n");
  std::vector<std::string> names;
  EnumPendingRenames9x(win.Path(), [&](const std::string& n) { names.push_back(n); });
  // NUL is not a file and is left out; for a real move the destination comes before the source.
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\OLD.TMP", shortA, shortB}));
  EXPECT_EQ(ReadPendingRenameStore9x(win.Path()), win.ReadFile("WININIT.INI"));
  // Only the INI file and the two temporary files are left: the new file replaced the old one.
  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA((win / "*.tmp").c_str(), &fd);
  int count = 0;
  if (f != INVALID_HANDLE_VALUE) {
    do ++count;
    while (FindNextFileA(f, &fd));
    FindClose(f);
  }
  EXPECT_EQ(count, 2);
}

TEST(RestartReplace9x, ALockedFileIsAnErrorAndChangesNothing) {
  TTestFolder win;
  win.WriteFile("WININIT.INI", "[rename]\r\n");
  win.WriteFile("a.tmp", "a");
  // A share mode of 0 makes further attempts to open the file fail until the handle is closed.
  HANDLE lock = CreateFileA((win / "WININIT.INI").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  EXPECT_THROW(RestartReplace9x(win.Path(), win / "a.tmp", ""), Exception);
  CloseHandle(lock);
  EXPECT_EQ(win.ReadFile("WININIT.INI"), "[rename]\r\n");
  std::vector<std::string> names;
  // A folder without an INI file means that nothing is pending: no callback, an empty store and no
  // exception.
  EnumPendingRenames9x(win.Path() + "\\missing", [&](const std::string& n) { names.push_back(n); });
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(ReadPendingRenameStore9x(win.Path() + "\\missing"), "");
}

TEST(RestartReplace9x, AFailedWriteLeavesTheOldFileAndNoNewOne) {
  TTestFolder win;
  win.WriteFile("WININIT.INI", "[rename]\r\nNUL=C:\\X.TMP\r\n");
  win.WriteFile("a.tmp", "a");
  // The fault must be disarmed before the checks below, or it could reach calls outside the one
  // under test.
  sys::TSyscallFault::Arm("WriteFile", 1, ERROR_DISK_FULL);
  try {
    RestartReplace9x(win.Path(), win / "a.tmp", "");
    ADD_FAILURE();
  } catch (const Exception& e) {
    // ERROR_DISK_FULL is 112.
    EXPECT_EQ(e.Message().rfind("WriteFile failed; code 112.", 0), 0u) << e.Message();
  }
  sys::TSyscallFault::Disarm();
  EXPECT_EQ(win.ReadFile("WININIT.INI"), "[rename]\r\nNUL=C:\\X.TMP\r\n");
  WIN32_FIND_DATAA fd;
  // Looks for a leftover of the new file, which is written under an "ov-" name before it would
  // replace the old one.
  HANDLE f = FindFirstFileA((win / "ov-*").c_str(), &fd);
  EXPECT_EQ(f, INVALID_HANDLE_VALUE);
  if (f != INVALID_HANDLE_VALUE) FindClose(f);
}

}  // namespace
}  // namespace orvo
