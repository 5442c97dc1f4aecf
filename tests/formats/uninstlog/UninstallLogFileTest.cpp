#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "base/ByteStream.h"
#include "formats/UninstallLog.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

class TTestLog : public TUninstallLog {
public:
  void ReportError(std::exception_ptr) override {}
};

TEST(UninstallLogFile, SaveAppendMatchLoad) {
  fs::path dir = fs::temp_directory_path() / ("orvo-uninstlog-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string name = (dir / "unins000.dat").string();
  TTestLog a;
  a.AppId = "App";
  a.Add(utDeletePath, {"C:\\App"}, utDeletePath_IsDir);
  a.Save(name, false, false);
  TTestLog b;
  b.AppId = "App";
  b.Add(utRemoveFile, {"C:\\App\\x.exe"}, 0);
  b.Save(name, true, false);
  EXPECT_TRUE(TUninstallLog::MatchesAppId(name, "App"));
  EXPECT_FALSE(TUninstallLog::MatchesAppId(name, "APP"));
  EXPECT_FALSE(TUninstallLog::MatchesAppId((dir / "missing.dat").string(), "App"));
  {
    TTestLog back;
    auto f = OpenFileStream(name, FileOpenMode::Read);
    back.Load(*f, name);
    EXPECT_EQ(back.Count(), 2);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orvo
