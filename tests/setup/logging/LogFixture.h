// A log in a private temporary directory with a fixed clock, and a message
// box that records what it was asked and answers as told.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../win/TestTempDir.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "win/File.h"
#include "win/Syscall.h"

namespace orvo::test {

// One call as the box function received it. The strings are already wide and flags holds buttons
// and icon together, so a test can check the conversion and the flag arithmetic.
struct TShownBox {
  std::wstring text, caption;
  UINT flags;
};

class TLogFixture : public ::testing::Test {
protected:
  // Static because FakeBox is installed as a plain function pointer and has no fixture object to
  // reach. Both values therefore outlive a test, and SetUp has to reset them.
  static inline std::vector<TShownBox> shown;
  static inline int answer = IDOK;

  static TLogTime FixedClock() { return TLogTime{2026, 1, 2, 3, 4, 5}; }
  static int FakeBox(const std::wstring& text, const std::wstring& caption, UINT flags) {
    shown.push_back({text, caption, flags});
    return answer;
  }

  void SetUp() override {
    ResetLogForTest();
    SetLogClock(&FixedClock);
    SetMessageBoxFunction(&FakeBox);
    SuppressMsgBoxes = false;
    shown.clear();
    answer = IDOK;
    oldTmp_ = GetEnvOrEmpty("TMP");
    SetEnvironmentVariableA("TMP", dir_.Path().c_str());
  }
  void TearDown() override {
    sys::TSyscallFault::Disarm();
    ResetLogForTest();
    SetLogClock(nullptr);
    SetMessageBoxFunction(nullptr);
    // The captions are process-wide too. A null pointer puts a type back to its built-in caption,
    // so one a test has set does not reach the next test.
    for (auto t : {mbInformation, mbConfirmation, mbError, mbCriticalError}) SetMessageBoxCaption(t, nullptr);
    SuppressMsgBoxes = false;
    Debugging = false;
    SetDebugLogSink(nullptr);
    // GetEnvOrEmpty returns an empty string for an unset variable, so an empty saved value is
    // restored by removing TMP.
    SetEnvironmentVariableA("TMP", oldTmp_.empty() ? nullptr : oldTmp_.c_str());
  }

  // Opens a log with a fixed name and returns its path.
  std::string OpenFixedLog() {
    std::string path = dir_.File("test.log");
    StartLoggingWithFixedName(path);
    return path;
  }
  static std::string Contents(const std::string& path) {
    // Sharing for reading and writing lets a test read the file while the log still holds it open
    // for writing.
    TFile f(path, FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::ReadWrite);
    std::string s(static_cast<size_t>(f.Size()), '\0');
    if (!s.empty()) f.ReadExact(s.data(), static_cast<uint32_t>(s.size()));
    return s;
  }
  // The log's text without the 22-character prefixes of its lines.
  static std::string Lines(const std::string& path) {
    // A prefix is "2026-01-02 03:04:05" (19 characters) and three spaces, 22 in all. Only CR LF
    // ends a line here, and a line shorter than a prefix is kept whole.
    std::string s = Contents(path), out;
    size_t pos = 0;
    while (pos < s.size()) {
      size_t end = s.find("\r\n", pos);
      if (end == std::string::npos) end = s.size();
      std::string line = s.substr(pos, end - pos);
      out += line.size() >= 22 ? line.substr(22) : line;
      out += "\n";
      pos = end + 2;
    }
    return out;
  }
  static std::string GetEnvOrEmpty(const char* name) {
    char buf[4096];
    DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    // The call returns 0 for an unset or empty variable and the required size when the buffer is
    // too small, so both cases give an empty string.
    return n && n < sizeof buf ? std::string(buf, n) : std::string();
  }

  TTempDir dir_;
  std::string oldTmp_;
};

}  // namespace orvo::test
