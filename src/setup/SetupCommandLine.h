// The setup command line: the loader's "/SL4" parameters and the switch
// table, matched case-insensitively in table order, first match wins.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/CmdLine.h"

namespace orvo {

struct TSetupSwitches {
  // "/SL4" window, setup file, setup data offset, file data offset.
  bool LoaderMode = false;
  uint32_t LoaderWindow = 0;
  std::string LoaderSetupFile;
  uint32_t SetupDataOffset = 0, FileDataOffset = 0;
  int FirstParam = 1;  // the first parameter that belongs to setup (6 in loader mode)

  bool Log = false;     // "/Log", or "/Log=" (an empty value asks for a generated name)
  std::string LogFile;  // "/Log=" value
  bool Silent = false, VerySilent = false;
  bool NoRestart = false, NoIcons = false, NoCancel = false;
  std::string Lang;                     // "/Lang="
  std::vector<std::string> Components;  // "/Components=", split like comma text
  std::string LoadInf, SaveInf;
  std::string Dir, Group;
  std::string Password;
  int RestartExitCode = 0;
  bool SuppressMsgBoxesSwitch = false;  // the switch alone; effective only with a silent mode
  bool DetachedMsg = false;
  bool DebugWndGiven = false;
  uint32_t DebugWnd = 0;
  bool NoGoogle = false;
  // The wizard's initial choices: "/Tasks=" names the tasks to select (all
  // others start unselected), "/Type=" the setup type.
  std::vector<std::string> Tasks;
  bool TasksGiven = false;
  std::string Type;
};

// Parses "/SL4" (only with at least 5 parameters) and the switches. A
// malformed "/SL4" or "/DEBUGWND=" number raises Exception.
TSetupSwitches ParseSetupSwitches(const TCommandLine& cmdLine);

// The class library's comma text: commas and blanks (codes 1..32) separate
// names, double quotes group (a doubled quote inside stands for one).
std::vector<std::string> SplitCommaText(const std::string& text);
// The names joined with commas; names with blanks, commas or quotes are quoted.
std::string JoinCommaText(const std::vector<std::string>& names);

// Decimal text to a 32-bit signed number as the class library reads it:
// optional sign, digits (or "$"/"0x" hexadecimal); false when it does not parse.
bool TryStrToInt(const std::string& s, int32_t& value);

}  // namespace orvo
