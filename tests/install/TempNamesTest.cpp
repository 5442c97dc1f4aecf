/*
 * Tests how names for temporary files and folders are found. A name is a prefix, five base-32
 * digits and an extension, and a taken name leads to the next number. The deterministic tests pass
 * a start number and a predicate that says which names are taken; the others check the form of
 * random names. The tests of the temporary folder redirect environment variables to a scratch
 * folder, with a guard that restores them.
 */
#include "install/TempNames.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "TestFolder.h"
#include "base/Base32.h"
#include "base/Exception.h"
#include "base/PathFunc.h"
#include "win/FileFunc.h"
#include "win/SystemFunc.h"

namespace orvo {
namespace {

bool Exists(const std::string& n) { return FileOrDirExists(n); }

TEST(GenerateUniqueName, SkipsNamesTakenByFilesAndDirectories) {
  TTestFolder dir;
  ASSERT_TRUE(CreateDirectoryA((dir / "ov-14D2N.tmp").c_str(), nullptr));
  dir.WriteFile("ov-14D2O.tmp", "x");
  // The number is raised before the first try: 0x123456 is 14D2M in base 32, so the search starts
  // at 14D2N. That is a directory and 14D2O a file, which leaves 14D2P.
  EXPECT_EQ(GenerateUniqueNameFrom(dir.Path(), ".tmp", 0x123456, Exists), dir / "ov-14D2P.tmp");
  // The extension is part of the name, so 14D2N is still free with .dll; a trailing backslash on
  // the folder is not doubled.
  EXPECT_EQ(GenerateUniqueNameFrom(dir.Path() + "\\", ".dll", 0x123456, Exists), dir / "ov-14D2N.dll");
  // Numbers wrap from the highest to 0.
  EXPECT_EQ(GenerateUniqueNameFrom(dir.Path(), "", kMaxNameNumber, Exists), dir / "ov-00000");
}

TEST(GenerateUniqueName, RandomNamesHaveTheFormAndDoNotExist) {
  TTestFolder dir;
  std::string name = GenerateUniqueName(dir.Path(), ".tmp");
  // One backslash, then 12 characters: "ov-", five digits and ".tmp".
  ASSERT_EQ(name.size(), dir.Path().size() + 1 + 12);
  EXPECT_EQ(name.substr(dir.Path().size() + 1, 3), "ov-");
  EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
  EXPECT_FALSE(FileOrDirExists(name));
}

TEST(CreateUniquelyNamedFile, TriesTheNextNameWhileTheCreationSaysItIsTaken) {
  TTestFolder dir;
  std::vector<std::string> tried;
  // Returning false means that the name was taken in the meantime. The callback accepts the third
  // name, so exactly three calls are expected.
  const std::string made = CreateUniquelyNamedFile(dir.Path(), ".tmp", [&](const std::string& name) {
    tried.push_back(name);
    return tried.size() == 3;
  });
  ASSERT_EQ(tried.size(), 3u);
  EXPECT_EQ(made, tried[2]);
  for (const auto& n : tried) {
    EXPECT_EQ(n.substr(0, dir.Path().size() + 4), dir.Path() + "\\ov-") << n;
    EXPECT_EQ(n.substr(n.size() - 4), ".tmp") << n;
  }
  // The walk of GenerateUniqueName: each name follows the one before.
  uint32_t first = 0;
  // Turns the five digits after "\ov-" back into a number: 0 to 9 count as themselves and letters
  // from A as 10 upwards.
  for (char c : tried[0].substr(dir.Path().size() + 4, 5))
    first = first * 32 + uint32_t(c <= '9' ? c - '0' : c - 'A' + 10);
  // The search begins one past the number given, so starting from the first name's number must
  // yield the second name.
  EXPECT_EQ(tried[1], GenerateUniqueNameFrom(dir.Path(), ".tmp", first, [](const std::string&) { return false; }));
}

TEST(GenerateUniqueName, EveryNumberInUseRaisesMessage69) {
  try {
    // With each name reported as taken, the search must stop after one full round instead of
    // running on. The message shows the folder without its trailing backslash.
    GenerateUniqueNameFrom("C:\\Full\\", ".tmp", 7, [](const std::string&) { return true; });
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "An error occurred while creating a file in the folder \"C:\\Full\" because it holds too many files");
  }
}

TEST(GenerateReusableTempName, FindsTheSameNameAgainAndTakesItOver) {
  TTestFolder dir;
  // Starts as true to show that the call clears it when the name is new.
  bool tookOver = true;
  EXPECT_EQ(GenerateReusableTempName(dir.Path(), tookOver), dir / "_ou14D2N.tmp");
  EXPECT_FALSE(tookOver);
  dir.WriteFile("_ou14D2N.tmp", "left by an earlier run");
  EXPECT_EQ(GenerateReusableTempName(dir.Path(), tookOver), dir / "_ou14D2N.tmp");
  EXPECT_TRUE(tookOver);
  EXPECT_EQ(dir.ReadFile("_ou14D2N.tmp"), "");  // truncated when taken over
  // A locked file is passed over, and so is a directory.
  HANDLE lock = CreateFileA((dir / "_ou14D2N.tmp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CreateDirectoryA((dir / "_ou14D2O.tmp").c_str(), nullptr));
  // 14D2N is locked and 14D2O is a directory, so 14D2P is the first that can be used.
  EXPECT_EQ(GenerateReusableTempName(dir.Path(), tookOver), dir / "_ou14D2P.tmp");
  EXPECT_FALSE(tookOver);
  CloseHandle(lock);
}

// Sets an environment variable for the test's lifetime.
class TEnvGuard {
public:
  // Only the pointer to the name is kept, so it must outlive the guard; the tests pass literals. A
  // null value removes the variable.
  TEnvGuard(const char* name, const char* value) : name_(name) {
    char buf[MAX_PATH];
    DWORD n = GetEnvironmentVariableA(name, buf, MAX_PATH);
    // The call returns the length when the value fits and the needed size when it does not, so buf
    // is valid only for n below MAX_PATH.
    had_ = n > 0 && n < MAX_PATH;
    if (had_) old_.assign(buf, n);
    SetEnvironmentVariableA(name, value);
  }
  ~TEnvGuard() { SetEnvironmentVariableA(name_, had_ ? old_.c_str() : nullptr); }

private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST(GetTempDir, TakesTheFirstVariableNamingAnExistingDirectory) {
  TTestFolder dir;
  {
    // TMP is looked at before TEMP, but a folder that does not exist is passed over.
    TEnvGuard tmp("TMP", (dir / "missing").c_str());
    TEnvGuard temp("TEMP", dir.Path().c_str());
    EXPECT_EQ(GetTempDir(), dir.Path() + "\\");
  }
  {
    TEnvGuard tmp("TMP", nullptr);
    TEnvGuard temp("TEMP", nullptr);
    TEnvGuard profile("USERPROFILE", dir.Path().c_str());
    EXPECT_EQ(GetTempDir(), dir.Path() + "\\");  // the NT family also looks at USERPROFILE
  }
}

TEST(CreateTempDirectory, MakesANewOvDirectoryInTheTemporaryFolder) {
  TTestFolder dir;
  TEnvGuard tmp("TMP", dir.Path().c_str());
  // Both directories are created inside the scratch folder and go away with it.
  std::string a = CreateTempDirectory(), b = CreateTempDirectory();
  EXPECT_NE(a, b);
  for (const std::string& d : {a, b}) {
    EXPECT_TRUE(DirExists(d)) << d;
    EXPECT_EQ(d.substr(0, dir.Path().size() + 4), dir.Path() + "\\ov-");
    EXPECT_EQ(d.substr(d.size() - 4), ".tmp");
  }
}

}  // namespace
}  // namespace orvo
