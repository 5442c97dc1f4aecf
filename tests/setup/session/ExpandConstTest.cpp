// Constant expansion: the fixed names, the argument forms and their errors,
// nesting and lead bytes, the uninstaller's refusals; registry, INI and
// environment values come from the real system.
#include <gtest/gtest.h>

#include <windows.h>

#include "../../win/TestTempDir.h"
#include "base/Exception.h"
#include "formats/SetupMessages.h"
#include "setup/ExpandConst.h"
#include "setup/RunMode.h"
#include "setup/SetupSession.h"
#include "setup/ShellFolders.h"

namespace orvo {
namespace {

class TFakeRunner : public TSetupCodeRunner {
public:
  bool FunctionExists(const std::string& name) override { return name == "GetValue"; }
  bool RunBooleanFunction(const std::string&, const std::vector<std::string>&, bool, bool d) override { return d; }
  std::string RunStringFunction(const std::string& name, const std::vector<std::string>& params, bool,
                                const std::string&) override {
    if (name != "GetValue") throw Exception("no function " + name);
    // A call without parameters gives "[]", and so would one with an empty first parameter.
    return "[" + (params.empty() ? std::string() : params[0]) + "]";
  }
  int RunIntegerFunction(const std::string&, const std::vector<std::string>&, bool, int d) override { return d; }
  void RunProcedure(const std::string&, const std::vector<std::string>&, bool) override {}
  bool RunCheckFunction(const std::string&, const TExprParams&) override { return true; }
  void RunCheckProcedure(const std::string&, const TExprParams&) override {}
};

// Gives the expander a known world: session globals with fixed paths, a real registry key,
// environment variables and an INI file. Tests change the globals freely, since SetUp assigns them
// afresh and TearDown resets them and removes the key.
class ExpandConstTest : public ::testing::Test {
protected:
  test::TTempDir dir;

  void SetUp() override {
    // The reset comes first because the assignments below write into the state it clears. It also
    // leaves the application directory and group without a value, which the error cases rely on.
    ResetSetupSessionForTest();
    IsUninstaller = false;
    // Expansion errors are put into this message in place of %1, so the tests expect its text in
    // front of each detail.
    SetupMessages[msgErrorInternal] = "Internal error: %1";
    WinDir = "C:\\windows";
    WinSystemDir = "C:\\windows\\system32";
    SourceDir = "D:\\dl";
    SetupFilename = "D:\\dl\\setup.exe";
    TempInstallDir = "C:\\temp\\ov-ABCDE.tmp";
    SystemDrive = "C:";
    ProgramFilesDir = "C:\\Program Files";
    CommonFilesDir = "C:\\Program Files\\Common Files";
    DAODir = CommonFilesDir + "\\Microsoft Shared\\DAO";
    CmdFilename = "C:\\windows\\system32\\cmd.exe";
    // The first entry is the program and the rest are what {param:...} searches. /EMPTY= is there
    // to tell a parameter with an empty value from a missing one.
    SetupParams = {"D:\\dl\\setup.exe", "/silent", "/dir=D:\\Other", "/EMPTY="};
    ActiveLanguage = 0;
    ActiveLanguageEntry.Name = "english";
    // The last field is the language an entry belongs to, and -1 fits all languages. For language
    // 0 both the first and the second Greeting match and the later one wins, so the order of the
    // entries matters.
    SetupData.CustomMessageEntries = {{"Greeting", "Hello %1 (all)", -1},
                                      {"Greeting", "Hi %1 and %2", 0},
                                      {"Greeting", "Servus %1", 1},
                                      {"Nine", "%1%2%3%4%5%6%7%8%9", -1}};
    HKEY key;
    RegCreateKeyExA(HKEY_CURRENT_USER, ("Software\\" + TestKey()).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &key, nullptr);
    // Six characters, two explicit zeros and the literal's own terminator make 9 bytes. The value
    // is thus stored with surplus zeros, which the expander has to strip.
    RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>("E:\\Reg\0\0"), 9);
    // Stored as an expandable string to show that the constant returns the text %TEMP% as it is
    // and does not expand it.
    RegSetValueExA(key, "Expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>("%TEMP%"), 7);
    const DWORD number = 5;
    RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    RegCloseKey(key);
    // Removes the variable in case the environment already has it, since the default-value cases
    // need it to be unset.
    SetEnvironmentVariableA("ORVO_UNSET", nullptr);
    SetEnvironmentVariableA("ORVO_VALUE", "env value");
    SetEnvironmentVariableA("ORVO_NAME", "Path");
    ini = dir.File("test.ini");
    WritePrivateProfileStringA("Sec", "Key", "ini value", ini.c_str());
  }
  void TearDown() override {
    // RegDeleteKeyA removes a key only if it has no subkeys. The tests store nothing but values
    // under it, so one call is enough.
    RegDeleteKeyA(HKEY_CURRENT_USER, ("Software\\" + TestKey()).c_str());
    IsUninstaller = false;
    UninstallConstValues = {};
    ResetSetupSessionForTest();
  }
  std::string ini;
  // The tests of this fixture run as parallel processes: each has its own key,
  // so one's clean-up never removes the values another is reading.
  static std::string TestKey() { return "OrvoConstTest" + std::to_string(GetCurrentProcessId()); }
  static std::string WithTestKey(std::string text) {
    // Replaces the 13 letters after the backslash with the name of this process's key. The search
    // includes the comma, so only the key name right before a value name matches. The position
    // then moves past the inserted name, so the loop ends.
    for (size_t at = 0; (at = text.find("\\OrvoConstTest,", at)) != std::string::npos; at += TestKey().size())
      text.replace(at + 1, 13, TestKey());
    return text;
  }
};

std::string ErrorOf(const std::string& s) {
  try {
    // If expansion succeeds, the prefix makes the result differ from any expected message, and the
    // failed comparison shows what came out.
    return "no error: " + ExpandConst(s);
  } catch (const Exception& e) {
    return e.Message();
  }
}

TEST_F(ExpandConstTest, Values) {
  // A drive root already ends in a backslash, which is the case where simply appending \bin would
  // double it.
  WizardDirValue = "C:\\";
  struct Case { std::string in, out; };
  // A doubled opening brace yields one literal brace, and a closing brace outside a constant is
  // plain text. An argument is split before its %xx codes are decoded, so a%2cb is one argument
  // holding a comma, and %2 stays in the message because no second one was given. Arguments after
  // the ninth are ignored. A default applies when a value is missing or is not a string, but not
  // when it is present and empty, as {param:empty|x} shows.
  const Case cases[] = {
      {"plain } text", "plain } text"},
      {"{{app}", "{app}"},
      {"a{{b{{", "a{b{"},
      {"{app}\\bin", "C:\\bin"},  // no doubled backslash
      {"{\\}", "\\"},
      {"{win}|{sys}|{src}|{srcexe}|{tmp}|{sd}", "C:\\windows|C:\\windows\\system32|D:\\dl|D:\\dl\\setup.exe|"
                                               "C:\\temp\\ov-ABCDE.tmp|C:"},
      {"{pf}|{cf}|{dao}|{cmd}", "C:\\Program Files|C:\\Program Files\\Common Files|"
                                "C:\\Program Files\\Common Files\\Microsoft Shared\\DAO|C:\\windows\\system32\\cmd.exe"},
      {"{language}|{hwnd}|{wizardhwnd}", "english|0|0"},
      {"{%ORVO_VALUE}", "env value"},
      {"{%ORVO_UNSET|C:\\Tmp}", "C:\\Tmp"},
      {"{%ORVO_UNSET}", ""},
      {"{%ORVO_UNSET|a%7cb%7d}", "a|b}"},  // encoded separator and brace
      {"{%ORVO_UNSET|%zz}", ""},           // invalid argument: empty, no error
      {"{%ORVO_UNSET|50%}", ""},
      {"{%ORVO_UNSET|{pf}\\X}", "C:\\Program Files\\X"},
      {"{reg:HKCU\\Software\\OrvoConstTest,Path}", "E:\\Reg"},  // trailing zeros removed
      {"{reg:hkcu\\Software\\OrvoConstTest,Expand}", "%TEMP%"},
      {"{reg:HKCU\\Software\\OrvoConstTest,Number|not a string}", "not a string"},
      {"{reg:HKCU\\Software\\OrvoConstTest,Missing|dflt}", "dflt"},
      {"{reg:HKLM\\Software\\OrvoNoSuchKey,Path|{pf}\\X}", "C:\\Program Files\\X"},
      {"{reg:HKCU\\Software\\OrvoConstTest,{%ORVO_NAME}}", "E:\\Reg"},  // nested constant in the value name
      {"{param:Dir|C:\\Default}", "D:\\Other"},
      {"{param:missing|C:\\Default}", "C:\\Default"},
      {"{param:empty|x}", ""},
      {"{cm:Greeting,Bob,Alice}", "Hi Bob and Alice"},  // the last entry for this language wins
      {"{cm:greeting,a%2cb}", "Hi a,b and %2"},
      {"{cm:Nine,1,2,3,4,5,6,7,8,9,10,11}", "123456789"},
      {"{drive:C:\\a\\b}|{drive:\\\\srv\\share\\x}|{drive:rel\\x}", "C:|\\\\srv\\share|"},
  };
  // The key name is substituted only here, so the table stays readable and a failure prints the
  // constant as it is written above.
  for (const auto& c : cases) EXPECT_EQ(ExpandConst(WithTestKey(c.in)), c.out) << c.in;
  WizardDirValue = "C:\\App";
  // This directory has no trailing backslash, so the one in the text must be kept.
  EXPECT_EQ(ExpandConst("{app}\\bin"), "C:\\App\\bin");
  // The INI cases stand outside the table because the file's path is known only at run time. The
  // second one shows that a default is itself expanded: its doubled brace becomes a single one.
  EXPECT_EQ(ExpandConst("{ini:" + ini + ",Sec,Key|d}"), "ini value");
  EXPECT_EQ(ExpandConst("{ini:" + ini + ",Sec,Other|d{{x}"), "d{x");
  // ExpandConstEx takes extra names with their values for one call, and plain ExpandConst does not
  // know them.
  EXPECT_EQ(ExpandConstEx("{olddata}\\{break}", {{"olddata", "old"}, {"break", "\n"}}), "old\\\n");
  // For language 1 the entry for language 0 no longer matches. The general entry and the last
  // Greeting do, and the later of them wins.
  ActiveLanguage = 1;
  EXPECT_EQ(ExpandConst("{cm:Greeting,Bob}"), "Servus Bob");
}

TEST_F(ExpandConstTest, Errors) {
  struct Case { std::string in, detail; };
  // Names are matched by case, so APP is unknown although app exists. A constant's form is checked
  // before anything nested in it is expanded: {reg:{app}} reports the failed parse and not the
  // missing directory. A bad %xx code is an error in these constants, while in an environment
  // constant it gives an empty string.
  const Case cases[] = {
      {"{APP}", "Unknown constant \"APP\""},
      {"{app", "Unclosed constant"},
      {"{reg:{app}}", "Failed to parse \"reg\" constant"},
      {"{app}", "An attempt was made to expand the \"app\" constant before it was initialized"},
      {"{groupname}", "An attempt was made to expand the \"groupname\" constant before it was initialized"},
      {"{group}", "An attempt was made to expand the \"group\" constant before it was initialized"},
      {"{reg:HKXX\\Software,Path}", "Failed to parse \"reg\" constant"},
      {"{reg:HKLM}", "Failed to parse \"reg\" constant"},
      {"{reg:\\Software,Path}", "Failed to parse \"reg\" constant"},
      {"{reg:HKLM\\Software}", "Failed to parse \"reg\" constant"},
      {"{reg:HKLM\\Soft%zware,Path}", "Failed to parse \"reg\" constant"},
      // The default is expanded before the registry is read.
      {"{reg:HKCU\\Software\\OrvoConstTest,Path|{app}}",
       "An attempt was made to expand the \"app\" constant before it was initialized"},
      {"{ini:,Sec,Key}", "Failed to parse \"ini\" constant"},
      {"{ini:f,Sec}", "Failed to parse \"ini\" constant"},
      {"{param:a%g0}", "Failed to parse \"param\" constant"},
      {"{code:GetValue|%}", "Failed to parse \"code\" constant"},
      {"{code:GetValue|x}", "\"code\" constant with no CodeRunner"},
      {"{drive:%q}", "Failed to parse \"drive\" constant"},
      {"{cm:Greeting,%}", "Failed to parse \"cm\" constant"},
      {"{cm:Nobody}", "Unknown custom message name \"Nobody\" in \"cm\" constant"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.in), "Internal error: " + c.detail) << c.in;
}

TEST_F(ExpandConstTest, CodeConstantCallsTheScript) {
  CodeRunner = std::make_unique<TFakeRunner>();
  // The nested constant is expanded first, so the script receives env value and not the braces.
  EXPECT_EQ(ExpandConst("{code:GetValue|{%ORVO_VALUE}}"), "[env value]");
  EXPECT_EQ(ExpandConst("{code:GetValue}"), "[]");
  // The runner is installed, yet the call must be refused. A debugger that evaluates an expression
  // must not run script code that could change something.
  EvaluatingForDebugger = true;
  EXPECT_EQ(ErrorOf("{code:GetValue|x}"),
            "Internal error: Cannot evaluate \"code\" constant because of possible side effects");
  EvaluatingForDebugger = false;
}

TEST_F(ExpandConstTest, LeadBytesHideBracesAndSeparators) {
  // Makes 0x81 the first byte of a two-byte character, so whatever follows it is the second half
  // and never syntax. In the last of the four cases the first comma belongs to the character,
  // which leaves two arguments: the character and x.
  SetupData.Header.LeadBytes.Add(0x81);
  EXPECT_EQ(ExpandConst("\x81{x"), "\x81{x");                       // a trail byte is no brace
  EXPECT_EQ(ExpandConst("{%ORVO_UNSET|\x81}}"), "\x81}");          // nor the end of a constant
  EXPECT_EQ(ExpandConst("{%ORVO_UNSET|\x81|b}"), "\x81|b");        // nor a separator
  EXPECT_EQ(ExpandConst("{cm:Greeting,\x81,,x}"), "Hi \x81, and x");
  // A value ending in a trail byte that looks like a backslash keeps the next one.
  WizardDirValue = "C:\\\x81\\";
  // The value's last byte is the second half of a character and no path separator. Dropping the
  // next backslash would join the directory and x into one name, so both bytes stay.
  EXPECT_EQ(ExpandConst("{app}\\x"), "C:\\\x81\\\\x");
}

TEST_F(ExpandConstTest, UninstallerRefusalsAndStoredValues) {
  IsUninstaller = true;
  for (const char* name : {"src", "srcexe", "userinfoname", "userinfoorg", "hwnd", "wizardhwnd", "cm"}) {
    // The cm constant needs an argument to be well formed, since otherwise the test could meet a
    // parse error and not the refusal.
    const std::string c = std::string("{") + name + (std::string(name) == "cm" ? ":Greeting}" : "}");
    EXPECT_EQ(ErrorOf(c), std::string("Internal error: Cannot evaluate \"") + name + "\" constant during Uninstall");
  }
  // No stored values are set yet, so these three are refused for another reason: the installation
  // did not record them. Each message says so, in contrast to the names above that are refused
  // outright.
  EXPECT_EQ(ErrorOf("{app}"),
            "Internal error: An attempt was made to expand the \"app\" constant but Setup didn't create the \"app\" dir");
  EXPECT_EQ(ErrorOf("{group}"),
            "Internal error: Cannot expand \"group\" constant because it was not available at install time");
  EXPECT_EQ(ErrorOf("{groupname}"),
            "Internal error: Cannot expand \"groupname\" constant because it was not available at install time");
  // The values are in the order application directory, group, group name, language and temporary
  // directory. They take precedence over the session's own: {language} gives german although SetUp
  // made english active.
  UninstallConstValues = {"C:\\Stored", "C:\\SM\\Grp", "Grp", "german", "C:\\utmp", {}};
  EXPECT_EQ(ExpandConst("{app}|{group}|{groupname}|{language}|{tmp}"), "C:\\Stored|C:\\SM\\Grp|Grp|german|C:\\utmp");
}

TEST_F(ExpandConstTest, SystemValuesAsWineReportsThem) {
  // Values the prefix itself holds, read through the constants.
  char buf[MAX_PATH];
  GetEnvironmentVariableA("SystemRoot", buf, sizeof buf);
  EXPECT_EQ(ExpandConst("{%SystemRoot}"), buf);
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_READ, &key), 0);
  // Going in, size is the buffer's capacity in bytes, and the call replaces it with the length of
  // the data. It must therefore be set before the query.
  DWORD size = sizeof buf, type;
  ASSERT_EQ(RegQueryValueExA(key, "ProgramFilesDir", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), 0);
  RegCloseKey(key);
  EXPECT_EQ(ExpandConst("{reg:HKLM\\Software\\Microsoft\\Windows\\CurrentVersion,ProgramFilesDir}"), buf);
  EXPECT_EQ(std::string(buf), "C:\\Program Files");
  GetPrivateProfileStringA("fonts", "", "", buf, 0, "win.ini");  // touches win.ini so it exists
  WritePrivateProfileStringA("OrvoConstTest", "Key", "in win.ini", "win.ini");
  // The nested {win} builds a full path from the directory set in SetUp, while the line above
  // wrote to a bare file name, which the profile functions look for in the Windows directory. The
  // test passes only if both are the same file.
  EXPECT_EQ(ExpandConst("{ini:{win}\\win.ini,OrvoConstTest,Key}"), "in win.ini");
  // A null key name deletes the whole section, so the shared file keeps nothing from this test.
  WritePrivateProfileStringA("OrvoConstTest", nullptr, nullptr, "win.ini");
  char name[256];
  DWORD n = sizeof name;
  GetComputerNameA(name, &n);
  EXPECT_EQ(ExpandConst("{computername}"), name);
  // GetComputerNameA has overwritten n with the length of the name. Without setting it again,
  // GetUserNameA would be told that the buffer is only that large and could fail.
  n = sizeof name;
  GetUserNameA(name, &n);
  EXPECT_EQ(ExpandConst("{username}"), name);
}

}  // namespace
}  // namespace orvo
