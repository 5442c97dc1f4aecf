/*
 * Checks the helpers for environment, system folders, version, rights, error texts and handles
 * against the running system. TEnvGuard sets the variables that the folder lookup reads and
 * restores them at the end of the scope, so the order of guards in a block matters. The handle
 * test asks the kernel itself whether a handle is still open.
 */
#include "win/SystemFunc.h"

#include <gtest/gtest.h>

#include "../TestTempDir.h"
#include "base/Exception.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/Privileges.h"
#include "win/SysErrorMessage.h"

namespace orvo {
namespace {

// Sets an environment variable for the test's duration.
class TEnvGuard {
public:
  // The old value is read before the new one is set, and old_ is declared before had_, which
  // depends on it. A null value removes the variable. One that was empty before counts as unset
  // and is removed again at the end.
  TEnvGuard(const char* name, const char* value) : name_(name), old_(GetEnv(name)), had_(!old_.empty()) {
    SetEnvironmentVariableA(name, value);
  }
  ~TEnvGuard() { SetEnvironmentVariableA(name_.c_str(), had_ ? old_.c_str() : nullptr); }

private:
  std::string name_, old_;
  bool had_;
};

TEST(SystemFunc, GetEnvGrowsItsBufferAndIsEmptyWhenUnset) {
  const std::string big(5000, 'v');
  TEnvGuard a("ORVO_TEST_BIG", big.c_str());
  TEnvGuard b("ORVO_TEST_UNSET", nullptr);
  EXPECT_EQ(GetEnv("ORVO_TEST_BIG"), big);
  EXPECT_EQ(GetEnv("ORVO_TEST_UNSET"), "");
}

TEST(SystemFunc, TempDirIsTheFirstOfTmpTempUserProfileThatExists) {
  test::TTempDir dir;
  {
    // TMP is set but names no existing folder, so the search has to go on to TEMP. The result
    // gains a trailing backslash.
    TEnvGuard tmp("TMP", "C:\\does\\not\\exist");
    TEnvGuard temp("TEMP", dir.Path().c_str());
    EXPECT_EQ(GetTempDir(), dir.Path() + "\\");
  }
  {
    TEnvGuard tmp("TMP", nullptr);
    TEnvGuard temp("TEMP", nullptr);
    TEnvGuard profile("USERPROFILE", dir.Path().c_str());
    EXPECT_EQ(GetTempDir(), dir.Path() + "\\");  // the NT platform also looks at USERPROFILE
    // A second guard on the same variable. Guards unwind in reverse, so this one puts back the
    // test folder and the one above then restores the real value. With all three variables gone,
    // the Windows folder is the fallback.
    TEnvGuard noProfile("USERPROFILE", nullptr);
    EXPECT_EQ(GetTempDir(), GetWinDir() + "\\");
  }
  EXPECT_TRUE(DirExists(GetWinDir()));
  EXPECT_TRUE(DirExists(GetSystemDir()));
}

TEST(SystemFunc, PlatformVersionAndRights) {
  EXPECT_TRUE(UsingWinNT());
  TWindowsVersion v = GetWindowsVersion();
  EXPECT_TRUE(v.nt);
  EXPECT_GE(v.Major(), 5u);
  // The Wine user is an administrator.
  EXPECT_TRUE(IsAdminLoggedOn());
  EXPECT_TRUE(IsPowerUserLoggedOn());
}

TEST(SysErrorMessage, SystemTextWithoutTrailingPeriodOrLineBreak) {
  std::string t = SysErrorMessage(ERROR_ACCESS_DENIED);
  ASSERT_FALSE(t.empty());
  EXPECT_NE(t.back(), '.');
  EXPECT_NE(t.back(), '\n');
  EXPECT_EQ(SystemErrorText(ERROR_ACCESS_DENIED), t);  // installed as the base layer's provider
  EXPECT_EQ(EFileError(ERROR_ACCESS_DENIED).Message(), t);
  // A code without a system text gives an empty string, not an error.
  EXPECT_EQ(SysErrorMessage(0x2000ABCD), "");
}

TEST(HandleTypes, MoveTransfersOwnershipAndResetCloses) {
  THandle a(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(a);
  // A plain copy of the value, kept to ask the kernel about the handle after its owner has changed
  // and after it is closed.
  HANDLE raw = a.Get();
  THandle b(std::move(a));
  EXPECT_FALSE(a);
  EXPECT_EQ(b.Get(), raw);
  DWORD flags;
  EXPECT_TRUE(GetHandleInformation(raw, &flags));
  b.Reset();
  EXPECT_FALSE(GetHandleInformation(raw, &flags));
  TFileHandle f;
  EXPECT_FALSE(f);
  // An empty file handle holds INVALID_HANDLE_VALUE, not null, matching what CreateFile returns on
  // failure.
  EXPECT_EQ(f.Get(), INVALID_HANDLE_VALUE);
}

}  // namespace
}  // namespace orvo
