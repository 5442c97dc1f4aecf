/*
 * Tests small system services: root key names, disk space, computer and user names, file times,
 * environment broadcast, font removal, restart and COM start-up. Most call the real system and
 * check what must hold on any machine or compare with a direct API call. The restart test instead
 * installs counting fakes through SetRebootApiForTest, and the COM test uses threads of its own
 * because an apartment belongs to a thread.
 */
#include "install/DiskSpace.h"
#include "install/Environment.h"
#include "install/FileTimes.h"
#include "install/RootKeyName.h"
#include "install/SystemNames.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <objbase.h>

#include <thread>

#include "TestFolder.h"
#include "base/Exception.h"
#include "install/Com.h"
#include "install/Fonts.h"
#include "install/RebootComputer.h"

namespace orvo {
namespace {

TEST(RootKeyName, NamesTheRootsAndFormatsOthers) {
  EXPECT_EQ(RootKeyName(HKEY_CLASSES_ROOT), "HKEY_CLASSES_ROOT");
  EXPECT_EQ(RootKeyName(HKEY_CURRENT_USER), "HKEY_CURRENT_USER");
  EXPECT_EQ(RootKeyName(HKEY_LOCAL_MACHINE), "HKEY_LOCAL_MACHINE");
  EXPECT_EQ(RootKeyName(HKEY_USERS), "HKEY_USERS");
  EXPECT_EQ(RootKeyName(HKEY_PERFORMANCE_DATA), "HKEY_PERFORMANCE_DATA");
  EXPECT_EQ(RootKeyName(HKEY_CURRENT_CONFIG), "HKEY_CURRENT_CONFIG");
  EXPECT_EQ(RootKeyName(HKEY_DYN_DATA), "HKEY_DYN_DATA");
  // A handle that is not a known root is shown as eight lower-case hex digits in brackets.
  EXPECT_EQ(RootKeyName(reinterpret_cast<HKEY>(0x8000ABCDu)), "[8000abcd]");
}

TEST(GetSpaceOnDisk, ReportsTheDriveOfAPath) {
  TTestFolder dir;
  uint64_t freeBytes = 0, total = 0;
  ASSERT_TRUE(GetSpaceOnDisk(dir.Path(), freeBytes, total));
  EXPECT_GT(total, 0u);
  EXPECT_LE(freeBytes, total);
  EXPECT_FALSE(GetSpaceOnDisk("Q:\\no\\such\\drive", freeBytes, total));
}

TEST(SystemNames, AreNotEmpty) {
  EXPECT_FALSE(GetComputerNameString().empty());
  char buf[257];
  DWORD n = sizeof buf;
  // On input n is the buffer size; 257 characters hold the longest Windows user name, 256, and its
  // null.
  ASSERT_TRUE(GetUserNameA(buf, &n));
  EXPECT_EQ(GetUserNameString(), std::string(buf));
}

TEST(GetFileLastWriteTime, OnlyForFiles) {
  TTestFolder dir;
  dir.WriteFile("f", "x");
  // Starts with a time that is not zero, so that the zero checked after the failed call must have
  // been written by that call.
  FILETIME t{1, 1};
  ASSERT_TRUE(GetFileLastWriteTime(dir / "f", t));
  EXPECT_TRUE(t.dwHighDateTime != 0 || t.dwLowDateTime != 0);
  EXPECT_FALSE(GetFileLastWriteTime(dir.Path(), t));
  EXPECT_EQ(t.dwHighDateTime | t.dwLowDateTime, 0u);
  EXPECT_FALSE(GetFileLastWriteTime(dir / "*", t));  // a pattern is not a file name
}

TEST(BroadcastEnvironmentChange, ReturnsWithoutHanging) { BroadcastEnvironmentChange(); }

TEST(UnregisterFont, RemovesTheFontsEntry) {
  const char* name = "Orvo Test Font (TrueType)";
  ASSERT_TRUE(WriteProfileStringA("Fonts", name, "orvotest.ttf"));
  char buf[64];
  GetProfileStringA("Fonts", name, "", buf, sizeof buf);
  ASSERT_STREQ(buf, "orvotest.ttf");
  // The font file does not exist, and the entry in the Fonts section must go all the same.
  UnregisterFont(name, "C:\\no\\such\\orvotest.ttf");
  // The default "gone" comes back only if the entry is missing, which tells a deleted entry from
  // an empty one.
  GetProfileStringA("Fonts", name, "gone", buf, sizeof buf);
  EXPECT_STREQ(buf, "gone");
}

// RebootComputer through replaced calls: nothing is ever restarted.
struct TRebootLog {
  int privilege = 0, exits = 0;
  std::vector<std::string> warnings;
  // Global because the fakes are plain function pointers and can carry no state of their own.
  bool privilegeOk = true, exitOk = true;
} g_reboot;

// The comma operator counts the call first and then returns the result set by the current case.
bool FakePrivilege() { return ++g_reboot.privilege, g_reboot.privilegeOk; }
bool FakeExit() { return ++g_reboot.exits, g_reboot.exitOk; }
void FakeWarning(const std::string& text, const std::string& caption) { g_reboot.warnings.push_back(caption + "|" + text); }

// On NT the privilege comes first, and the exit call is made only if it was granted: the second
// case expects 1 privilege call, 0 exits and a warning. On 9x the privilege step is skipped, so
// privilegeOk has no effect there. A failure of either step gives exactly one warning.
TEST(RebootComputer, DecisionsAndTheWarning) {
  struct Case {
    bool nt, privilegeOk, exitOk;
    int privilege, exits;
    bool warned;
  };
  const Case cases[] = {
      {true, true, true, 1, 1, false},
      {true, false, true, 1, 0, true},  // privilege not granted: no reboot request
      {true, true, false, 1, 1, true},
      {false, false, true, 0, 1, false},  // 9x: no privileges to enable
      {false, true, false, 0, 1, true},
  };
  for (const auto& c : cases) {
    // Clears counts and warnings left by the previous case.
    g_reboot = TRebootLog{};
    g_reboot.privilegeOk = c.privilegeOk;
    g_reboot.exitOk = c.exitOk;
    TRebootApi api{c.nt, &FakePrivilege, &FakeExit, &FakeWarning};
    SetRebootApiForTest(&api);
    RebootComputer();
    EXPECT_EQ(g_reboot.privilege, c.privilege);
    EXPECT_EQ(g_reboot.exits, c.exits);
    if (c.warned)
      EXPECT_EQ(g_reboot.warnings,
                std::vector<std::string>{"Error|Setup could not restart the computer. Please restart it yourself."});
    else
      EXPECT_TRUE(g_reboot.warnings.empty());
  }
  // Ends the replacement, so that the fakes do not outlast this test.
  SetRebootApiForTest(nullptr);
}

TEST(InitializeCom, InitialisesTheThreadAndReportsAFailure) {
  std::string error;
  // A fresh thread has no apartment yet, so the result does not depend on what earlier tests did
  // on the main thread. The exception must be caught inside it, since one that leaves a thread
  // function ends the program.
  std::thread t([&] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    try {
      InitializeCom();  // a thread already in the multithreaded apartment cannot switch
    } catch (const Exception& e) {
      error = e.Message();
    }
    // Balances the CoInitializeEx call above, which succeeded; the failed InitializeCom needs no
    // counterpart.
    CoUninitialize();
  });
  t.join();
  // 0x80010106 is RPC_E_CHANGED_MODE. The text may be read here because join has waited for the
  // thread that wrote it.
  EXPECT_EQ(error, "CoInitialize failed (0x80010106)");
  std::thread ok([&] { EXPECT_NO_THROW(InitializeCom()); CoUninitialize(); });
  ok.join();
}

}  // namespace
}  // namespace orvo
