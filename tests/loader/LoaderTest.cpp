// A single-file package run for real under Wine: the "/SL4" command line, the
// offsets, the private folder and its removal, the restart notification, the
// exit code, and damaged packages refused before anything runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/ByteStream.h"
#include "base/CmdLine.h"
#include "formats/FileDataWriter.h"
#include "formats/LoaderImage.h"

namespace orvo {
namespace {

std::string WinePath(std::string unixPath) {
  for (char& c : unixPath) if (c == '/') c = '\\';
  return "Z:" + unixPath;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

struct TPackageRun {
  DWORD ExitCode = 0;
  std::vector<std::string> Log;  // the fake engine's lines; empty when it did not run
};

class LoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    dir_ = std::string(temp) + "orvo-loader-test-" + std::to_string(GetCurrentProcessId()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    CreateDirectoryA(dir_.c_str(), nullptr);
    package_ = dir_ + "\\My Setup.exe";
    log_ = dir_ + "\\engine.log";
    marker_ = dir_ + "\\restart.marker";
    SetEnvironmentVariableA("ORVO_FAKE_ENGINE_LOG", log_.c_str());
    SetEnvironmentVariableA("ORVO_LOADER_RESTART_MARKER", marker_.c_str());
    SetEnvironmentVariableA("ORVO_FAKE_ENGINE_NOTIFY", "");
    SetEnvironmentVariableA("ORVO_FAKE_ENGINE_EXIT", "0");
  }
  void TearDown() override {
    for (const auto& f : {package_, log_, marker_}) DeleteFileA(f.c_str());
    RemoveDirectoryA(dir_.c_str());
  }

  // Assembles the package; returns its layout.
  TLoaderLayout Build(const std::vector<uint8_t>& setupData = {'S', 'E', 'T', 'U', 'P', 'D', 'A', 'T', 'A', '!'}) {
    TMemoryStream fileData;
    {
      TFileDataWriter w({}, fileData);
      TMemoryStream file(std::string("file contents"));
      w.AddFile(file, {});
      w.Finish();
    }
    fileData.Seek(0);
    TMemoryStream stub(ReadAll(WinePath(ORVO_LOADER_STUB))), engine(ReadAll(WinePath(ORVO_FAKE_ENGINE))), setup(setupData);
    auto out = OpenFileStream(package_, FileOpenMode::CreateAlways);
    return WriteLoaderExecutable(*out, stub, engine, setup, &fileData);
  }

  TPackageRun Run(const std::string& args) {
    std::string cmd = "\"" + package_ + "\" " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    TPackageRun r;
    EXPECT_TRUE(CreateProcessA(package_.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    GetExitCodeProcess(pi.hProcess, &r.ExitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    std::ifstream f(log_, std::ios::binary);
    for (std::string line; std::getline(f, line);) r.Log.push_back(line);
    return r;
  }

  bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  std::string dir_, package_, log_, marker_;
};

TEST_F(LoaderTest, StartsTheEngineWithTheLoaderProtocolAndPassesItsExitCodeOn) {
  TLoaderLayout layout = Build();
  SetEnvironmentVariableA("ORVO_FAKE_ENGINE_NOTIFY", "lang,restart");
  SetEnvironmentVariableA("ORVO_FAKE_ENGINE_EXIT", "1234");
  TPackageRun r = Run("/Silent \"/DIR=C:\\My Folder\" x");
  EXPECT_EQ(r.ExitCode, 1234u);  // the full code, beyond the 8 bits Linux would see
  ASSERT_EQ(r.Log.size(), 4u);

  // "engine" /SL4 <window> "<package>" <setup data offset> <file data offset> <the user's arguments>
  std::string engine = r.Log[1];
  size_t pos = 0;
  EXPECT_EQ(GetParamStr(r.Log[0], pos), engine);
  EXPECT_EQ(GetParamStr(r.Log[0], pos), "/SL4");
  std::string window = GetParamStr(r.Log[0], pos);
  EXPECT_FALSE(window.empty());
  EXPECT_EQ(window.find_first_not_of("0123456789"), std::string::npos) << window;
  char expected[1024];
  snprintf(expected, sizeof expected, "\"%s\" /SL4 %s \"%s\" %u %u /Silent \"/DIR=C:\\My Folder\" x", engine.c_str(),
           window.c_str(), package_.c_str(), unsigned(layout.SetupDataOffset), unsigned(layout.FileDataOffset));
  EXPECT_EQ(r.Log[0], expected);

  // The engine ran from a private folder in the temporary folder, named after the package.
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string longTemp(MAX_PATH, '\0');
  longTemp.resize(GetLongPathNameA(temp, longTemp.data(), MAX_PATH));
  EXPECT_TRUE(engine.rfind(temp, 0) == 0 || engine.rfind(longTemp, 0) == 0) << engine;
  EXPECT_NE(engine.find("\\ovl-"), std::string::npos) << engine;
  EXPECT_EQ(engine.substr(engine.size() - 13), "\\My Setup.tmp");
  EXPECT_FALSE(Exists(engine));
  EXPECT_FALSE(Exists(engine.substr(0, engine.rfind('\\'))));

  // The offsets point at the setup data and at the first chunk.
  EXPECT_EQ(r.Log[2], "SETUPDATA!");
  EXPECT_EQ(r.Log[3], "zlb\x1A");
  // The restart was asked for: done once the engine had ended.
  EXPECT_TRUE(Exists(marker_));
}

TEST_F(LoaderTest, RestartsOnlyWhenAskedAndPassesNoArgumentsWhenThereAreNone) {
  TLoaderLayout layout = Build();
  TPackageRun r = Run("");
  EXPECT_EQ(r.ExitCode, 0u);
  ASSERT_EQ(r.Log.size(), 4u);
  std::string tail = " " + std::to_string(layout.FileDataOffset);
  ASSERT_GT(r.Log[0].size(), tail.size());
  EXPECT_EQ(r.Log[0].substr(r.Log[0].size() - tail.size()), tail);
  EXPECT_FALSE(Exists(marker_));
}

TEST_F(LoaderTest, RefusesADamagedPackageWithoutRunningAnything) {
  TLoaderLayout layout = Build();
  // One byte of the engine changed: its CRC no longer matches.
  {
    HANDLE h = CreateFileA(package_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFilePointer(h, LONG(layout.EngineOffset + layout.EngineSize / 2), nullptr, FILE_BEGIN);
    uint8_t b = 0;
    DWORD n = 0;
    ReadFile(h, &b, 1, &n, nullptr);
    b ^= 0xFF;
    SetFilePointer(h, LONG(layout.EngineOffset + layout.EngineSize / 2), nullptr, FILE_BEGIN);
    WriteFile(h, &b, 1, &n, nullptr);
    CloseHandle(h);
  }
  TPackageRun r = Run("/VerySilent /SuppressMsgBoxes");
  EXPECT_EQ(r.ExitCode, 1u);
  EXPECT_TRUE(r.Log.empty());
  // The stub alone is no package.
  CopyFileA(WinePath(ORVO_LOADER_STUB).c_str(), package_.c_str(), FALSE);
  r = Run("/SuppressMsgBoxes /Silent");
  EXPECT_EQ(r.ExitCode, 1u);
  EXPECT_TRUE(r.Log.empty());
}

}  // namespace
}  // namespace orvo
