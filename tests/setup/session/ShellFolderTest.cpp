// Shell folders: the engine's own _shfoldr.dll against the system's shell,
// and the folder constants against the folders Wine's profile reports.
#include <gtest/gtest.h>

#include <windows.h>

#include "TestPackage.h"
#include "base/Exception.h"
#include "formats/SetupMessages.h"
#include "install/VersionNumbers.h"
#include "setup/ExpandConst.h"
#include "setup/SetupSession.h"
#include "setup/ShellFolders.h"

namespace orvo {
namespace {

// Windows returns the length when the value fits, the size it needs when it does not, and 0 when
// the variable is missing. The last two both become an empty string here, so callers never see a
// cut-off path.
std::string Env(const char* name) {
  char buf[MAX_PATH];
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  return n && n < sizeof buf ? std::string(buf, n) : std::string();
}

// Needs ORVO_BUILD_DIR to be set; HostPath turns the result into a path that can be loaded here.
std::string OurDllPath() { return test::HostPath(Env("ORVO_BUILD_DIR") + "/dlls/shfoldr/_shfoldr.dll"); }

// The library is loaded on the first call and never freed, so the returned pointer stays valid for
// the whole run.
TSHGetFolderPathA SystemFunction() {
  static HMODULE shell32 = LoadLibraryA("shell32.dll");
  return reinterpret_cast<TSHGetFolderPathA>(reinterpret_cast<void*>(GetProcAddress(shell32, "SHGetFolderPathA")));
}

TEST(ShFolderDll, AnswersAsTheSystemShellAndCarriesAVersion) {
  ASSERT_FALSE(Env("ORVO_BUILD_DIR").empty());
  DWORD ms = 0, ls = 0;
  ASSERT_TRUE(GetVersionNumbers(OurDllPath(), ms, ls));
  // Each half packs two 16-bit numbers, the higher one first: 5 and 50 here, then 4027 and 300,
  // which reads as version 5.50.4027.300.
  EXPECT_EQ(ms, (5u << 16) | 50u);
  EXPECT_EQ(ls, (4027u << 16) | 300u);
  HMODULE ours = LoadLibraryA(OurDllPath().c_str());
  ASSERT_NE(ours, nullptr);
  auto fn = reinterpret_cast<TSHGetFolderPathA>(reinterpret_cast<void*>(GetProcAddress(ours, "SHGetFolderPathA")));
  ASSERT_NE(fn, nullptr);
  for (int id = 0; id < kShellFolderCount; ++id) {
    for (bool common : {false, true}) {
      const int csidl = ShellFolderCSIDL(common, static_cast<TShellFolderID>(id)) | 0x8000;
      // Both buffers start alike, so a function that writes nothing where the other one does shows
      // up as a difference.
      char a[MAX_PATH] = "junk", b[MAX_PATH] = "junk";
      const HRESULT ha = fn(nullptr, csidl, nullptr, 0, a), hb = SystemFunction()(nullptr, csidl, nullptr, 0, b);
      EXPECT_EQ(ha, hb) << csidl;
      EXPECT_STREQ(a, b) << csidl;
      EXPECT_NE(a[0], '\0') << csidl;
    }
  }
  // The function pointer dies with the library, so this has to follow the last call.
  FreeLibrary(ours);
}

class ShellFolderConstTest : public ::testing::Test {
protected:
  // Supplies by hand what a full initialization would set. The reset comes first so that it cannot
  // undo the values that follow.
  void SetUp() override {
    ResetSetupSessionForTest();
    SetupMessages[msgErrorInternal] = "Internal error: %1";
    WindowsVersion.IsNT = true;
    IsAdmin = true;
    // The library is not freed here, because the bound function has to remain callable until
    // TearDown.
    HMODULE ours = LoadLibraryA(OurDllPath().c_str());
    ASSERT_NE(ours, nullptr);
    SetShellFolderFunction(
        reinterpret_cast<TSHGetFolderPathA>(reinterpret_cast<void*>(GetProcAddress(ours, "SHGetFolderPathA"))));
  }
  // The binding is process-wide and would otherwise carry over into cases that expect none.
  void TearDown() override {
    SetShellFolderFunction(nullptr);
    ResetSetupSessionForTest();
  }
};

TEST_F(ShellFolderConstTest, FoldersOfTheProfile) {
  const std::string profile = Env("USERPROFILE"), programData = Env("ProgramData");
  ASSERT_FALSE(profile.empty());
  struct Case { const char* constant; std::string path; };
  const Case cases[] = {
      {"{userappdata}", Env("APPDATA")},
      {"{localappdata}", Env("LOCALAPPDATA")},
      {"{commonappdata}", programData},
      {"{userdesktop}", profile + "\\Desktop"},
      {"{userdocs}", profile + "\\Documents"},
      {"{commondocs}", Env("PUBLIC") + "\\Documents"},
      {"{userprograms}", Env("APPDATA") + "\\Microsoft\\Windows\\Start Menu\\Programs"},
      {"{commonprograms}", programData + "\\Microsoft\\Windows\\Start Menu\\Programs"},
      {"{userstartmenu}", Env("APPDATA") + "\\Microsoft\\Windows\\Start Menu"},
      {"{fonts}", Env("SystemRoot") + "\\Fonts"},
  };
  // Case is ignored because Windows paths do not depend on it, and the profile may spell a folder
  // differently.
  for (const auto& c : cases) EXPECT_STRCASEEQ(ExpandConst(c.constant).c_str(), c.path.c_str()) << c.constant;
  // No expected path is worked out for these. They are checked for being on drive C, having no
  // trailing backslash and existing after the expansion.
  for (const char* c : {"{commondesktop}", "{userstartup}", "{commonstartup}", "{sendto}", "{usertemplates}",
                        "{commontemplates}", "{userfavorites}", "{commonfavorites}", "{commonstartmenu}"}) {
    const std::string path = ExpandConst(c);
    EXPECT_EQ(path.substr(0, 3), "C:\\") << c;
    EXPECT_NE(path.back(), '\\') << c;
    EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << c << " was not created";
  }
}

TEST_F(ShellFolderConstTest, CommonFoldersOnlyForAdministratorsExceptDataAndDocuments) {
  const std::string commonDesktop = GetShellFolder(true, sfDesktop, true);
  const std::string userDesktop = GetShellFolder(false, sfDesktop, true);
  // If both desktops were the same folder, the fallback checked next would pass without proving
  // anything.
  ASSERT_NE(commonDesktop, userDesktop);
  IsAdmin = false;
  // Without administrator rights a request for the common folder quietly yields the user's own
  // instead of failing.
  EXPECT_EQ(GetShellFolder(true, sfDesktop, true), userDesktop);
  EXPECT_EQ(GetShellFolder(true, sfAppData, true), Env("ProgramData"));
  EXPECT_NE(GetShellFolder(true, sfDocs, true), GetShellFolder(false, sfDocs, true));
  // Off the NT platform the user's folder is returned even to an administrator, so both conditions
  // are needed for a common one.
  WindowsVersion.IsNT = false;
  IsAdmin = true;
  EXPECT_EQ(GetShellFolder(true, sfPrograms, true), GetShellFolder(false, sfPrograms, true));
}

TEST_F(ShellFolderConstTest, GroupConstantAndUnboundFunction) {
  WizardGroupValue = "My Group";
  // Option 7 clear: the common programs folder (the user is an administrator).
  EXPECT_EQ(ExpandConst("{group}"), GetShellFolder(true, sfPrograms, true) + "\\My Group");
  // Switches the group from the common to the user's programs folder, although the user is still
  // an administrator.
  SetupData.Header.Options.Include(TSetupHeaderOption::AlwaysUsePersonalGroup);
  EXPECT_EQ(ExpandConst("{group}"), GetShellFolder(false, sfPrograms, true) + "\\My Group");
  SetShellFolderFunction(nullptr);
  try {
    ExpandConst("{userdesktop}");
    // Reached only if nothing was thrown. FAIL returns from the test, so the handler below cannot
    // hide it.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Internal error: Failed to expand shell folder constant \"userdesktop\"");
  }
  try {
    // The group has a message of its own, although it fails for the same reason as the folder
    // constant above.
    ExpandConst("{group}");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Internal error: Failed to expand \"group\" constant");
  }
}

}  // namespace
}  // namespace orvo
