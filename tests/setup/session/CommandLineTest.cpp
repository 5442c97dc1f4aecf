// The setup command line through the engine's tokenizer, the settings file,
// and the version text of the version messages.
#include <gtest/gtest.h>

#include "../../win/TestTempDir.h"
#include "base/Exception.h"
#include "setup/InitSetupSession.h"
#include "setup/SettingsFile.h"
#include "setup/SetupCommandLine.h"

namespace orvo {
namespace {

TSetupSwitches Parse(const char* line) { return ParseSetupSwitches(TCommandLine(line, "C:\\x\\setup.exe")); }

TEST(SetupCommandLine, LoaderModeNeedsFiveParameters) {
  // The five are /SL4, window, file and two offsets. They take positions 1 to 5, so ordinary
  // switches start at 6 and /silent is still seen.
  TSetupSwitches s = Parse("setup.exe /SL4 123 D:\\x\\setup.exe 4096 0 /silent");
  EXPECT_TRUE(s.LoaderMode);
  EXPECT_EQ(s.LoaderWindow, 123u);
  EXPECT_EQ(s.LoaderSetupFile, "D:\\x\\setup.exe");
  EXPECT_EQ(s.SetupDataOffset, 4096u);
  EXPECT_EQ(s.FileDataOffset, 0u);
  EXPECT_EQ(s.FirstParam, 6);
  EXPECT_TRUE(s.Silent);

  s = Parse("setup.exe /sl4 1 \"C:\\a b\\s.exe\" 10 20");  // exactly five, lower case
  EXPECT_TRUE(s.LoaderMode);
  EXPECT_EQ(s.LoaderSetupFile, "C:\\a b\\s.exe");
  EXPECT_EQ(s.FileDataOffset, 20u);

  // /SL4 with only three values does not count as loader mode. Scanning starts at 1 again and the
  // offsets keep their zero defaults.
  s = Parse("setup.exe /SL4 123 D:\\x\\setup.exe 4096");  // four: no loader mode
  EXPECT_FALSE(s.LoaderMode);
  EXPECT_EQ(s.FirstParam, 1);
  EXPECT_EQ(s.SetupDataOffset, 0u);

  // In loader mode the first five parameters are never switches.
  s = Parse("setup.exe /SL4 1 /silent 2 3 /verysilent");
  EXPECT_TRUE(s.LoaderMode);
  EXPECT_FALSE(s.Silent);
  EXPECT_TRUE(s.VerySilent);
}

TEST(SetupCommandLine, MalformedNumbersAreErrors) {
  // Each line has one bad number: trailing letters, a minus sign, a value beyond 32 bits, and a
  // window handle that is no number. In these places a bad number stops the parse and is not read
  // as 0.
  for (const char* line : {"s.exe /SL4 12x D:\\s.exe 4096 0", "s.exe /SL4 1 D:\\s.exe -5 0",
                           "s.exe /SL4 1 D:\\s.exe 10 99999999999", "s.exe /DEBUGWND=abc"}) {
    EXPECT_THROW(Parse(line), Exception) << line;
  }
  try {
    Parse("s.exe /SL4 1 D:\\s.exe 4k 0");
  } catch (const Exception& e) {
    // The message quotes only the offending parameter, so the user can find it in a long command
    // line.
    EXPECT_EQ(e.Message(), "'4k' is not a valid integer value");
  }
  // A dollar sign marks a hexadecimal number: $1F is 16 + 15 = 31.
  EXPECT_EQ(Parse("s.exe /DEBUGWND=$1F").DebugWnd, 31u);
}

TEST(SetupCommandLine, SwitchTable) {
  TSetupSwitches s = Parse(
      "setup.exe /LOG= /NORESTART /noicons /NoCancel /LANG=german /components=\"a b\",c /LOADINF=in.ini "
      "/SAVEINF=out.ini \"/DIR=C:\\My Program\" /GROUP=\"My Group\" /PASSWORD=secret /RestartExitCode=7 "
      "/SUPPRESSMSGBOXES /DETACHEDMSG /DEBUGWND=99 /NOGOOGLE /unknown \"\" /VERYSILENT");
  EXPECT_TRUE(s.Log);
  EXPECT_EQ(s.LogFile, "");  // empty value: a generated name
  EXPECT_TRUE(s.NoRestart && s.NoIcons && s.NoCancel && s.SuppressMsgBoxesSwitch && s.DetachedMsg && s.NoGoogle);
  EXPECT_EQ(s.Lang, "german");
  // After tokenizing, the value is a b,c without quotes, and a space separates names just as a
  // comma does. That gives three names, not "a b" and "c".
  EXPECT_EQ(s.Components, (std::vector<std::string>{"a", "b", "c"}));  // the tokenizer took the quotes
  EXPECT_EQ(s.LoadInf, "in.ini");
  EXPECT_EQ(s.SaveInf, "out.ini");
  EXPECT_EQ(s.Dir, "C:\\My Program");
  EXPECT_EQ(s.Group, "My Group");
  EXPECT_EQ(s.Password, "secret");
  EXPECT_EQ(s.RestartExitCode, 7);
  EXPECT_TRUE(s.DebugWndGiven);
  EXPECT_EQ(s.DebugWnd, 99u);
  EXPECT_TRUE(s.VerySilent);  // the "" parameter is skipped like a blank
  // /VERYSILENT does not set Silent as well, so code that wants either kind of silence must test
  // both flags.
  EXPECT_FALSE(s.Silent);

  // Unlike the loader's numbers, a bad exit code is no error and becomes 0. The next line shows
  // that a later, empty switch also replaces an earlier 3 with 0.
  EXPECT_EQ(Parse("s.exe /RestartExitCode=x").RestartExitCode, 0);
  EXPECT_EQ(Parse("s.exe /RestartExitCode=3 /RestartExitCode=").RestartExitCode, 0);
  EXPECT_EQ(Parse("s.exe /Log=C:\\l.txt").LogFile, "C:\\l.txt");
  // A switch name must match as a whole, so /LOGX does not turn on the log.
  EXPECT_FALSE(Parse("s.exe /LOGX /SILENTX /DIRX=1").Log);
  EXPECT_EQ(Parse("s.exe /dir=\"C:\\a b\"").Dir, "C:\\a b");
}

TEST(SetupCommandLine, CommaText) {
  struct Case { const char* text; std::vector<std::string> names; };
  // Outside quotes both comma and space separate, and spaces around a comma add no names. Inside
  // quotes they are plain text, and a doubled quote stands for one. A comma with nothing after it
  // or before the next comma gives an empty name, so "a," has two.
  const Case cases[] = {
      {"", {}},
      {"a,b", {"a", "b"}},
      {"a b", {"a", "b"}},
      {" a , b ", {"a", "b"}},
      {"\"a b\",c", {"a b", "c"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommaText(c.text), c.names) << c.text;
  EXPECT_EQ(JoinCommaText({"a", "b c", "d"}), "a,\"b c\",d");
  // Quotes and empty names are the cases a plain join would lose. Joining has to quote them so
  // that splitting returns the same list.
  EXPECT_EQ(SplitCommaText(JoinCommaText({"x\"y", "", "z"})), (std::vector<std::string>{"x\"y", "", "z"}));
}

TEST(SettingsFile, PresentKeysReplaceCommandLineValues) {
  test::TTempDir dir;
  const std::string ini = dir.File("setup.ini");
  WritePrivateProfileStringA("Setup", "Silent", "1", ini.c_str());
  WritePrivateProfileStringA("Setup", "Dir", "D:\\From Inf", ini.c_str());
  WritePrivateProfileStringA("Setup", "Components", "main,\"help files\"", ini.c_str());
  WritePrivateProfileStringA("Setup", "RestartExitCode", "notanumber", ini.c_str());
  WritePrivateProfileStringA("Setup", "NoIcons", "0", ini.c_str());
  WritePrivateProfileStringA("Setup", "SaveInf", "again.ini", ini.c_str());

  TSetupSwitches s = Parse("s.exe /DIR=C:\\cmd /GROUP=G /RestartExitCode=5 /NOICONS /LANG=german");
  // The settings are laid over the parsed switches in place, so this must come after parsing. A
  // key that is present can also turn a flag off: NoIcons=0 undoes /NOICONS.
  LoadSettingsFile(ini, s);
  EXPECT_TRUE(s.Silent);
  EXPECT_EQ(s.Dir, "D:\\From Inf");
  EXPECT_EQ(s.Group, "G");               // absent key keeps the command line's value
  EXPECT_EQ(s.Lang, "german");
  EXPECT_EQ(s.RestartExitCode, 5);       // not a number: previous value
  EXPECT_FALSE(s.NoIcons);
  EXPECT_EQ(s.SaveInf, "again.ini");
  // The profile functions hand the inner quotes through, so "help files" stays one name. On the
  // command line the tokenizer would have removed them.
  EXPECT_EQ(s.Components, (std::vector<std::string>{"main", "help files"}));

  // Strings are read with a 1024-byte buffer.
  WritePrivateProfileStringA("Setup", "Group", std::string(2000, 'g').c_str(), ini.c_str());
  LoadSettingsFile(ini, s);
  // One of the 1024 bytes holds the terminator, so a longer value is cut to 1023 characters
  // without an error.
  EXPECT_EQ(s.Group, std::string(1023, 'g'));
}

TEST(SettingsFile, SavedFileReadsBack) {
  test::TTempDir dir;
  const std::string ini = dir.File("saved.ini");
  TSavedSettings saved{"english", "C:\\Program Files\\X", "X Group", true, {"main", "extra tools"}};
  SaveSettingsFile(ini, saved);
  // Reads the raw values first, because a load that mirrored a mistake in saving would hide it.
  // The flag is stored as 1 and the list as comma text, with quotes only around the name that has
  // a space.
  char buf[256];
  GetPrivateProfileStringA("Setup", "NoIcons", "", buf, sizeof buf, ini.c_str());
  EXPECT_STREQ(buf, "1");
  GetPrivateProfileStringA("Setup", "Components", "", buf, sizeof buf, ini.c_str());
  EXPECT_STREQ(buf, "main,\"extra tools\"");
  TSetupSwitches s;
  LoadSettingsFile(ini, s);
  EXPECT_EQ(s.Lang, "english");
  EXPECT_EQ(s.Dir, saved.Dir);
  EXPECT_EQ(s.Group, saved.Group);
  EXPECT_TRUE(s.NoIcons);
  EXPECT_EQ(s.Components, saved.Components);
}

TEST(VersionText, MinorDigitsBuildAndServicePack) {
  struct Case { uint32_t version; uint16_t sp; const char* text; };
  // The top byte is the major number, the next the minor, and the low 16 bits the build. The minor
  // is written with two digits and loses a trailing zero: 1 gives 01, 0x0A is 10 and gives 1, 0x5A
  // is 90 and gives 9, and 0 gives 0. A zero build or service pack is left out, and 0x0201 reads
  // as Service Pack 2.1.
  const Case cases[] = {
      {0x05000000, 0, "5.0"},
      {0x05010000, 0, "5.01"},
      {0x040A0000, 0, "4.1"},
      {0x04000000 | 1381, 0x0600, "4.0.1381 Service Pack 6"},
      {0x05010000 | 2600, 0x0201, "5.01.2600 Service Pack 2.1"},
      {0x06020000, 0, "6.02"},
      {0x045A0000, 0, "4.9"},
      {0x04030000, 0, "4.03"},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionText(c.version, c.sp), c.text) << c.text;
}

}  // namespace
}  // namespace orvo
