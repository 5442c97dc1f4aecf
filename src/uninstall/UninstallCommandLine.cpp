/*
 * Reads the uninstaller's switches into one structure and builds the command line by which the
 * first phase starts the second. The two directions belong together: what SecondPhaseCommandLine
 * writes, ParseUninstallSwitches must be able to read back. The functions keep no state between
 * calls.
 */
#include "uninstall/UninstallCommandLine.h"

#include "base/StrFormat.h"
#include "base/StringFunc.h"

namespace orvo {

uint32_t ParseHandleNumber(const std::string& s) {
  const bool hex = !s.empty() && s[0] == '$';
  const size_t start = hex ? 1 : 0;
  // At most 8 hexadecimal or 10 decimal digits are taken, so the 64-bit sum cannot overflow.
  if (s.size() == start || s.size() - start > (hex ? 8u : 10u)) return 0;
  uint64_t v = 0;
  for (size_t i = start; i < s.size(); ++i) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return 0;
    v = v * (hex ? 16 : 10) + d;
  }
  // Ten digits can exceed 32 bits: 4294967296 gives 0, not a truncated number.
  return v > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(v);
}

TUninstallSwitches ParseUninstallSwitches(const TCommandLine& cmdLine) {
  TUninstallSwitches s;
  auto valueOf = [](const std::string& p, const char* prefix, std::string& value) {
    if (!StartsWithText(p, prefix)) return false;
    value = p.substr(std::char_traits<char>::length(prefix));
    return true;
  };
  // Parameter 0 is the program name. A later switch overwrites the value of an earlier one.
  for (int i = 1; i <= cmdLine.NewParamCount(); ++i) {
    const std::string p = cmdLine.NewParamStr(i);
    std::string v;
    if (SameText(p, "/Log")) s.Log = true;
    else if (valueOf(p, "/Log=", v)) { s.Log = true; s.LogFile = v; }
    else if (valueOf(p, "/SECONDPHASE=", v)) { s.SecondPhase = true; s.OriginalFile = v; }
    else if (valueOf(p, "/FIRSTPHASEWND=", v)) s.FirstPhaseWnd = ParseHandleNumber(v);
    else if (SameText(p, "/SILENT")) s.Silent = true;
    else if (SameText(p, "/VERYSILENT")) s.VerySilent = true;
    else if (SameText(p, "/NoRestart")) s.NoRestart = true;
    else if (SameText(p, "/SuppressMsgBoxes")) s.SuppressMsgBoxesSwitch = true;
    else if (valueOf(p, "/DEBUGWND=", v)) s.DebugWnd = ParseHandleNumber(v);
  }
  return s;
}

std::string SecondPhaseCommandLine(const std::string& tempFile, const std::string& originalFile, uint32_t wnd,
                                   const std::string& argumentText) {
  // The handle 0x1A2B is written as "$1A2B", the form ParseHandleNumber reads as hexadecimal. The
  // argument text is appended outside Format, so a percent sign in it is not taken as a format
  // sequence.
  return "\"" + tempFile + "\" " + Format("/SECONDPHASE=\"%s\" /FIRSTPHASEWND=$%X ", originalFile.c_str(), wnd) +
         argumentText;
}

}  // namespace orvo
