/*
 * Runs the log against real files in the fixture's temporary directory, with the clock fixed so
 * that names and prefixes can be compared literally. The tests follow a log from the choice of its
 * file name through writing and closing, and then cover formatted and Windows version lines.
 * Failures are forced by arming a fault on a named system call before the log makes it. Since log
 * state is shared by the whole process, a test that needs a second log resets the state first.
 */
#include "setup/Logging.h"

#include "LogFixture.h"
#include "base/Exception.h"
#include "win/FileFunc.h"
#include "win/SystemFunc.h"

namespace orvo {
namespace {

using LoggingTest = test::TLogFixture;

TEST_F(LoggingTest, GeneratedNamesTakeTheNextFreeNumber) {
  const std::string tmp = GetTempDir();
  ASSERT_EQ(tmp, dir_.Path() + "\\");
  StartLogging("Setup");
  EXPECT_EQ(LogFileName(), tmp + "Setup Log 2026-01-02 #001.txt");
  StartLogging("Setup");  // a log is open: nothing happens
  EXPECT_EQ(LogFileName(), tmp + "Setup Log 2026-01-02 #001.txt");
  // The second StartLogging above did nothing because a log was open. Dropping the log state here
  // lets the next call search for a name again.
  ResetLogForTest();
  // A directory of the next name counts as taken too.
  CreateDirectoryA((tmp + "Setup Log 2026-01-02 #002.txt").c_str(), nullptr);
  StartLogging("Setup");
  EXPECT_EQ(LogFileName(), tmp + "Setup Log 2026-01-02 #003.txt");
  ResetLogForTest();
  StartLogging("Uninstall");
  EXPECT_EQ(LogFileName(), tmp + "Uninstall Log 2026-01-02 #001.txt");
  EXPECT_EQ(Lines(LogFileName()), "Log opened.\n");
}

TEST_F(LoggingTest, NumbersAbove999GetFourDigits) {
  const std::string tmp = GetTempDir();
  // Occupies 001 to 999, so the first free number is 1000. The precision in %.3u is a minimum,
  // which pads 1 to 001 but does not cut 1000.
  for (unsigned n = 1; n <= 999; ++n) {
    TFile f(tmp + Format("Setup Log 2026-01-02 #%.3u.txt", n), FileCreateMode::CreateNew, FileAccessMode::Write,
            FileShareMode::None);
  }
  StartLogging("Setup");
  EXPECT_EQ(LogFileName(), tmp + "Setup Log 2026-01-02 #1000.txt");
}

TEST_F(LoggingTest, ANameTakenBetweenTestAndCreationIsSkipped) {
  // Number 001 is free in the directory, but the first CreateFileA reports that the file exists,
  // as if another process had just made it. The log must go on to 002 and not fail.
  sys::TSyscallFault::Arm("CreateFileA", 1, ERROR_FILE_EXISTS);
  StartLogging("Setup");
  EXPECT_TRUE(sys::TSyscallFault::Fired());
  EXPECT_EQ(LogFileName(), GetTempDir() + "Setup Log 2026-01-02 #002.txt");
}

TEST_F(LoggingTest, OtherCreationFailuresPropagate) {
  // Only a name that is already taken leads to another try. An access error would recur with every
  // number, so it must reach the caller with its code, and no log may count as open afterwards.
  sys::TSyscallFault::Arm("CreateFileA", 1, ERROR_ACCESS_DENIED);
  try {
    StartLogging("Setup");
    FAIL() << "no exception";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.ErrorCode(), static_cast<uint32_t>(ERROR_ACCESS_DENIED));
  }
  EXPECT_FALSE(LogIsOpen());
  EXPECT_THROW(StartLoggingWithFixedName(dir_.File("no\\such\\dir\\x.log")), EFileError);
}

TEST_F(LoggingTest, FixedNameTruncatesAnExistingFile) {
  const std::string path = dir_.File("fixed.log");
  {
    // The inner block closes this handle before logging starts. It shares nothing, so the log
    // could not open the file while the handle lives.
    TFile f(path, FileCreateMode::CreateAlways, FileAccessMode::Write, FileShareMode::None);
    f.Write("old contents\r\n", 14);
  }
  StartLoggingWithFixedName(path);
  EXPECT_EQ(Contents(path), "2026-01-02 03:04:05   Log opened.\r\n");
}

TEST_F(LoggingTest, LineFeedsStartIndentedContinuationLines) {
  const std::string path = OpenFixedLog();
  // A line feed is followed by 22 spaces, which puts the next text under the first, and a carriage
  // return passes through unchanged. "x\ny\n" ends in a line feed, so it leaves an indented empty
  // line before its closing CR LF.
  Log("a\r\nb");
  Log("x\ny\n");
  Log("");
  CloseLog();
  EXPECT_FALSE(LogIsOpen());
  const std::string p = "2026-01-02 03:04:05   ", indent(22, ' ');
  EXPECT_EQ(Contents(path), p + "Log opened.\r\n" +
                                p + "a\r\n" + indent + "b\r\n" +
                                p + "x\n" + indent + "y\n" + indent + "\r\n" +
                                p + "\r\n" +
                                p + "Log closed.\r\n");
}

TEST_F(LoggingTest, AWriteFailureStopsLoggingSilently) {
  const std::string path = OpenFixedLog();
  Log("kept");
  // Armed after "kept" is written, so the next write, that of "lost", fails. The log then closes
  // itself, and "after" has nowhere to go.
  sys::TSyscallFault::Arm("WriteFile", 1, ERROR_DISK_FULL);
  Log("lost");  // no exception reaches the caller
  EXPECT_FALSE(LogIsOpen());
  sys::TSyscallFault::Disarm();
  Log("after");
  CloseLog();  // nothing to close: no "Log closed." either
  EXPECT_EQ(Lines(path), "Log opened.\nkept\n");
}

// An argument type that counts how often LogFmt converts it for formatting.
struct TCounted {
  int value;
};
int g_conversions = 0;
// Declared after LogFmt, so the template finds this overload through the namespace of its
// argument. The counter shows whether an argument was converted at all, which the output alone
// could not tell.
int LogFmtArg(const TCounted& c) {
  ++g_conversions;
  return c.value;
}

void ToDebugger(const std::string& text);
std::vector<std::string> g_debugLines;
void ToDebugger(const std::string& text) { g_debugLines.push_back(text); }

TEST_F(LoggingTest, LogFmtFormatsOnlyForALogOrADebugger) {
  g_conversions = 0;
  // With no log open and no debugger attached, the arguments must not be converted, so the count
  // stays 0.
  LogFmt("value %d", TCounted{1});
  EXPECT_EQ(g_conversions, 0);

  g_debugLines.clear();
  SetDebugLogSink(&ToDebugger);
  Debugging = true;
  LogFmt("value %d %s", TCounted{2}, std::string("s"));
  EXPECT_EQ(g_conversions, 1);
  EXPECT_EQ(g_debugLines, std::vector<std::string>{"value 2 s"});

  Debugging = false;
  const std::string path = OpenFixedLog();
  // The sink is still set, but Debugging is off, so only the log gets the line. One more
  // conversion brings the count from 1 to 2.
  LogFmt("value %d", TCounted{3});
  EXPECT_EQ(g_conversions, 2);
  EXPECT_EQ(g_debugLines.size(), 1u);
  EXPECT_EQ(Lines(path), "Log opened.\nvalue 3\n");
}

TEST_F(LoggingTest, WindowsVersionAndPrivilegeLines) {
  struct Case {
    TWindowsVersion v;
    bool admin, power;
    const char* lines;
  };
  // A version holds the major number in its top byte, the minor in the next and the build in the
  // low 16 bits, so 6, 1 and 7601 print as 6.01.7601. The service pack word is major and minor
  // byte: 0x0203 gives SP2.3, 0x0100 gives SP1 and 0 gives nothing. Administrator outranks power
  // user, and a system that is not NT gets no privileges line even with both flags set.
  const Case cases[] = {
      {{6u << 24 | 1u << 16 | 7601, 0x0100, true}, true, true,
       "Windows version: 6.01.7601 SP1  (NT platform: Yes)\nUser privileges: Administrative\n"},
      {{5u << 24 | 0u << 16 | 2195, 0x0203, true}, false, true,
       "Windows version: 5.00.2195 SP2.3  (NT platform: Yes)\nUser privileges: Power User\n"},
      {{10u << 24 | 0u << 16 | 19045, 0, true}, false, false,
       "Windows version: 10.00.19045  (NT platform: Yes)\nUser privileges: None\n"},
      {{4u << 24 | 10u << 16 | 2222, 0, false}, true, true, "Windows version: 4.10.2222  (NT platform: No)\n"},
  };
  for (const auto& c : cases) {
    ResetLogForTest();
    // Each case reopens the same path. A fixed name truncates the file, so Lines returns only what
    // this case wrote.
    const std::string path = OpenFixedLog();
    LogWindowsVersion(c.v, c.admin, c.power);
    EXPECT_EQ(Lines(path), std::string("Log opened.\n") + c.lines);
  }
}

}  // namespace
}  // namespace orvo
