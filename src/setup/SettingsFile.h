// The settings file of "/LoadInf=" and "/SaveInf=": an INI file with the one
// section "Setup".
#pragma once
#include <string>
#include <vector>

#include "setup/SetupCommandLine.h"

namespace orvo {

// Replaces each value of `switches` whose key is present in the file: "Lang",
// "Dir", "Group", "NoIcons", "Components", "Silent", "VerySilent",
// "NoRestart", "Password", "RestartExitCode", "SaveInf". Booleans and integers
// are read as integers (non-zero is true); one that does not parse keeps the
// previous value. Strings are at most 1023 characters.
void LoadSettingsFile(const std::string& fileName, TSetupSwitches& switches);

// The values the installation starts with.
struct TSavedSettings {
  std::string Lang, Dir, Group;
  bool NoIcons = false;
  std::vector<std::string> Components;
};
// Writes "Lang", "Dir", "Group", "NoIcons" ("1"/"0") and "Components" (comma list).
void SaveSettingsFile(const std::string& fileName, const TSavedSettings& settings);

}  // namespace orvo
