// The uninstaller's command line. Arguments are compared without regard to
// letter case; unknown ones are ignored, so the first phase can hand its whole
// argument text to the second.
#pragma once
#include <cstdint>
#include <string>

#include "base/CmdLine.h"

namespace orvo {

struct TUninstallSwitches {
  bool Log = false;               // "/Log" or "/Log="
  std::string LogFile;            // "/Log=" value
  bool SecondPhase = false;       // "/SECONDPHASE=" given
  std::string OriginalFile;       // its value: the original uninstaller file
  uint32_t FirstPhaseWnd = 0;     // "/FIRSTPHASEWND=": decimal, or hexadecimal after "$"
  bool Silent = false, VerySilent = false, NoRestart = false;
  bool SuppressMsgBoxesSwitch = false;  // effective only with a silent mode
  uint32_t DebugWnd = 0;          // "/DEBUGWND="
};

TUninstallSwitches ParseUninstallSwitches(const TCommandLine& cmdLine);

// A window handle or number as "/FIRSTPHASEWND=" and "/DEBUGWND=" give it:
// decimal digits, or "$" and hexadecimal digits; anything else is 0.
uint32_t ParseHandleNumber(const std::string& s);

// The second phase's command line: the temporary copy in quotes, then
// /SECONDPHASE="original" /FIRSTPHASEWND=$HEX and a blank, then the first
// phase's own argument text.
std::string SecondPhaseCommandLine(const std::string& tempFile, const std::string& originalFile, uint32_t wnd,
                                   const std::string& argumentText);

}  // namespace orvo
