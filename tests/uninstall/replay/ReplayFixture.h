// A replay against the test prefix: a scratch area for files and INI files, a
// registry subtree under HKCU, a log that records what the replay reported,
// and the log file's lines between the replay's first and last line.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../setup/logging/LogFixture.h"
#include "../../win/TestTempDir.h"
#include "base/Exception.h"
#include "formats/UninstallLog.h"
#include "install/SharedCount.h"
#include "uninstall/UninstallLogReplay.h"
#include "win/RegistryFunc.h"

namespace orvo::test {

// The test key of this process: the cases of the suite run as parallel processes.
inline const std::string& TestKey() {
  static const std::string key = "Software\\OrvoReplayTest\\" + std::to_string(GetCurrentProcessId());
  return key;
}
constexpr int32_t kHKCU = static_cast<int32_t>(0x80000001u);

class TTestLog : public TUninstallLog {
public:
  std::vector<std::string> Errors;
  std::vector<std::string> Confirmed;
  bool ConfirmAnswer = true;
  std::vector<std::pair<int32_t, int32_t>> Progress;

  void ReportError(std::exception_ptr e) override {
    try {
      std::rethrow_exception(e);
    } catch (const Exception& x) {
      Errors.push_back(x.Message());
    } catch (...) {
      Errors.push_back("(not an Exception)");
    }
  }
  bool ConfirmSharedFileRemoval(const std::string& fileName) override {
    Confirmed.push_back(fileName);
    return ConfirmAnswer;
  }
  void ReportProgress(int32_t startingCount, int32_t currentCount) override {
    Progress.push_back({startingCount, currentCount});
  }
};

class TReplayFixture : public TLogFixture {
protected:
  void SetUp() override {
    TLogFixture::SetUp();
    RegDeleteKeyIncludingSubkeys(HKEY_CURRENT_USER, TestKey());
  }
  void TearDown() override {
    // Counts a case left behind (a failing case, or the replay broken on purpose).
    std::vector<std::string> counted;
    counted.swap(counted_);
    for (const auto& file : counted) SetSharedCount(file, 0);
    counted_.clear();
    RegDeleteKeyIncludingSubkeys(HKEY_CURRENT_USER, TestKey());
    RegDeleteKeyIfEmpty(HKEY_CURRENT_USER, "Software\\OrvoReplayTest");
    TLogFixture::TearDown();
  }

public:
  // Helpers for the tables' functions.
  static std::vector<TShownBox>& Shown() { return shown; }
  static void Answer(int a) { answer = a; }
  std::string A(const std::string& name = "") const { return name.empty() ? area_->Path() : area_->File(name); }
  // A new empty scratch area and test key, for the next case of a table.
  void Fresh() {
    area_ = std::make_unique<TTempDir>();
    RegDeleteKeyIncludingSubkeys(HKEY_CURRENT_USER, TestKey());
  }

  // Runs the replay with a log file of its own; `lines` gets the lines the
  // replay wrote between "Starting the uninstallation process." and
  // "Uninstallation process succeeded.", both checked.
  bool Run(TUninstallLog& log, bool fromUninstaller, std::vector<std::string>& lines,
           const std::function<void()>& deleteDataFiles = {}) {
    ResetLogForTest();
    std::string path = dir_.File("replay" + std::to_string(++runs_) + ".log");
    StartLoggingWithFixedName(path);
    bool result = Replay(log, fromUninstaller, deleteDataFiles);
    ResetLogForTest();
    std::string text = Lines(path);
    std::vector<std::string> all;
    for (size_t pos = 0; pos < text.size();) {
      size_t end = text.find('\n', pos);
      all.push_back(text.substr(pos, end - pos));
      pos = end + 1;
    }
    lines.clear();
    EXPECT_GE(all.size(), 3u);
    if (all.size() < 3) return result;
    EXPECT_EQ(all[0], "Log opened.");
    EXPECT_EQ(all[1], "Starting the uninstallation process.");
    EXPECT_EQ(all.back(), "Uninstallation process succeeded.");
    lines.assign(all.begin() + 2, all.end() - 1);
    return result;
  }

  // "{A}" in an expected line stands for the scratch area.
  std::vector<std::string> Expand(const std::vector<std::string>& lines) const {
    std::vector<std::string> out;
    for (std::string l : lines) {
      for (size_t p; (p = l.find("{A}")) != std::string::npos;) l.replace(p, 3, A());
      out.push_back(l);
    }
    return out;
  }

  static bool Exists(const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }
  static void Write(const std::string& p, const std::string& data = "x") {
    HANDLE h = CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << p;
    DWORD n;
    WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
    CloseHandle(h);
  }
  static void MkDir(const std::string& p) { CreateDirectoryA(p.c_str(), nullptr); }
  static std::string Ini(const std::string& file, const char* section, const char* key) {
    char buf[256];
    GetPrivateProfileStringA(section, key, "(none)", buf, sizeof buf, file.c_str());
    return buf;
  }
  static void RegSet(const std::string& sub, const char* name, const std::string& value) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (TestKey() + sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_SUCCESS);
    if (name) RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), value.size() + 1);
    RegCloseKey(k);
  }
  static bool RegKey(const std::string& sub) {
    HKEY k;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (TestKey() + sub).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
      return false;
    RegCloseKey(k);
    return true;
  }
  // The value's type and data, "(none)" when it is missing.
  static std::string RegGet(const std::string& sub, const char* name) {
    HKEY k;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (TestKey() + sub).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
      return "(none)";
    char buf[256];
    DWORD type = 0, size = sizeof buf;
    LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS) return "(none)";
    return std::to_string(type) + ":" + std::string(buf, size);
  }
  // Sets the shared count of `file` under HKLM's SharedDLLs (0 removes it).
  static void SetSharedCount(const std::string& file, DWORD count) {
    counted_.push_back(file);
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedDLLsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    if (count)
      RegSetValueExA(k, file.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
    else
      RegDeleteValueA(k, file.c_str());
    RegCloseKey(k);
  }
  static int SharedCount(const std::string& file) {
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDLLsKey, 0, KEY_READ, &k) != ERROR_SUCCESS) return 0;
    DWORD v = 0, size = sizeof v;
    LONG r = RegQueryValueExA(k, file.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(k);
    return r == ERROR_SUCCESS ? static_cast<int>(v) : 0;
  }

  std::unique_ptr<TTempDir> area_ = std::make_unique<TTempDir>();
  int runs_ = 0;
  static inline std::vector<std::string> counted_;
};

}  // namespace orvo::test
