// Setup initialization in-process: each case writes a package, runs the
// initialization with its command line and checks the session, the boxes
// asked and the log, then deinitializes.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <vector>

#include "../../win/TestTempDir.h"
#include "TestPackage.h"
#include "base/Exception.h"
#include "base/StrFormat.h"
#include "formats/PasswordHash.h"
#include "formats/SetupMessages.h"
#include "script/ScriptRunner.h"  // first: it clears windows.h's "pascal" macro
#include "pascal/Compiler.h"
#include "setup/InitSetupSession.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/SetupSession.h"
#include "win/FileFunc.h"

namespace orvo {
namespace {

// Each text passed to FakeBox lands here, because the session calls a plain function that cannot
// reach the fixture. A case fills the fixture's setup data, writes it as a package, calls Run and
// then compares the session globals, these texts and the log. SetUp empties the list but Run does
// not, so a case that runs more than once has to clear it before counting the boxes of a later
// run.
std::vector<std::wstring> Boxes;
// Answers OK without showing anything, so a case can take the interactive path and still finish
// unattended.
int FakeBox(const std::wstring& text, const std::wstring&, UINT) {
  Boxes.push_back(text);
  return IDOK;
}
// Sits between the two levels a package can demand here: it fails prAdmin and satisfies
// prPowerUser.
void PowerUserRights(bool& admin, bool& powerUser) {
  admin = false;
  powerUser = true;
}
void NoRights(bool& admin, bool& powerUser) { admin = powerUser = false; }

// Widens char by char without a code page, which is right for ASCII text only. The messages
// compared through it have to stay ASCII.
std::wstring W(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Keeps one package description and one directory per case. Changes to the description reach a run
// only after WriteBin or WritePackage has stored them, since the session reads the file and not
// this object.
class InitSessionTest : public ::testing::Test {
protected:
  test::TTempDir dir;
  TSetupData data = test::MakeSetupData();
  std::string log;  // the log's text after the run
  std::string outcome;

  // The session, the log and the message box hook are process-wide, so whatever an earlier case
  // left in them is cleared before this one starts.
  void SetUp() override {
    ResetSetupSessionForTest();
    ResetLogForTest();
    SetMessageBoxFunction(&FakeBox);
    Boxes.clear();
    SuppressMsgBoxes = false;
  }
  // The hooks outlive the fixture, and a rights function stays in force across several Run calls
  // until it is replaced. Without this the next case would inherit both.
  void TearDown() override {
    SetMessageBoxFunction(nullptr);
    SetUserRightsFunction(nullptr);
    SuppressMsgBoxes = false;
    ResetSetupSessionForTest();
  }

  // Only the path matters: it places the program in the case's directory, where setup-0.bin is
  // looked for when there is no loader.
  std::string Module() const { return dir.File("setup.exe"); }
  void WriteBin() { test::WritePackage(dir.File("setup-0.bin"), data); }

  // Runs the initialization with a fixed-name log; `outcome` is "ok", "abort"
  // or the exception's message.
  void Run(const std::string& args, bool withLog = true) {
    std::string tail = args;
    // The quotes enclose the whole switch, not just its value, so a directory with blanks in its
    // name still arrives as one parameter.
    if (withLog) tail += " \"/LOG=" + dir.File("setup.log") + "\"";
    // The command line starts with the program's name, whereas the tail given to the session holds
    // the parameters alone.
    const TCommandLine cmdLine("setup.exe " + tail, Module());
    // A case may call Run repeatedly, so the second run must not see the language, password state
    // or switches of the first.
    ResetSetupSessionForTest();
    try {
      InitSetupSession(cmdLine, tail, Module());
      outcome = "ok";
    } catch (const EAbort&) {
      // A stop that has already told the user its reason is kept apart from an error that carries
      // its own message.
      outcome = "abort";
    } catch (const Exception& e) {
      outcome = e.Message();
    }
    // Copied before the deinitialization, which removes the directory, so that a case can still
    // name it and check that it is gone.
    tempDir_ = TempInstallDir;
    // Runs after a failed initialization as well, which is why aborted cases also find the closing
    // lines in their log.
    DeinitSetupSession(false);
    CloseLog();
    // Read only after CloseLog has released the file. The text stays empty when no log was asked
    // for or none was created, for instance because the run failed too early.
    log = withLog && FileExists(dir.File("setup.log")) ? test::LogText(dir.File("setup.log")) : "";
  }
  std::string tempDir_;
};

// The data is written 4096 bytes into pkg.exe and the same offset is passed on the command line.
// The five parameters starting with /SL4 select loader mode, and the session then reports the
// package, not setup.exe, as its file.
TEST_F(InitSessionTest, LoaderModeSilentReadsTheSetupDataAtItsOffset) {
  test::WritePackage(dir.File("pkg.exe"), data, 4096);
  Run("/SL4 123 \"" + dir.File("pkg.exe") + "\" 4096 0 /silent");
  ASSERT_EQ(outcome, "ok") << log;
  EXPECT_TRUE(LoaderMode);
  EXPECT_EQ(SetupDataOffset, 4096u);
  EXPECT_EQ(InstallMode, TSetupInstallMode::Silent);
  EXPECT_EQ(SetupFilename, dir.File("pkg.exe"));
  EXPECT_EQ(SourceDir, dir.Path());
  EXPECT_EQ(ExpandedAppName, "Orvo Test");
  EXPECT_EQ(ActiveLanguage, 0);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_NE(log.find("Original Setup EXE: " + dir.File("pkg.exe") + "\n"), std::string::npos) << log;
  // The temporary directory held the shell-folder library and is gone now.
  EXPECT_NE(log.find("Created temporary directory: " + tempDir_ + "\n"), std::string::npos) << log;
  EXPECT_FALSE(DirExists(tempDir_));
  EXPECT_NE(log.find("Deinitializing Setup.\n"), std::string::npos);
}

// Returns an empty string when the key cannot be opened. The buffer starts zeroed, so a value that
// does not exist gives an empty string too.
std::string RegString(HKEY root, const char* subkey, const char* value) {
  char buf[1024] = "";
  DWORD size = sizeof buf;
  HKEY key;
  if (RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  RegQueryValueExA(key, value, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  return buf;
}

// The expected values are asked from the system at run time, so the case does not depend on how
// the Wine prefix is set up.
TEST_F(InitSessionTest, DirectoryValuesAsWineReportsThem) {
  WriteBin();
  Run("/VERYSILENT");
  ASSERT_EQ(outcome, "ok");
  char buf[MAX_PATH];
  GetWindowsDirectoryA(buf, sizeof buf);
  EXPECT_EQ(WinDir, buf);
  GetSystemDirectoryA(buf, sizeof buf);
  EXPECT_EQ(WinSystemDir, buf);
  // Relies on the buffer still holding the system directory from the call above; the next query
  // overwrites it.
  EXPECT_EQ(CmdFilename, std::string(buf) + "\\cmd.exe");
  GetEnvironmentVariableA("SystemDrive", buf, sizeof buf);
  EXPECT_EQ(SystemDrive, buf);
  const char* cv = "Software\\Microsoft\\Windows\\CurrentVersion";
  EXPECT_EQ(ProgramFilesDir, RegString(HKEY_LOCAL_MACHINE, cv, "ProgramFilesDir"));
  EXPECT_EQ(CommonFilesDir, RegString(HKEY_LOCAL_MACHINE, cv, "CommonFilesDir"));
  // Derived from the common files directory and not read from the registry.
  EXPECT_EQ(DAODir, CommonFilesDir + "\\Microsoft Shared\\DAO");
  const char* nt = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  EXPECT_EQ(SysUserInfoName, RegString(HKEY_LOCAL_MACHINE, nt, "RegisteredOwner"));
  EXPECT_EQ(SysUserInfoOrg, RegString(HKEY_LOCAL_MACHINE, nt, "RegisteredOrganization"));
  // RegString gives an empty string on failure, so the comparisons above would also hold if both
  // sides were empty. This rules that out for the program files directory.
  EXPECT_FALSE(ProgramFilesDir.empty());
}

// The sizes 10, 5, 20 and 40 add up differently for each combination, so a total shows exactly
// which files were counted.
TEST(ExternalFileSize, WildcardsHiddenFilesAndSubdirectories) {
  test::TTempDir d;
  test::WriteWholeFile(d.File("a.txt"), std::string(10, 'a'));
  test::WriteWholeFile(d.File("h.txt"), std::string(5, 'h'));
  SetFileAttributesA(d.File("h.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  CreateDirectoryA(d.File("sub").c_str(), nullptr);
  test::WriteWholeFile(d.File("sub\\a.txt"), std::string(20, 'b'));
  CreateDirectoryA(d.File("sub\\dir.txt").c_str(), nullptr);  // a directory is never counted
  CreateDirectoryA(d.File("hid").c_str(), nullptr);
  test::WriteWholeFile(d.File("hid\\a.txt"), std::string(40, 'c'));
  SetFileAttributesA(d.File("hid").c_str(), FILE_ATTRIBUTE_HIDDEN);
  // Starts at a value no count can give, so a call that succeeds without setting the result is
  // noticed.
  int64_t size = -1;
  ASSERT_TRUE(GetExternalFileSize(d.File("*.txt"), false, size));
  EXPECT_EQ(size, 10);  // the hidden file is skipped for a pattern
  // With subdirectories the total is 10 for a.txt plus 20 for sub\a.txt. The hidden h.txt (5) and
  // the file in the hidden directory (40) stay out.
  ASSERT_TRUE(GetExternalFileSize(d.File("*.txt"), true, size));
  EXPECT_EQ(size, 30);  // hidden subdirectories are not searched
  ASSERT_TRUE(GetExternalFileSize(d.File("h.txt"), false, size));
  EXPECT_EQ(size, 5);   // named exactly, a hidden file counts
  // An exact name is searched for in subdirectories too: 10 here and 20 in sub.
  ASSERT_TRUE(GetExternalFileSize(d.File("a.txt"), true, size));
  EXPECT_EQ(size, 30);
  // Finding nothing is not a failure: the call succeeds with a size of 0.
  ASSERT_TRUE(GetExternalFileSize(d.File("none.*"), true, size));
  EXPECT_EQ(size, 0);
}

// /SL4 itself counts as the first of the four. Run's own log switch is turned off because it would
// be appended as the fifth. The session then looks for setup-0.bin beside setup.exe, and this case
// never writes one.
TEST_F(InitSessionTest, FourParametersAreNoLoaderModeAndTheBinFileIsMissing) {
  test::WritePackage(dir.File("pkg.exe"), data, 4096);
  Run("/SL4 123 \"" + dir.File("pkg.exe") + "\" 4096", false);  // a fifth parameter would make it loader mode
  EXPECT_EQ(outcome, "abort");
  EXPECT_FALSE(LoaderMode);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], L"The file setup-0.bin is missing from the installation directory. Please correct the problem "
                      L"or obtain a new copy of the program.");
}

TEST_F(InitSessionTest, EmptyLogValueGeneratesAName) {
  WriteBin();
  const std::string oldTmp = Format("%s", getenv("TMP") ? getenv("TMP") : "");
  // The generated log goes to the temporary directory, so pointing TMP at the case's own directory
  // makes it easy to find and keeps it out of the real one.
  SetEnvironmentVariableA("TMP", dir.Path().c_str());
  Run("/Log= /VERYSILENT", false);
  // Passing null deletes the variable, so a TMP that was not set before is removed again instead
  // of being left empty.
  SetEnvironmentVariableA("TMP", oldTmp.empty() ? nullptr : oldTmp.c_str());
  EXPECT_EQ(outcome, "ok");
  WIN32_FIND_DATAA fd;
  // The pattern stands in for the generated part of the name; the find data then supplies the
  // actual name for reading.
  HANDLE h = FindFirstFileA(dir.File("Setup Log *.txt").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FindClose(h);
  const std::string text = test::LogText(dir.File(fd.cFileName));
  // The two expected lines are 12 and 40 characters long with their line ends, hence 52. Later
  // lines are not compared.
  EXPECT_EQ(text.substr(0, 52), "Log opened.\nSetup version: Orvo Setup version 5.0.7\n");
}

TEST_F(InitSessionTest, LogCreationFailureNamesTheLog) {
  WriteBin();
  Run("/LOG=C:\\no\\such\\folder\\x.log", false);
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. The
  // failure arrives as an exception message and not as an abort.
  EXPECT_EQ(outcome.rfind("Error creating log file:\r\n\r\n", 0), 0u) << outcome;
  // The prefix is 24 characters plus two line breaks of two each, 28 in all. Anything longer means
  // that a reason follows it.
  EXPECT_GT(outcome.size(), 28u);
}

TEST_F(InitSessionTest, SettingsFileMakesTheRunSilent) {
  WriteBin();
  // The full path matters: Windows puts a profile file given by its bare name into its own
  // directory.
  WritePrivateProfileStringA("Setup", "Silent", "1", dir.File("s.ini").c_str());
  WritePrivateProfileStringA("Setup", "Dir", "C:\\From Inf", dir.File("s.ini").c_str());
  Run("\"/LoadInf=" + dir.File("s.ini") + "\" /DIR=C:\\cmd");
  EXPECT_EQ(outcome, "ok");
  EXPECT_EQ(InstallMode, TSetupInstallMode::Silent);
  // The file's directory wins although /DIR comes later on the command line.
  EXPECT_EQ(InitSwitches.Dir, "C:\\From Inf");
}

// Three runs go through the levels: a power user is refused where an administrator is required,
// the same user passes when power user is enough, and a user with neither right is refused again.
TEST_F(InitSessionTest, MissingRightsStopWithTheirMessages) {
  data.Header.PrivilegesRequired = prAdmin;
  WriteBin();
  SetUserRightsFunction(&PowerUserRights);
  Run("");
  EXPECT_EQ(outcome, "abort");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], L"You must be logged in as an administrator when installing this program.");
  EXPECT_NE(log.find("User privileges: Power User\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Created temporary directory"), std::string::npos) << log;  // stopped before any of it

  // PowerUserRights is still installed, so only the package's demand changes between the first run
  // and this one.
  data.Header.PrivilegesRequired = prPowerUser;
  WriteBin();
  Run("");
  EXPECT_EQ(outcome, "ok");
  SetUserRightsFunction(&NoRights);
  // The list still holds the administrator message of the first run, which would spoil the count
  // below.
  Boxes.clear();
  Run("");
  EXPECT_EQ(outcome, "abort");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], W(FmtSetupMessage(msgPowerUserPrivilegesRequired, {})));
}

// An undamaged copy of the package is kept in memory, and each of the three kinds of damage is
// applied to it afresh, so the effects do not add up.
TEST_F(InitSessionTest, DamagedPackagesGiveMessages149And148) {
  WriteBin();
  std::string bytes = test::ReadWholeFile(dir.File("setup-0.bin"));
  std::string wrongId = bytes;
  // Changes one bit near the very start, so the file is no longer recognized as setup data for
  // this version.
  wrongId[5] ^= 0x20;
  test::WriteWholeFile(dir.File("setup-0.bin"), wrongId);
  Run("/VERYSILENT /SUPPRESSMSGBOXES");
  EXPECT_EQ(outcome, "abort");
  EXPECT_TRUE(Boxes.empty());  // suppressed: only logged
  EXPECT_NE(log.find("Defaulting to OK for suppressed message box (OK):\nThe setup files are corrupted, or are "
                     "incompatible with this version of Setup. Please correct the problem or obtain a new copy of "
                     "the program.\n"),
            std::string::npos)
      << log;

  std::string corrupt = bytes;
  // The start of the file stays intact and only bytes 200 to 239 change, so the file is recognized
  // and fails later with the shorter message. The size check keeps a small package from being
  // overrun.
  for (size_t i = 200; i < 240 && i < corrupt.size(); ++i) corrupt[i] ^= 0x5A;
  test::WriteWholeFile(dir.File("setup-0.bin"), corrupt);
  Run("");
  EXPECT_EQ(outcome, "abort");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], L"The setup files are corrupted. Please obtain a new copy of the program.");

  // A file cut off after 30 bytes gets the same message as one with a wrong start, not the one for
  // damaged contents.
  test::WriteWholeFile(dir.File("setup-0.bin"), bytes.substr(0, 30));
  Boxes.clear();
  Run("");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].substr(0, 55), L"The setup files are corrupted, or are incompatible with");
}

// The minor version is kept as two digits and a trailing zero is dropped when shown: 99 and 10
// give "99.1", while 5 and 1 give "5.01". The service pack's major number is in the high byte, so
// 0x0200 reads as "Service Pack 2".
TEST_F(InitSessionTest, VersionChecks) {
  data.Header.MinVersion.NTVersion = MakeWindowsVersion(99, 10);
  data.Header.MinVersion.NTServicePack = 0x0200;
  WriteBin();
  Run("");
  EXPECT_EQ(outcome, "abort");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], W(FmtSetupMessage(msgWinVersionTooLow, {"Windows NT", "99.1 Service Pack 2"})));
  // The minimum is now met, so only the upper limit can stop the run. That limit is exclusive: the
  // system has to be older than 5.1.
  data.Header.MinVersion.NTVersion = MakeWindowsVersion(4, 0);
  data.Header.OnlyBelowVersion.NTVersion = MakeWindowsVersion(5, 1);
  WriteBin();
  Boxes.clear();
  Run("");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], W(FmtSetupMessage(msgWinVersionTooHigh, {"Windows NT", "5.01"})));
  // Lifts the upper limit again so that the platform check alone accounts for the box.
  data.Header.OnlyBelowVersion = {};
  data.Header.MinVersion.NTVersion = 0;  // not on the NT platform
  WriteBin();
  Boxes.clear();
  Run("");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], W(FmtSetupMessage(msgNotOnThisPlatform, {"Windows NT"})));
}

TEST_F(InitSessionTest, LanguageByNameElseByDetection) {
  test::AddGerman(data);
  WriteBin();
  // Names are compared without regard to case: "GERMAN" selects the entry called "german", at
  // index 1.
  Run("/LANG=GERMAN /VERYSILENT");
  EXPECT_EQ(outcome, "ok");
  EXPECT_EQ(ActiveLanguage, 1);
  EXPECT_EQ(ActiveLanguageEntry.Name, "german");
  // A name no entry has falls back to detection; Wine's user language is English.
  Run("/LANG=klingon /VERYSILENT");
  EXPECT_EQ(ActiveLanguage, 0);
  data.Header.LanguageDetectionMethod = ldNone;
  data.LanguageEntries[0].LanguageID = 0x0407;  // detection off: entry 0 whatever it is
  WriteBin();
  Run("/VERYSILENT");
  EXPECT_EQ(ActiveLanguage, 0);
}

// Compiles against the declarations of a real runner, so scripts can use the functions that the
// engine offers. A compile error is recorded with its first message, but the function still
// returns, because the fatal gtest assertions work only in functions returning void.
std::string Compile(const std::string& source) {
  TScriptRunner r;
  const pascal::TCompileResult c = pascal::CompileScript(source, "setup.pas", r.Runtime().Declarations());
  EXPECT_TRUE(c.Ok()) << (c.errors.empty() ? "" : c.errors[0]);
  return c.code;
}

// The first script supplies the password check and the default language; the later two replace it
// completely and end the initialization from InitializeSetup, once by returning False and once by
// raising.
TEST_F(InitSessionTest, ScriptEventsDecide) {
  test::AddGerman(data);
  data.LanguageEntries[0].Name = "en";
  data.LanguageEntries[1].Name = "de";
  data.Header.CompiledCodeText = Compile(R"(
function CheckPassword(Password: String): Boolean;
begin
  Result := Password = 'letmein';
end;
function GetDefaultLanguage(Default: String): String;
begin
  // The engine passes the fixed text "xx".
  if Default = 'xx' then
    Result := 'DE'
  else
    Result := 'en';
end;
function InitializeSetup: Boolean;
begin
  Result := True;
end;
)");
  WriteBin();
  Run("/VERYSILENT");
  ASSERT_EQ(outcome, "ok") << log;
  EXPECT_TRUE(NeedPassword);    // the script defines CheckPassword
  EXPECT_EQ(ActiveLanguage, 1);  // GetDefaultLanguage given "xx", two characters, any case
  // The switch's value goes through the script's CheckPassword, which accepts exactly this text,
  // so no password remains to be asked for.
  Run("/VERYSILENT /PASSWORD=letmein /LANG=en");
  EXPECT_FALSE(NeedPassword);
  EXPECT_EQ(ActiveLanguage, 0);  // "/Lang=" given: GetDefaultLanguage is not asked

  data.Header.CompiledCodeText = Compile(R"(
function InitializeSetup: Boolean;
begin
  Result := False;
end;
)");
  WriteBin();
  Run("/VERYSILENT");
  EXPECT_EQ(outcome, "abort");
  EXPECT_NE(log.find("\nInitializeSetup returned False; aborting.\nDeinitializing Setup.\n"), std::string::npos) << log;

  data.Header.CompiledCodeText = Compile(R"(
function InitializeSetup: Boolean;
begin
  RaiseException('no way');
end;
)");
  WriteBin();
  Run("/VERYSILENT");
  // An exception in the script keeps its message as the outcome, unlike a False result, which ends
  // as a plain abort.
  EXPECT_NE(outcome.find("no way"), std::string::npos) << outcome;
  EXPECT_NE(log.find("\nInitializeSetup raised an exception (fatal).\n"), std::string::npos) << log;
}

// Setup's DLL name rules: "setup:" is removed, an "uninstall:" import is not
// bound (calling it fails), constants in names are expanded.
TEST_F(InitSessionTest, ScriptDllImportsFollowSetupsNameRules) {
  // The script checks itself: it returns True only if both kernel32 imports deliver a tick count
  // and calling Later raises an error that begins with "Cannot import". An import that failed
  // while the script was being loaded would keep InitializeSetup from running at all.
  data.Header.CompiledCodeText = Compile(R"(
function Ticks: Cardinal; external 'GetTickCount@setup:kernel32.dll stdcall';
function SysTicks: Cardinal; external 'GetTickCount@{sys}\kernel32.dll stdcall';
function Later: Integer; external 'Later@uninstall:nosuch.dll stdcall';
function InitializeSetup: Boolean;
begin
  Result := (Ticks <> 0) and (SysTicks <> 0);
  try
    Later;
    Result := False;
  except
    Result := Result and (Pos('Cannot import', GetExceptionMessage) = 1);
  end;
end;
)");
  WriteBin();
  Run("/VERYSILENT");
  ASSERT_EQ(outcome, "ok") << log;
}

// A library of the package that does not load is named by its file, not by
// the path of this run's temporary directory.
TEST_F(InitSessionTest, ALibraryThatDoesNotLoadIsNamedByItsFile) {
  // A compressed package needs its decompression library during initialization. The bytes stored
  // for it are plain text, so Windows refuses to load them.
  data.Header.CompressionMethod = cmZip;
  data.DecompressionLibrary = "not a program image";
  WriteBin();
  Run("/VERYSILENT");
  EXPECT_EQ(outcome, "Internal error: Failed to load DLL \"_ovdecmp.dll\"") << log;
}

TEST_F(InitSessionTest, RunningApplicationMutexAborts) {
  // A named mutex exists only while a handle to it is open, so this one is closed after the run
  // and not before.
  HANDLE m = CreateMutexA(nullptr, FALSE, "OrvoTestAppMutex");
  // The list is split at commas and the blanks are dropped. "Other" does not exist; finding the
  // second name is enough to stop.
  data.Header.AppMutex = "Other, OrvoTestAppMutex";
  WriteBin();
  Run("/VERYSILENT /SUPPRESSMSGBOXES");
  CloseHandle(m);
  EXPECT_EQ(outcome, "abort");
  EXPECT_NE(log.find("Defaulting to Cancel for suppressed message box (OK/Cancel):\nSetup has detected that Orvo "
                     "Test is currently running."),
            std::string::npos)
      << log;
}

TEST_F(InitSessionTest, PasswordSwitchAndDerivedValues) {
  data.Header.Options.Include(TSetupHeaderOption::Password);
  // Salt and hash are made just as the check expects them, so the session can verify "open sesame"
  // without the package containing it.
  const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::copy(salt, salt + 8, data.Header.PasswordSalt.begin());
  const TMD5Digest digest = PasswordCheckHash(salt, "open sesame");
  std::copy(digest.Bytes, digest.Bytes + 16, data.Header.PasswordHash.begin());
  data.Header.ExtraDiskSpaceRequired = 1000;
  // Given to the type, component, file and icon entries below. As VersionChecks shows for the
  // header, a minimum of 0 means not for the NT platform.
  const TSetupVersionData any{MakeWindowsVersion(4, 0), MakeWindowsVersion(4, 0), 0};
  // The first two types have no description, so the session has to supply one. The third is tied
  // to a language this package does not have.
  data.TypeEntries = {{"full", "", "", "", any, {}, {}, ttDefaultFull, 0},
                      {"custom", "", "", "", any, {}, {TSetupTypeOption::CustomSetupType}, ttDefaultCustom, 0},
                      {"german only", "", "german", "", any, {}, {}, ttUser, 0}};
  data.ComponentEntries.resize(1);
  data.ComponentEntries[0].Name = "main";
  data.ComponentEntries[0].Types = "full";
  data.ComponentEntries[0].ExtraDiskSpaceRequired = 50;
  data.ComponentEntries[0].MinVersion = any;
  data.FileLocationEntries.resize(2);
  data.FileLocationEntries[0].DataSize = 300;
  data.FileLocationEntries[1].DataSize = 7000;
  data.FileEntries.resize(3);
  data.FileEntries[0].DestName = "{app}\\a.txt";
  data.FileEntries[0].LocationEntry = 0;
  data.FileEntries[1].DestName = "{app}\\b.txt";
  data.FileEntries[1].LocationEntry = 1;
  // Makes the 7000 bytes of this file count towards the component "main" and not towards the space
  // that is always needed.
  data.FileEntries[1].Components = "main";
  test::WriteWholeFile(dir.File("external.dat"), std::string(12345, 'x'));
  data.FileEntries[2].SourceFilename = "{src}\\external.dat";
  data.FileEntries[2].DestName = "{app}\\external.dat";
  // No location in the package: the file lies beside the setup program, and its size has to be
  // measured on disk during the run.
  data.FileEntries[2].LocationEntry = -1;
  for (auto& f : data.FileEntries) f.MinVersion = any;
  data.IconEntries.resize(1);
  // Names a task although the package defines none, so HasIconsWithTasks and HasTasks have to come
  // out differently.
  data.IconEntries[0].Tasks = "desktopicon";
  data.IconEntries[0].MinVersion = any;
  WriteBin();
  // A wrong password does not stop the initialization. It only leaves the password still to be
  // asked for.
  Run("/VERYSILENT /PASSWORD=wrong");
  ASSERT_EQ(outcome, "ok") << log;
  EXPECT_TRUE(NeedPassword);
  Run("/VERYSILENT /PASSWORD=open sesame");  // a blank ends the parameter
  EXPECT_TRUE(NeedPassword);
  Run("/VERYSILENT \"/PASSWORD=open sesame\"");
  EXPECT_FALSE(NeedPassword);
  // Looks at the session's loaded copy; the fixture's own data still has all three types.
  ASSERT_EQ(SetupData.TypeEntries.size(), 2u);  // "german only" pruned
  EXPECT_EQ(SetupData.TypeEntries[0].Description, "Full installation");
  EXPECT_TRUE(HasCustomType);
  EXPECT_TRUE(HasComponents);
  EXPECT_TRUE(HasIcons);
  EXPECT_TRUE(HasIconsWithTasks);
  EXPECT_FALSE(HasTasks);
  ASSERT_EQ(SetupData.FileEntries.size(), 3u);
  ASSERT_EQ(SetupData.ComponentEntries.size(), 1u);
  EXPECT_EQ(SetupData.FileEntries[2].ExternalSize, 12345);
  // Extra space, the unconditional files, and the smallest type (custom: 0).
  EXPECT_EQ(MinimumSpace, 1000 + 300 + 12345);
  // The component's own 50 bytes plus its file's 7000 make 7050. The type "full" would add this
  // amount, which is why "custom" is the smaller one.
  EXPECT_EQ(SetupData.ComponentEntries[0].Size, 50 + 7000);
}


// A Setup run from the debugger keeps Windows running: the restart it would
// ask the loader for is logged as refused, and the debugger hears hello, the
// log lines and goodbye. Without the debugger the loader does get the request.
namespace {
constexpr UINT kLoaderNotify = 0x496;
constexpr WPARAM kLoaderNotifyRestartRequest = 10000;
std::vector<std::string> DebuggerHeard;
// One window plays both roles, since its handle is passed as the loader's and the debugger's.
// Messages it does not record go to the default procedure; answering 0 to all of them would make
// the window's creation fail.
LRESULT CALLBACK HearingDebugger(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == 0x0B00) DebuggerHeard.push_back("hello");
  else if (msg == 0x0B01) DebuggerHeard.push_back("goodbye");
  else if (msg == kLoaderNotify && wParam == kLoaderNotifyRestartRequest) DebuggerHeard.push_back("restart");
  else if (msg == WM_COPYDATA) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (cds->dwData == 0x703) DebuggerHeard.push_back("log");
    // WM_COPYDATA expects a nonzero answer when the data was taken. The structure belongs to the
    // sender and is read only during this call.
    return 1;
  } else return ::DefWindowProcA(wnd, msg, wParam, lParam);
  return 0;
}
}  // namespace

TEST_F(InitSessionTest, NoRestartWhenRunFromTheDebugger) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = HearingDebugger;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "InitSessionTestDebugger";
  ::RegisterClassA(&wc);
  HWND wnd = ::CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(wnd);
  const std::string handle = std::to_string(reinterpret_cast<uintptr_t>(wnd));
  test::WritePackage(dir.File("pkg.exe"), data, 4096);
  // Does not use Run, because RestartSystem has to be set between initialization and
  // deinitialization.
  for (const bool debugged : {true, false}) {
    SCOPED_TRACE(debugged ? "with the debugger" : "without");
    DebuggerHeard.clear();
    std::string tail = "/SL4 " + handle + " \"" + dir.File("pkg.exe") + "\" 4096 0 /VERYSILENT \"/LOG=" +
                       dir.File("restart.log") + "\"";
    if (debugged) tail += " /DEBUGWND=" + handle;
    ResetSetupSessionForTest();
    InitSetupSession(TCommandLine("setup.exe " + tail, Module()), tail, Module());
    // Stands for an installation that needs a restart; the deinitialization is what decides
    // whether to ask for it.
    RestartSystem = true;
    DeinitSetupSession(false);
    CloseLog();
    const std::string text = test::LogText(dir.File("restart.log"));
    const bool refused =
        text.find("Not restarting Windows because Setup is being run from the debugger.\n") != std::string::npos;
    EXPECT_EQ(refused, debugged) << text;
    // Exactly one of the two log lines may appear in each pass, so a run that logged both would
    // fail as well.
    EXPECT_EQ(text.find("Restarting Windows.\n") != std::string::npos, !debugged) << text;
    const bool restartAsked = std::find(DebuggerHeard.begin(), DebuggerHeard.end(), "restart") != DebuggerHeard.end();
    EXPECT_EQ(restartAsked, !debugged);
    // The order counts: the greeting comes before the first log line, and the goodbye comes after
    // everything else, including the refusal of the restart.
    if (debugged) {
      ASSERT_GE(DebuggerHeard.size(), 3u);
      EXPECT_EQ(DebuggerHeard.front(), "hello");
      EXPECT_EQ(DebuggerHeard[1], "log");
      EXPECT_EQ(DebuggerHeard.back(), "goodbye");
    }
  }
  ::DestroyWindow(wnd);
}

}  // namespace
}  // namespace orvo
