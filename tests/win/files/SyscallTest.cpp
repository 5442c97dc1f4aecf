// The fault seam's file, INI, font, shell-link and process wrappers: an armed
// call fails with the chosen error and leaves the machine alone; the next call
// reaches the system.
#include "win/Syscall.h"

#include <gtest/gtest.h>
#include <objidl.h>
#include <shlobj.h>

#include <functional>
#include <thread>

#include "../TestTempDir.h"
#include "win/FileFunc.h"

namespace orvo {
namespace {

// The destructor disarms the seam on every way out of a test, including the early return of a
// failed ASSERT, so a fault armed in one test cannot fire in the next.
struct SyscallFaultGuard {
  ~SyscallFaultGuard() { sys::TSyscallFault::Disarm(); }
};

// Asks the system directly and not through sys, so a check neither uses up an armed fault nor adds
// to the call count. Directories count as existing too.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// CREATE_ALWAYS leaves an empty file whether or not one was there. A failed ASSERT returns from
// this helper only; the test goes on with the failure recorded.
void Touch(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

// The default is an empty string, so a missing file, section or key reads as "" and can never pass
// for the "v" or "w" that the table expects.
std::string IniValue(const std::string& file) {
  char buf[64] = "";
  GetPrivateProfileStringA("S", "K", "", buf, sizeof buf, file.c_str());
  return buf;
}

// One row of the table. The test runs prepare once, then call and effect with the fault armed,
// then both again without it, so call must still be able to succeed in the same folder after a
// failed attempt. A null effect means there is nothing on the machine to look at.
struct SeamCase {
  // Handed to Arm as the name of the call to fail, and shown in the failure trace.
  const char* api;
  // Sets up the test folder.
  std::function<void(const test::TTempDir&)> prepare;
  // Makes the call; true when it reports success.
  std::function<bool(const test::TTempDir&)> call;
  // True when the machine shows the call's effect.
  std::function<bool(const test::TTempDir&)> effect;
};

// Only the call under test goes through the seam; set-up, clean-up and effect checks use the plain
// API. A wrapped call in prepare or effect would blur which call the test is about.
const SeamCase kCases[] = {
    {"DeleteFileA", [](auto& d) { Touch(d.File("a")); },
     [](auto& d) { return sys::DeleteFileA(d.File("a").c_str()) != FALSE; }, [](auto& d) { return !Exists(d.File("a")); }},
    {"MoveFileA", [](auto& d) { Touch(d.File("a")); },
     [](auto& d) { return sys::MoveFileA(d.File("a").c_str(), d.File("b").c_str()) != FALSE; },
     [](auto& d) { return Exists(d.File("b")); }},
    {"MoveFileExA", [](auto& d) { Touch(d.File("a")); },
     [](auto& d) {
       return sys::MoveFileExA(d.File("a").c_str(), d.File("b").c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
     },
     [](auto& d) { return Exists(d.File("b")); }},
    {"CopyFileA", [](auto& d) { Touch(d.File("a")); },
     [](auto& d) { return sys::CopyFileA(d.File("a").c_str(), d.File("b").c_str(), TRUE) != FALSE; },
     [](auto& d) { return Exists(d.File("b")); }},
    {"CreateDirectoryA", [](auto&) {},
     [](auto& d) { return sys::CreateDirectoryA(d.File("dir").c_str(), nullptr) != FALSE; },
     [](auto& d) { return Exists(d.File("dir")); }},
    {"RemoveDirectoryA", [](auto& d) { CreateDirectoryA(d.File("dir").c_str(), nullptr); },
     [](auto& d) { return sys::RemoveDirectoryA(d.File("dir").c_str()) != FALSE; },
     [](auto& d) { return !Exists(d.File("dir")); }},
    {"SetFileAttributesA", [](auto& d) { Touch(d.File("a")); },
     [](auto& d) { return sys::SetFileAttributesA(d.File("a").c_str(), FILE_ATTRIBUTE_READONLY) != FALSE; },
     [](auto& d) { return (GetFileAttributesA(d.File("a").c_str()) & FILE_ATTRIBUTE_READONLY) != 0; }},
    {"SetFileTime", [](auto& d) { Touch(d.File("a")); },
     [](auto& d) {
       // Opened with the plain API, so the handle is good even while the fault is armed and only
       // the time change can fail.
       HANDLE h = CreateFileA(d.File("a").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
       // FILETIME lists its low half first, so the value is 0x01BF53EB256D4000 in units of 100 ns
       // since 1601.
       FILETIME t{0x256D4000, 0x01BF53EB};  // 2000-01-01
       bool ok = sys::SetFileTime(h, nullptr, nullptr, &t) != FALSE;
       // The test reads GetLastError after this lambda has returned, so nothing after the wrapped
       // call may overwrite its error code.
       CloseHandle(h);
       return ok;
     },
     [](auto& d) {
       // Comparing the high half is enough: one unit of it is 2^32 * 100 ns, about seven minutes,
       // which tells 2000 from the present and ignores any rounding of the low half by the file
       // system.
       WIN32_FILE_ATTRIBUTE_DATA a;
       GetFileAttributesExA(d.File("a").c_str(), GetFileExInfoStandard, &a);
       return a.ftLastWriteTime.dwHighDateTime == 0x01BF53EB;
     }},
    {"SetFileInformationByHandle", [](auto& d) { Touch(d.File("a")); },
     [](auto& d) {
       // Renaming through a handle needs DELETE access on it. The wrapped call is reached through
       // RenameOpenFile, so this row also shows that the helper reports the failure and keeps the
       // error code.
       HANDLE h = CreateFileA(d.File("a").c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
       const bool ok = RenameOpenFile(h, d.File("b"));
       CloseHandle(h);
       return ok;
     },
     [](auto& d) { return Exists(d.File("b")); }},
    {"FindFirstFileA", [](auto& d) { Touch(d.File("a")); },
     [](auto& d) {
       WIN32_FIND_DATAA fd;
       HANDLE h = sys::FindFirstFileA(d.File("*").c_str(), &fd);
       // A failed search has no handle to close, so FindClose is reached only after a success.
       if (h == INVALID_HANDLE_VALUE) return false;
       FindClose(h);
       return true;
     },
     nullptr},
    {"FindNextFileA", [](auto& d) { Touch(d.File("a")); },
     [](auto& d) {
       WIN32_FIND_DATAA fd;
       // The search is opened with the plain API to keep the fault for the step to the next entry.
       // The pattern matches "." and ".." besides "a", so a second entry exists.
       HANDLE h = FindFirstFileA(d.File("*").c_str(), &fd);
       bool ok = sys::FindNextFileA(h, &fd) != FALSE;
       FindClose(h);
       return ok;
     },
     nullptr},
    {"WritePrivateProfileStringA", [](auto&) {},
     [](auto& d) { return sys::WritePrivateProfileStringA("S", "K", "v", d.File("x.ini").c_str()) != FALSE; },
     [](auto& d) { return IniValue(d.File("x.ini")) == "v"; }},
    {"WritePrivateProfileSectionA", [](auto&) {},
     [](auto& d) { return sys::WritePrivateProfileSectionA("S", "K=w\0", d.File("x.ini").c_str()) != FALSE; },
     [](auto& d) { return IniValue(d.File("x.ini")) == "w"; }},
    {"RemoveFontResourceA", [](auto&) {},
     [](auto& d) { return sys::RemoveFontResourceA(d.File("none.ttf").c_str()) != FALSE; }, nullptr},
    {"CreateProcessA", [](auto&) {},
     [](auto&) {
       // The command line parameter is not const, so it has to be a writable array and not a
       // literal.
       char cmd[] = "cmd.exe /c exit 0";
       STARTUPINFOA si{};
       si.cb = sizeof si;
       PROCESS_INFORMATION pi{};
       if (!sys::CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
         return false;
       // Waits up to ten seconds so that the child is normally gone before the test moves on. Both
       // handles of PROCESS_INFORMATION belong to the caller and are closed separately.
       WaitForSingleObject(pi.hProcess, 10000);
       CloseHandle(pi.hThread);
       CloseHandle(pi.hProcess);
       return true;
     },
     nullptr},
};

TEST(SyscallFault, EachWrapperFailsWhenArmedAndLeavesTheMachineAlone) {
  SyscallFaultGuard guard;
  for (const SeamCase& c : kCases) {
    SCOPED_TRACE(c.api);
    // A fresh folder for each row lets the rows reuse the names "a" and "b" without seeing each
    // other's files.
    test::TTempDir dir;
    // Has to run before Arm, so that the set-up is finished when the fault goes live.
    c.prepare(dir);
    sys::TSyscallFault::Arm(c.api, 1, ERROR_WRITE_PROTECT);
    // A marker value: if the wrapper set no error, the check below would read this and not a code
    // left over from earlier.
    SetLastError(0xDEADBEEF);
    EXPECT_FALSE(c.call(dir));
    // Read before the effect check, whose own API calls may change the last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_PROTECT));
    EXPECT_TRUE(sys::TSyscallFault::Fired());
    if (c.effect) {
      EXPECT_FALSE(c.effect(dir));
    }
    // The fault was one-shot: the same call now reaches the system. Removing a
    // font that was never added fails on the system too, so it is not repeated.
    if (std::string(c.api) == "RemoveFontResourceA") continue;
    // Proves that the first failure came from the seam and not from a bad set-up, since the same
    // arguments now succeed.
    EXPECT_TRUE(c.call(dir));
    if (c.effect) {
      EXPECT_TRUE(c.effect(dir));
    }
  }
}

TEST(SyscallFault, ShellLinkSaveFailsWithTheErrorAsHresult) {
  SyscallFaultGuard guard;
  test::TTempDir dir;
  // SUCCEEDED also accepts S_FALSE, which COM returns when the thread is already initialized.
  // Either success needs the matching CoUninitialize at the end.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  IShellLinkW* link = nullptr;
  ASSERT_TRUE(SUCCEEDED(
      CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link))));
  link->SetPath(L"C:\\windows\\notepad.exe");
  IPersistFile* file = nullptr;
  ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
  const std::string lnk = dir.File("n.lnk");
  const std::wstring wlnk(lnk.begin(), lnk.end());
  sys::TSyscallFault::Arm("PersistFileSave", 1, ERROR_DISK_FULL);
  // A COM method reports through its return value, so the armed Win32 code comes back as an
  // HRESULT: 112 becomes 0x80070070.
  EXPECT_EQ(sys::PersistFileSave(file, wlnk.c_str(), TRUE), HRESULT_FROM_WIN32(ERROR_DISK_FULL));
  EXPECT_FALSE(Exists(lnk));
  EXPECT_EQ(sys::PersistFileSave(file, wlnk.c_str(), TRUE), S_OK);
  EXPECT_TRUE(Exists(lnk));
  // Both interface pointers must go before CoUninitialize, which may unload the server behind
  // them.
  file->Release();
  link->Release();
  CoUninitialize();
}

TEST(SyscallFault, AnUnnamedFaultCountsEveryWrappedCall) {
  SyscallFaultGuard guard;
  test::TTempDir dir;
  Touch(dir.File("a"));
  // The third wrapped call of any kind fails: the counting crosses API names.
  sys::TSyscallFault::Arm("", 3, ERROR_ACCESS_DENIED);
  // Calls one and two of the three succeed, although they are of different kinds; the DeleteFileA
  // below is the third and fails.
  EXPECT_TRUE(sys::CreateDirectoryA(dir.File("d").c_str(), nullptr));
  EXPECT_TRUE(sys::WritePrivateProfileStringA("S", "K", "v", dir.File("x.ini").c_str()));
  // The name stays an empty string until the fault has fired.
  EXPECT_STREQ(sys::TSyscallFault::FiredApi(), "");
  EXPECT_FALSE(sys::DeleteFileA(dir.File("a").c_str()));
  EXPECT_EQ(sys::TSyscallFault::Calls(), 3);
  EXPECT_STREQ(sys::TSyscallFault::FiredApi(), "DeleteFileA");
  EXPECT_TRUE(Exists(dir.File("a")));
}

// The armed fault belongs to the thread that armed it. Work on a background thread can therefore
// not use up a fault meant for the code under test.
TEST(SyscallFault, CallsOnOtherThreadsNeitherFailNorCount) {
  SyscallFaultGuard guard;
  test::TTempDir dir;
  Touch(dir.File("a"));
  Touch(dir.File("b"));
  sys::TSyscallFault::Arm("DeleteFileA", 1, ERROR_ACCESS_DENIED);
  bool otherDeleted = false;
  // The join comes first, so the result written by the other thread is complete before it is read.
  std::thread([&] { otherDeleted = sys::DeleteFileA(dir.File("b").c_str()) != FALSE; }).join();
  EXPECT_TRUE(otherDeleted);
  EXPECT_FALSE(Exists(dir.File("b")));
  // The name matches the armed one, yet the count stays at zero because the call came from another
  // thread.
  EXPECT_EQ(sys::TSyscallFault::Calls(), 0);
  EXPECT_FALSE(sys::TSyscallFault::Fired());
  // The arming thread's first call is still the one that fails.
  EXPECT_FALSE(sys::DeleteFileA(dir.File("a").c_str()));
  EXPECT_TRUE(sys::TSyscallFault::Fired());
  EXPECT_TRUE(Exists(dir.File("a")));
}

}  // namespace
}  // namespace orvo
