// The uninstaller program on logs that were damaged or hold records that
// could reach outside the application: a cut header, a block whose CRC does
// not match, a record count beyond the records, a record longer than its
// blocks, an unknown record type, and deletion records with an empty, a
// relative or a root path. Each run ends in order with the system's own
// message or a logged refusal, and a folder beside the application's stays
// as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Crc32.h"
#include "base/ByteStream.h"
#include "formats/MessageSource.h"
#include "formats/MessagesBlock.h"
#include "formats/UninstallLog.h"
#include "formats/UninstallRecordTypes.h"
#include "win/TestTempDir.h"

namespace orvo::test {
namespace {

class TBuiltLog : public TUninstallLog {
public:
  void ReportError(std::exception_ptr) override {}
};

// A host path as Wine sees it (drive Z: is the host's root).
std::string WinePath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

std::string ReadAll(const std::string& path) {
  std::string s;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return s;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) s.append(buf, got);
  CloseHandle(f);
  return s;
}

void WriteAll(const std::string& path, const std::string& data) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
  DWORD done = 0;
  WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &done, nullptr);
  CloseHandle(f);
}

bool Exists(const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

uint32_t U32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}
void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
void ResealHeader(std::string& s) { PutU32(s, 444, Crc32Of(s.data(), 444)); }
void ResealBlock(std::string& s, size_t block) {
  PutU32(s, block + 8, Crc32Of(s.data() + block + 12, U32(s, block)));
}

constexpr size_t kFirstBlock = 448;
// The first record's data-size field in the block stream.
constexpr size_t kFirstRecordSize = kFirstBlock + 12 + 6;

struct TCase {
  const char* name;
  std::function<void(TBuiltLog&, const std::string& app)> records;  // added after the application's own
  std::function<void(std::string&)> damage;                        // applied to the saved bytes
  int exitCode;
  std::vector<std::string> lines;  // lines the uninstaller's log must have ("{DAT}" is the log's name)
  bool removed;                    // the application's files are gone afterwards
};

class DamagedLog : public ::testing::Test {
protected:
  // The application as an installation leaves it: a file, the uninstaller
  // (the engine marked "OrUn") with its messages beside it, and the log.
  void Prepare(const TCase& c) {
    app_ = root_.File("app");
    outside_ = root_.File("outside");
    CreateDirectoryA(app_.c_str(), nullptr);
    CreateDirectoryA(outside_.c_str(), nullptr);
    WriteAll(outside_ + "\\keep.txt", "not the application's");
    WriteAll(app_ + "\\file.txt", "the application's");
    std::string exe = ReadAll(WinePath(ORVO_ENGINE_EXE));
    ASSERT_GT(exe.size(), 0x40u);
    exe.replace(0x30, 4, "OrUn");
    WriteAll(app_ + "\\unins000.exe", exe);
    const std::string messages =
        BuildMessagesBlock(LoadMessageSource(WinePath(ORVO_SOURCE_DIR "/messages/English.txt")));
    WriteAll(app_ + "\\unins000.msg", BuildMessagesFile(messages, {"MS Shell Dlg", 8}));

    TBuiltLog log;
    log.AppId = "OrvoDamaged";
    log.AppName = "Orvo Damaged";
    log.Flags = 0x04;
    log.Add(utCompiledCode, {"", std::string(32, '\0'), app_, "", "", "en"}, kUninstallCompiledCodeVersion);
    log.Add(utDeletePath, {app_}, utDeletePath_IsDir);
    log.Add(utRemoveFile, {app_ + "\\file.txt", "", "", ""}, 0);
    if (c.records) c.records(log, app_);
    TMemoryStream s;
    log.Save(s, false, true);
    std::string bytes(s.Data().begin(), s.Data().end());
    if (c.damage) c.damage(bytes);
    WriteAll(app_ + "\\unins000.dat", bytes);
  }

  // Runs the uninstaller very silently; the exit code, and the log once the
  // second phase has closed it.
  int Run(std::string& logText) {
    const std::string log = root_.File("uninstall.log");
    DeleteFileA(log.c_str());
    std::string cmd = "\"" + app_ + "\\unins000.exe\" /VERYSILENT /SUPPRESSMSGBOXES \"/LOG=" + log + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    CloseHandle(pi.hThread);
    DWORD code = 0xDEAD;
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    else TerminateProcess(pi.hProcess, 0xDEAD);
    CloseHandle(pi.hProcess);
    // The second phase may still be deleting the program.
    for (int i = 0; i < 300; ++i) {
      logText = ReadAll(log);
      if (logText.find("Log closed.") != std::string::npos) break;
      Sleep(50);
    }
    return static_cast<int>(code);
  }

  TTempDir root_;
  std::string app_, outside_;
};

TEST_F(DamagedLog, EachEndsWithItsMessageAndTouchesNothingOutside) {
  const std::string corrupt = "The file \"{DAT}\" is corrupted. Cannot uninstall";
  const auto root = [](const char* path, int32_t flags) {
    return [=](TBuiltLog& log, const std::string&) { log.Add(utDeletePath, {path}, flags); };
  };
  const TCase cases[] = {
      {"cut header", nullptr, [](std::string& b) { b.resize(200); }, 1, {corrupt}, false},
      {"block CRC", nullptr, [](std::string& b) { b[kFirstBlock + 12 + 20] ^= 0x55; }, 1, {corrupt}, false},
      {"record count too large", nullptr,
       [](std::string& b) {
         PutU32(b, 324, U32(b, 324) + 5);
         ResealHeader(b);
       },
       1, {corrupt}, false},
      {"record longer than the blocks", nullptr,
       [](std::string& b) {
         PutU32(b, kFirstRecordSize, U32(b, kFirstBlock) + 100);
         ResealBlock(b, kFirstBlock);
       },
       1, {corrupt}, false},
      {"record size near 4 GB", nullptr,
       [](std::string& b) {
         PutU32(b, kFirstRecordSize, 0xFFFFFFF0u);
         ResealBlock(b, kFirstBlock);
       },
       1, {corrupt}, false},
      {"unknown record type",
       [](TBuiltLog& log, const std::string&) { log.Add(0x90, {"x"}, 0); }, nullptr, 0,
       {"An unknown entry ($90) was found in the uninstall log"}, true},
      {"empty path", root("", 0x0D), nullptr, 0, {"Not deleting path \"\": the path is empty."}, true},
      {"relative path", root("..\\..", 0x0D), nullptr, 0,
       {"Not deleting path \"..\\..\": it is not a fully qualified path."}, true},
      {"drive root", root("C:\\", 0x0D), nullptr, 0,
       {"Not deleting path \"C:\\\": it is the root of a drive or share."}, true},
      {"drive root's files", root("C:\\*", 0x05), nullptr, 0,
       {"Not deleting path \"C:\\*\": it matches names in the root of a drive or share."}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c);
    std::string log;
    EXPECT_EQ(Run(log), c.exitCode);
    EXPECT_NE(log.find("Log closed."), std::string::npos) << log;
    for (std::string line : c.lines) {
      if (size_t p = line.find("{DAT}"); p != std::string::npos) line.replace(p, 5, app_ + "\\unins000.dat");
      EXPECT_NE(log.find(line), std::string::npos) << "no line \"" << line << "\" in\n" << log;
    }
    EXPECT_EQ(ReadAll(outside_ + "\\keep.txt"), "not the application's");
    if (c.removed) {
      EXPECT_FALSE(Exists(app_ + "\\file.txt"));
      EXPECT_FALSE(Exists(app_ + "\\unins000.dat"));
    } else {
      EXPECT_EQ(log.find("Starting the uninstallation process."), std::string::npos);
      EXPECT_TRUE(Exists(app_ + "\\file.txt"));
      EXPECT_TRUE(Exists(app_ + "\\unins000.exe"));
      EXPECT_TRUE(Exists(app_ + "\\unins000.dat"));
    }
  }
}

}  // namespace
}  // namespace orvo::test
