// The three run modes of the one executable, and how the entry tells them apart.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "base/CmdLine.h"

namespace orvo {

enum TRunMode { rmSetup, rmUninstall, rmRegSvr };

// Set before the uninstaller program starts; setup-only operations refuse to run.
extern bool IsUninstaller;
// The exit code of a setup-mode run, passed to the process exit at the end.
extern int32_t SetupExitCode;

// The first parameter that equals "/UNINSTMODE" or "/REGSVRMODE" (any letter
// case, whole parameter) decides; none: no decision.
std::optional<TRunMode> RunModeFromSwitches(const TCommandLine& cmdLine);
// The mark at offset 0x30 of the executable: "OrUn" uninstall, "OrRS"
// registration, anything else setup.
TRunMode RunModeFromMark(const char mark[4]);
// Reads the 4 bytes at offset 0x30 of `exeFileName` (others may read it too);
// a file too short raises EFileError 38.
TRunMode RunModeFromFile(const std::string& exeFileName);
// Switches first, then the mark of this process's own file.
TRunMode DetermineRunMode(const TCommandLine& cmdLine);

// This process's command line and own file.
TCommandLine ProcessCommandLine();
std::string ModuleFileName();

constexpr uint32_t kRunModeMarkOffset = 0x30;

}  // namespace orvo

namespace orvo {
// Ends the process with `code` after closing the log ("Log closed.").
[[noreturn]] void EndProcess(int code);
}  // namespace orvo
