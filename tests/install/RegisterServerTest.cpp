/*
 * Registers and unregisters a copy of a test DLL inside the test process. The DLL reports through
 * an environment variable which export ran and in which folder, and a second variable sets the
 * result it returns. RegisterServer throws on failure, while UnregisterServer returns false.
 */
#include "install/RegisterServer.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "TestFolder.h"
#include "TestServerDll.h"
#include "base/Exception.h"
#include "base/PathFunc.h"
#include "win/FileFunc.h"
#include "win/SystemFunc.h"

namespace orvo {
namespace {

class RegisterServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    dll_ = dir_ / "server dir\\server.dll";
    CreateDirectoryA((dir_ / "server dir").c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(ServerDll().c_str(), dll_.c_str(), FALSE)) << ServerDll();
    // A null value deletes the variable, so a report left by an earlier test cannot pass for a new
    // one.
    SetEnvironmentVariableA("ORVO_TEST_SERVER_CALL", nullptr);
    SetEnvironmentVariableA("ORVO_TEST_SERVER_RESULT", nullptr);
    // Starts outside the server's folder, so that both the switch and the return can be seen.
    SetCurrentDirectoryA(GetWinDir().c_str());
  }
  TTestFolder dir_;
  std::string dll_;
};

TEST_F(RegisterServerTest, CallsTheExportFromTheServersFolderAndRestoresTheDirectory) {
  RegisterServer(dll_, true);
  EXPECT_EQ(Env("ORVO_TEST_SERVER_CALL"), "register|" + dir_ / "server dir");
  char cur[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cur);
  EXPECT_EQ(std::string(cur), GetWinDir());
  EXPECT_TRUE(UnregisterServer(dll_, false));
  EXPECT_EQ(Env("ORVO_TEST_SERVER_CALL"), "unregister|" + dir_ / "server dir");
}

TEST_F(RegisterServerTest, ARelativeNameMeansTheCallersFolder) {
  SetCurrentDirectoryA(dir_.Path().c_str());
  // The name has to be resolved before the current directory changes, or it would be looked up
  // inside "server dir".
  RegisterServer("server dir\\server.dll", false);
  EXPECT_EQ(Env("ORVO_TEST_SERVER_CALL"), "register|" + dir_ / "server dir");
  char cur[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cur);
  EXPECT_EQ(std::string(cur), dir_.Path());
  // Windows cannot remove a folder that is a process's current directory, so the test leaves it
  // first.
  SetCurrentDirectoryA(GetWinDir().c_str());
}

TEST_F(RegisterServerTest, AFailingResultIsReported) {
  SetEnvironmentVariableA("ORVO_TEST_SERVER_RESULT", "0x80004005");
  try {
    RegisterServer(dll_, false);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "DllRegisterServer failed; code 0x80004005");
  }
  EXPECT_FALSE(UnregisterServer(dll_, false));
}

TEST_F(RegisterServerTest, LoadFailuresAndMissingExports) {
  try {
    RegisterServer(dir_ / "missing.dll", false);
    FAIL();
  } catch (const Exception& e) {
    // Only the start is compared, since the error code can differ between systems.
    EXPECT_EQ(e.Message().rfind("LoadLibrary failed; code ", 0), 0u) << e.Message();
  }
  try {
    // This system DLL loads but has no such export, which separates the second failure from the
    // first.
    RegisterServer(GetSystemDir() + "\\version.dll", false);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "The export \"DllRegisterServer\" was not found");
  }
  EXPECT_FALSE(UnregisterServer(dir_ / "missing.dll", false));
  EXPECT_FALSE(UnregisterServer(GetSystemDir() + "\\version.dll", false));
}

}  // namespace
}  // namespace orvo
