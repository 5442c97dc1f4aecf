/*
 * Covers finding and loading uninstaller messages on disk, where they sit either at the end of the
 * executable or in a .msg file beside it. The fixture builds one block of numbered texts, and each
 * test places it and follows the returned file name and offset into LoadSetupMessages. A missing
 * file must be reported by name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "base/ByteStream.h"
#include "formats/SetupMessages.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

class MessagesFile : public ::testing::Test {
protected:
  void SetUp() override {
    // The process ID keeps test processes running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("orvo-msgfile-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    TSetupMessageTable t;
    for (int i = 0; i < kSetupMessageCount; ++i) t[i] = "text " + std::to_string(i);
    block_ = BuildMessagesBlock(t);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The temporary stream is closed at the end of the statement, so the bytes are on disk before
  // the next step opens the file.
  void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

  fs::path dir_;
  std::string block_;
};

TEST_F(MessagesFile, TailInTheExecutable) {
  fs::path exe = dir_ / "unins000.exe";
  WriteFile(exe, "MZ program");
  {
    // The inner scope closes this handle before the executable is opened again by name.
    auto s = OpenFileStream(exe.string(), FileOpenMode::ReadWrite);
    AppendMessagesTail(*s, block_, {"Tahoma", 8});
  }
  TMessagesLocation at = LocateUninstallerMessages(exe.string());
  EXPECT_EQ(at.FileName, exe.string());
  // The block starts right after the ten bytes of "MZ program".
  EXPECT_EQ(at.Offset, 10u);
  EXPECT_EQ(LoadSetupMessages(at.FileName, at.Offset).DialogFontName, "Tahoma");
  EXPECT_EQ(SetupMessages[220], "text 220");
}

TEST_F(MessagesFile, DetachedMsgFileBeside) {
  fs::path exe = dir_ / "unins001.exe";
  WriteFile(exe, "MZ program without a tail");
  WriteFile(dir_ / "unins001.msg", BuildMessagesFile(block_, {"Arial", 10}));
  TMessagesLocation at = LocateUninstallerMessages(exe.string());
  EXPECT_EQ(at.FileName, (dir_ / "unins001.msg").string());
  EXPECT_EQ(at.Offset, 0u);
  EXPECT_EQ(LoadSetupMessages(at.FileName, at.Offset).DialogFontSize, 10);
  EXPECT_EQ(SetupMessages[0], "text 0");
}

TEST_F(MessagesFile, MissingFile) {
  std::string name = (dir_ / "unins002.msg").string();
  try {
    LoadSetupMessages(name, 0);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Messages file \"" + name +
                               "\" is missing. Please correct the problem or obtain a new copy of the program.");
  }
}

TEST(ChangeFileExtension, Cases) {
  EXPECT_EQ(ChangeFileExtension("C:\\App\\unins000.exe", ".msg"), "C:\\App\\unins000.msg");
  EXPECT_EQ(ChangeFileExtension("C:\\A.dir\\unins", ".msg"), "C:\\A.dir\\unins.msg");
  EXPECT_EQ(ChangeFileExtension("/tmp/x.y/u.exe", ".msg"), "/tmp/x.y/u.msg");
}

}  // namespace
}  // namespace orvo
