/*
 * Runs the uninstall log through real files opened by name: a new log is saved, a second one is
 * appended, and the result is matched by AppId and loaded back. On Windows it also checks that
 * Save refuses a file held open elsewhere and leaves its size unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "base/ByteStream.h"
#include "formats/UninstallLog.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvo {
namespace {

namespace fs = std::filesystem;

// Swallows reported errors, so a test sees just what is thrown or returned.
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
  // A missing file is an ordinary mismatch, not an exception.
  EXPECT_FALSE(TUninstallLog::MatchesAppId((dir / "missing.dat").string(), "App"));
  {
    // The scope closes the stream before the folder is removed; Windows would not delete a file
    // opened without delete sharing.
    TTestLog back;
    auto f = OpenFileStream(name, FileOpenMode::Read);
    back.Load(*f, name);
    EXPECT_EQ(back.Count(), 2);
  }
  fs::remove_all(dir);
}

#ifdef _WIN32
// Save keeps the file to itself: while another handle has it open (even one
// that lets everybody read and write), neither a new log nor an appended one
// is written; once that handle is closed, both are.
TEST(UninstallLogFile, SaveSharesTheFileWithNobody) {
  fs::path dir = fs::temp_directory_path() / ("orvo-uninstlog-share-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string name = (dir / "unins000.dat").string();
  TTestLog a;
  a.AppId = "App";
  a.Add(utDeletePath, {"C:\\App"}, utDeletePath_IsDir);
  a.Save(name, false, false);
  const auto sizeBefore = fs::file_size(name);
  // Sharing read, write and delete means this handle shuts nobody out, so the refusals below come
  // from the sharing Save itself asks for.
  HANDLE reader = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // The new-log case matters most for the size check below, since it would replace the existing
  // contents.
  for (bool append : {false, true}) {
    bool refused = false;
    try {
      a.Save(name, append, false);
    } catch (const std::exception&) {
      refused = true;
    }
    EXPECT_TRUE(refused) << (append ? "append" : "new log");
  }
  // Has to be closed before the last Save, which is expected to succeed.
  CloseHandle(reader);
  EXPECT_EQ(fs::file_size(name), sizeBefore);
  a.Save(name, true, false);
  EXPECT_GT(fs::file_size(name), sizeBefore);
  fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace orvo
