/*
 * Turns the few switches needed at start-up into a small structure, opens the log from it, and
 * ends the process with a logged line for a mode that can't run.
 */
#include "setup/InterimStartup.h"

#include "base/Exception.h"
#include "base/StringFunc.h"
#include "setup/Logging.h"
#include "setup/RunMode.h"

namespace orvo {

TInterimSwitches ParseInterimSwitches(const TCommandLine& cmdLine) {
  TInterimSwitches s;
  bool suppress = false, silent = false;
  for (int i = 1; i <= cmdLine.NewParamCount(); ++i) {
    const std::string p = cmdLine.NewParamStr(i);
    if (SameText(p, "/LOG")) {
      s.log = true;
    } else if (StartsWithText(p, "/LOG=")) {
      s.log = true;
      // Skips the five characters of "/LOG=", so "/LOG=C:\a.txt" leaves "C:\a.txt".
      s.logFile = p.substr(5);
    } else if (SameText(p, "/SILENT") || SameText(p, "/VERYSILENT")) {
      silent = true;
    } else if (SameText(p, "/SUPPRESSMSGBOXES")) {
      suppress = true;
    }
  }
  // Combined after the loop so that the two switches work in either order.
  s.suppressMsgBoxes = suppress && silent;
  return s;
}

void StartInterimLog(const TInterimSwitches& switches, const std::string& prefix) {
  if (!switches.log) return;
  try {
    if (switches.logFile.empty()) StartLogging(prefix);
    else StartLoggingWithFixedName(switches.logFile);
  } catch (Exception& e) {
    e.SetMessage("Error creating log file:\r\n\r\n" + e.Message());
    throw;
  }
}

void ModeNotAvailable(const std::string& mode) {
  Log(mode + " mode is not available in this build.");
  EndProcess(1);
}

}  // namespace orvo
