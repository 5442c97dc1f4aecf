/*
 * Checks how the program decides whether to run as setup, uninstaller or registration helper.
 * Command-line switches are looked at first, and only without one does the four-byte mark in the
 * program's file decide. The tests take switches, mark and file reading one at a time and then
 * both sources together.
 */
#include "setup/RunMode.h"

#include <gtest/gtest.h>

#include "../../win/TestTempDir.h"
#include "base/Exception.h"
#include "win/File.h"

namespace orvo {
namespace {

TEST(RunMode, FirstMatchingSwitchInAnyCaseDecides) {
  struct Case { const char* line; std::optional<TRunMode> mode; };
  // An empty result means that no switch decided, which is different from rmSetup: it lets the
  // caller go on to the mark. With both switches present, the one further left wins.
  const Case cases[] = {
      {"setup.exe", std::nullopt},
      {"setup.exe /SILENT /uninstmode", rmUninstall},
      {"setup.exe /UnInstMode /REGSVRMODE", rmUninstall},
      {"setup.exe /regsvrmode /UNINSTMODE", rmRegSvr},
      {"setup.exe /UNINSTMODEX /REGSVRMODE=1", std::nullopt},  // whole parameters only
      {"setup.exe \"/UNINSTMODE\"", rmUninstall},
  };
  for (const auto& c : cases) EXPECT_EQ(RunModeFromSwitches(TCommandLine(c.line, "C:\\setup.exe")), c.mode) << c.line;
}

TEST(RunMode, MarksAreComparedInFileOrder) {
  EXPECT_EQ(RunModeFromMark("OrUn"), rmUninstall);
  EXPECT_EQ(RunModeFromMark("OrRS"), rmRegSvr);
  EXPECT_EQ(RunModeFromMark("orun"), rmSetup);
  // These are the bytes of "OrUn" reversed. They must not match, so the comparison cannot depend
  // on the byte order of an integer.
  EXPECT_EQ(RunModeFromMark("nUrO"), rmSetup);
  EXPECT_EQ(RunModeFromMark("\0\0\0\0"), rmSetup);
}

TEST(RunMode, MarkIsReadAtOffset0x30AndAShortFileRaises38) {
  test::TTempDir dir;
  // The file is closed when the lambda returns. That has to happen before RunModeFromFile opens
  // it, since the handle shares nothing.
  auto make = [&](const std::string& name, const std::string& bytes) {
    TFile f(dir.File(name), FileCreateMode::CreateAlways, FileAccessMode::Write, FileShareMode::None);
    f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return dir.File(name);
  };
  // 0x30 filler bytes put the mark at bytes 48 to 51. Whatever follows is ignored, as "OrUnXYZ"
  // shows.
  EXPECT_EQ(RunModeFromFile(make("rs", std::string(0x30, 'M') + "OrRS")), rmRegSvr);
  EXPECT_EQ(RunModeFromFile(make("un", std::string(0x30, 'M') + "OrUnXYZ")), rmUninstall);
  EXPECT_EQ(RunModeFromFile(make("plain", std::string(0x40, 'M'))), rmSetup);
  try {
    // This file has 51 bytes, one short of a whole mark. It raises the end-of-file error, 38, and
    // does not pass for a plain setup.
    RunModeFromFile(make("short", std::string(0x30, 'M') + "OrR"));
    FAIL() << "no exception";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.ErrorCode(), 38u);
  }
  EXPECT_THROW(RunModeFromFile(dir.File("missing")), EFileError);
  // Switches win over the mark of the running test program itself.
  EXPECT_EQ(DetermineRunMode(TCommandLine("x.exe /REGSVRMODE", "x.exe")), rmRegSvr);
  // With no switch, the mark of the test program's own file is read. It carries none, so the mode
  // is setup.
  EXPECT_EQ(DetermineRunMode(TCommandLine("x.exe", ModuleFileName())), rmSetup);
}

}  // namespace
}  // namespace orvo
