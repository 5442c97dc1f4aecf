/*
 * Covers starting programs and detecting mutexes. The command line builder is checked as text with
 * fixed folders, then Exec and ShellExec start real processes through cmd.exe with chosen exit
 * codes. Both report through the same output value: the exit code when the start succeeds, the
 * Windows error when it fails.
 */
#include "install/Exec.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "TestFolder.h"
#include "base/PathFunc.h"
#include "base/StrFormat.h"
#include "install/Mutexes.h"
#include "win/FileFunc.h"
#include "win/SystemFunc.h"

namespace orvo {
namespace {

TEST(Exec, CommandLines) {
  struct Case {
    const char* file;
    const char* params;
    bool nt;
    const char* expected;
  };
  // cmd.exe strips the first and last quote after /C, so the whole command gets an extra pair
  // around the quoted file name. The COMMAND.COM form has no such pair. The extension is matched
  // in any letter case.
  const Case cases[] = {
      {"C:\\App\\prog.exe", "", true, "\"C:\\App\\prog.exe\""},
      {"C:\\App\\prog.exe", "/a \"b c\"", true, "\"C:\\App\\prog.exe\" /a \"b c\""},
      {"C:\\App\\setup.bat", "/x", true, "\"C:\\WINDOWS\\system32\\cmd.exe\" /C \"\"C:\\App\\setup.bat\" /x\""},
      {"C:\\App\\SETUP.CMD", "", true, "\"C:\\WINDOWS\\system32\\cmd.exe\" /C \"\"C:\\App\\SETUP.CMD\"\""},
      {"C:\\App\\setup.bat", "/x", false, "\"C:\\WINDOWS\\COMMAND.COM\" /C \"C:\\App\\setup.bat\" /x"},
      {"C:\\App.bat\\prog", "", true, "\"C:\\App.bat\\prog\""},  // the extension is the file's, not the folder's
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExecCommandLine(c.file, c.params, c.nt, "C:\\WINDOWS\\system32", "C:\\WINDOWS"), c.expected) << c.file;
}

TEST(Exec, WaitsForTheExitCodeAndPumpsMessages) {
  DWORD code = 0;
  int pumps = 0;
  ASSERT_TRUE(Exec(GetSystemDir() + "\\cmd.exe", "/c exit 7", "", SW_HIDE, TExecWait::UntilTerminated,
                   [&] { ++pumps; }, code));
  EXPECT_EQ(code, 7u);
  EXPECT_GE(pumps, 1);
}

TEST(Exec, BatchFilesRunInTheirFolderThroughTheInterpreter) {
  // The space in the name tests the quoting, and the script writes its current folder to
  // where.txt. The working folder passed below is empty, so the script must run in its own.
  TTestFolder dir;
  dir.WriteFile("my setup.bat", "@echo off\r\ncd > where.txt\r\nexit 5\r\n");
  DWORD code = 0;
  ASSERT_TRUE(Exec(dir / "my setup.bat", "", "", SW_HIDE, TExecWait::UntilTerminated, {}, code));
  EXPECT_EQ(code, 5u);
  std::string where = dir.ReadFile("where.txt");
  while (!where.empty() && (where.back() == '\n' || where.back() == '\r' || where.back() == ' ')) where.pop_back();
  EXPECT_EQ(_stricmp(where.c_str(), dir.Path().c_str()), 0) << where;
}

TEST(Exec, FailureGivesTheWindowsError) {
  DWORD code = 0;
  EXPECT_FALSE(Exec("C:\\no\\such\\program.exe", "", "", SW_HIDE, TExecWait::UntilTerminated, {}, code));
  EXPECT_TRUE(code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) << code;
  EXPECT_FALSE(ShellExec("", "C:\\no\\such\\program.exe", "", "", SW_HIDE, TExecWait::UntilTerminated, {}, code));
  EXPECT_TRUE(code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) << code;
}

TEST(Exec, WithoutWaitingTheCodeIsStillActive) {
  DWORD code = 0;
  // The ping keeps the child running for about two seconds, so it cannot have ended when the code
  // is read.
  ASSERT_TRUE(Exec(GetSystemDir() + "\\cmd.exe", "/c ping -n 3 127.0.0.1 >nul", "", SW_HIDE, TExecWait::NoWait, {}, code));
  EXPECT_EQ(code, STILL_ACTIVE);
}

TEST(ShellExec, RunsAProgramAndWaits) {
  DWORD code = 0;
  ASSERT_TRUE(ShellExec("open", GetSystemDir() + "\\cmd.exe", "/c exit 9", "", SW_HIDE, TExecWait::UntilTerminated,
                        {}, code));
  EXPECT_EQ(code, 9u);
  // An empty verb must start the program just as "open" does.
  ASSERT_TRUE(ShellExec("", GetSystemDir() + "\\cmd.exe", "/c exit 3", "", SW_HIDE, TExecWait::UntilTerminated, {}, code));
  EXPECT_EQ(code, 3u);
}

TEST(CheckForMutexes, FindsAnyOfTheListedNames) {
  // The process id keeps parallel test runs from seeing each other's mutex.
  std::string name = Format("OrvoTestMutex-%lu", GetCurrentProcessId());
  EXPECT_FALSE(CheckForMutexes(name));
  HANDLE m = CreateMutexA(nullptr, FALSE, name.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(CheckForMutexes(name));
  // Blanks around a name are trimmed and empty items skipped, so a trailing comma does no harm.
  EXPECT_TRUE(CheckForMutexes("  OtherName , " + name + " ,"));
  EXPECT_FALSE(CheckForMutexes("OtherName,, ,"));
  EXPECT_FALSE(CheckForMutexes(""));
  // Windows destroys a mutex with its last handle, so the name is free again.
  CloseHandle(m);
  EXPECT_FALSE(CheckForMutexes(name));
}

}  // namespace
}  // namespace orvo
