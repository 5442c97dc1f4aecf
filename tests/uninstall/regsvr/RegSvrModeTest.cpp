/*
 * Runs the mode that registers servers and type libraries from a list file, against real files and
 * the real registry. Each fixture test gets a copy of the test server DLL and a freshly made type
 * library, writes a list naming them, and then looks at what was registered. The server DLL
 * reports its calls through an environment variable, while the type library is recognised by its
 * key under HKEY_CLASSES_ROOT. Registration is machine state that outlives a test, so it is
 * removed both before and after each one.
 */
#include "uninstall/RegSvrMode.h"

#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include "TestFolder.h"
#include "TestServerDll.h"
#include "formats/RegisterFilesList.h"
#include "win/FileFunc.h"

namespace orvo {
namespace {

// {6A1F5C1E-8D7B-4C3A-9E21-0B5D7C4F2A19}
const GUID kLibGuid = {0x6a1f5c1e, 0x8d7b, 0x4c3a, {0x9e, 0x21, 0x0b, 0x5d, 0x7c, 0x4f, 0x2a, 0x19}};
// Has to spell the same GUID as kLibGuid, since registering a type library creates its key under
// this name.
const char kLibKey[] = "TypeLib\\{6A1F5C1E-8D7B-4C3A-9E21-0B5D7C4F2A19}";

// The ASSERT macros return from the enclosing function, so this has to be void, and a failure
// leaves only this helper, not the test that called it.
void MakeTypeLib(const std::string& path) {
  std::wstring wide(path.begin(), path.end());
  ICreateTypeLib2* ctl = nullptr;
  ASSERT_EQ(CreateTypeLib2(SYS_WIN32, wide.c_str(), &ctl), S_OK);
  ctl->SetGuid(kLibGuid);
  ctl->SetName(const_cast<LPOLESTR>(L"OrvoRegSvrLib"));
  ctl->SetVersion(1, 0);
  ASSERT_EQ(ctl->SaveAllChanges(), S_OK);
  ctl->Release();
}

bool ClassesKeyExists(const char* subkey) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Returns the list of file operations Windows carries out at the next start, or an empty string
// when the key or value can't be read. The value is a run of NUL-terminated strings; the NULs
// become '|' so that the whole can be printed in a failure message.
std::string PendingRenames() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ,
                    &key) != ERROR_SUCCESS)
    return {};
  std::string data(1 << 20, '\0');
  DWORD size = static_cast<DWORD>(data.size());
  if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr,
                       reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
    size = 0;
  RegCloseKey(key);
  data.resize(size);
  for (char& c : data)
    if (c == '\0') c = '|';
  return data;
}

class RegSvrModeTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetEnvironmentVariableA("ORVO_TEST_SERVER_CALL", nullptr);
    SetEnvironmentVariableA("ORVO_TEST_SERVER_RESULT", nullptr);
    ASSERT_TRUE(CopyFileA(ServerDll().c_str(), (dir_ / "server.dll").c_str(), FALSE));
    MakeTypeLib(dir_ / "lib.tlb");
    // Clears what an interrupted earlier run may have left. The result is ignored because normally
    // nothing is registered.
    UnRegisterTypeLib(kLibGuid, 1, 0, 0, SYS_WIN32);
  }
  void TearDown() override { UnRegisterTypeLib(kLibGuid, 1, 0, 0, SYS_WIN32); }
  void WriteList(const std::string& name, const std::vector<std::string>& lines) {
    std::string text = std::string(kRegisterFilesListHeader) + "\r\n";
    for (const auto& l : lines) text += l + "\r\n";
    dir_.WriteFile(name, text);
  }
  TTestFolder dir_;
};

TEST(RegisterFilesList, LinesThatCount) {
  struct Case {
    const char* line;
    bool counts;
    char action;
    const char* file;
  } cases[] = {
      {"[s]C:\\a.dll", true, 's', "C:\\a.dll"},
      {"[t]C:\\b.tlb", true, 't', "C:\\b.tlb"},
      {"[x]C:\\c", true, 'x', "C:\\c"},
      {"[s]", false, 0, ""},      // not longer than 3 characters
      {"[s)C:\\a", false, 0, ""},  // "]" must be third
      {" [s]C:\\a", false, 0, ""},
      {kRegisterFilesListHeader, false, 0, ""},
  };
  for (const auto& c : cases) {
    const auto got = ParseRegisterFilesListLine(c.line);
    ASSERT_EQ(got.has_value(), c.counts) << c.line;
    // A line that doesn't count has no action or file to compare. Note that [x] does parse:
    // unknown letters are passed over when the list is run, not here.
    if (!got) continue;
    EXPECT_EQ(got->Action, c.action) << c.line;
    EXPECT_EQ(got->FileName, c.file) << c.line;
  }
  EXPECT_EQ(FormatRegisterFilesListLine(true, "C:\\b.tlb"), "[t]C:\\b.tlb");
  EXPECT_EQ(FormatRegisterFilesListLine(false, "C:\\a.dll"), "[s]C:\\a.dll");
}

TEST_F(RegSvrModeTest, ServersAndTypeLibrariesRegisterUnknownMarkersAreSkipped) {
  WriteList("list.lst", {"[s]" + (dir_ / "server.dll"), "[t]" + (dir_ / "lib.tlb"), "[x]" + (dir_ / "server.dll"),
                         "[s]"});
  RegisterFilesFromList(dir_ / "list.lst");
  // The first nine characters are the call's name and its separator; what follows is not compared.
  EXPECT_EQ(Env("ORVO_TEST_SERVER_CALL").substr(0, 9), "register|");
  EXPECT_TRUE(ClassesKeyExists(kLibKey));
}

TEST_F(RegSvrModeTest, AFailingLineDoesNotStopTheNext) {
  // The good line comes last, so it is reached only if both failures before it were passed over.
  WriteList("list.lst", {"[s]" + (dir_ / "missing.dll"), "[t]" + (dir_ / "missing.tlb"), "[t]" + (dir_ / "lib.tlb")});
  RegisterFilesFromList(dir_ / "list.lst");
  EXPECT_TRUE(ClassesKeyExists(kLibKey));
}

TEST_F(RegSvrModeTest, WithoutRegSwitchNothingHappens) {
  dir_.WriteFile("ov-AAAAA.exe", "copy");
  WriteList("ov-AAAAA.lst", {"[t]" + (dir_ / "lib.tlb")});
  RunRegSvrMode(dir_ / "ov-AAAAA.exe", {});
  // /REG in second place doesn't count, so the list, the copy and the registry all stay as they
  // were.
  RunRegSvrMode(dir_ / "ov-AAAAA.exe", {"/REGSVRMODE", "/REG"});
  EXPECT_TRUE(FileExists(dir_ / "ov-AAAAA.lst"));
  EXPECT_TRUE(FileExists(dir_ / "ov-AAAAA.exe"));
  EXPECT_FALSE(ClassesKeyExists(kLibKey));
}

TEST_F(RegSvrModeTest, RegistersDeletesTheListAndMovesItselfAside) {
  dir_.WriteFile("ov-BBBBB.exe", "copy");
  // The list is found by the program's own name with the extension .lst.
  WriteList("ov-BBBBB.lst", {"[t]" + (dir_ / "lib.tlb")});
  // Leftovers of earlier runs go, a read-only one too; names that only look
  // alike stay. Number 000 is a directory, so the copy becomes 001.
  ASSERT_TRUE(CreateDirectoryA((dir_ / "ovRS-000.tmp").c_str(), nullptr));
  for (const char* name : {"ovRS-123.tmp", "OVRS-456.TMP", "ovRS-12a.tmp", "xovRS-123.tmp", "ovRS-1234.tmp"})
    dir_.WriteFile(name, "old");
  // DeleteFile refuses a read-only file, so this leftover goes only if the attribute is cleared
  // first.
  SetFileAttributesA((dir_ / "ovRS-123.tmp").c_str(), FILE_ATTRIBUTE_READONLY);

  // The switch is matched without regard to case.
  RunRegSvrMode(dir_ / "ov-BBBBB.exe", {"/reg"});

  EXPECT_TRUE(ClassesKeyExists(kLibKey));
  EXPECT_FALSE(FileExists(dir_ / "ov-BBBBB.lst"));
  EXPECT_FALSE(FileExists(dir_ / "ov-BBBBB.exe"));
  // The content shows that this is the renamed program and not a new file.
  EXPECT_EQ(dir_.ReadFile("ovRS-001.tmp"), "copy");
  EXPECT_TRUE(DirExists(dir_ / "ovRS-000.tmp"));
  EXPECT_FALSE(FileExists(dir_ / "ovRS-123.tmp"));
  EXPECT_FALSE(FileExists(dir_ / "OVRS-456.TMP"));
  for (const char* name : {"ovRS-12a.tmp", "xovRS-123.tmp", "ovRS-1234.tmp"}) EXPECT_TRUE(FileExists(dir_ / name)) << name;
  // The renamed copy must also be queued for deletion at the next restart, which Windows records
  // in this value.
  EXPECT_NE(PendingRenames().find(dir_ / "ovRS-001.tmp"), std::string::npos) << PendingRenames();
}

TEST_F(RegSvrModeTest, AMissingListStillRemovesTheCopy) {
  dir_.WriteFile("ov-CCCCC.exe", "copy");
  // With no list there is nothing to register, but the renaming still happens. Number 000 is free
  // here, so it is used.
  RunRegSvrMode(dir_ / "ov-CCCCC.exe", {"/REG"});
  EXPECT_FALSE(FileExists(dir_ / "ov-CCCCC.exe"));
  EXPECT_EQ(dir_.ReadFile("ovRS-000.tmp"), "copy");
}

}  // namespace
}  // namespace orvo
