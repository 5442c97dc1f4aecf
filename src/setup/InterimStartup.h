// Interim start-up, used only until setup initialization, the uninstaller and
// the registration mode exist in this build: it reads the few switches the
// entry needs to be observable ("/LOG", "/LOG=", "/SUPPRESSMSGBOXES" with
// "/SILENT" or "/VERYSILENT"), opens the log, and lets each mode say plainly
// that it is not available. The real session code replaces all of it.
#pragma once
#include <string>

#include "base/CmdLine.h"

namespace orvo {

struct TInterimSwitches {
  bool log = false;     // "/LOG", or "/LOG=" with an empty value
  std::string logFile;  // "/LOG=" value
  bool suppressMsgBoxes = false;  // "/SUPPRESSMSGBOXES" and ("/SILENT" or "/VERYSILENT")
};

TInterimSwitches ParseInterimSwitches(const TCommandLine& cmdLine);

// Opens the requested log: a fixed name, else a generated one with `prefix`.
// A failure gets "Error creating log file:" and two line breaks in front.
void StartInterimLog(const TInterimSwitches& switches, const std::string& prefix);

// Logs "<mode> mode is not available in this build." and ends the process
// with exit code 1: the run did not do what was asked.
[[noreturn]] void ModeNotAvailable(const std::string& mode);

}  // namespace orvo
