/*
 * Reads and writes the setup switches as keys of one INI section. Loading goes through small typed
 * readers that touch their target only when the key is present, so the values already in the
 * switches act as defaults. Saving writes fewer keys than loading accepts.
 */
#include "setup/SettingsFile.h"

#include <windows.h>

#include "win/IniFunc.h"

namespace orvo {

namespace {

constexpr char kSection[] = "Setup";

// True when the key exists; `value` gets its text (1024-byte buffer).
bool ReadKey(const std::string& fileName, const char* key, std::string& value) {
  // Tells a missing key from an empty one: "Dir=" clears the directory, while no "Dir" line leaves
  // it alone.
  if (!IniKeyExists(kSection, key, fileName)) return false;
  char buffer[1024];
  ::GetPrivateProfileStringA(kSection, key, "", buffer, sizeof buffer, fileName.c_str());
  value = buffer;
  return true;
}

void ReadString(const std::string& fileName, const char* key, std::string& target) {
  std::string v;
  if (ReadKey(fileName, key, v)) target = v;
}

void ReadInt(const std::string& fileName, const char* key, int& target) {
  std::string v;
  int32_t n;
  if (ReadKey(fileName, key, v) && TryStrToInt(v, n)) target = n;
}

// Starts from the current value, so a missing or unreadable number changes nothing: "2" gives
// true, "yes" keeps what was there.
void ReadBool(const std::string& fileName, const char* key, bool& target) {
  int n = target ? 1 : 0;
  ReadInt(fileName, key, n);
  target = n != 0;
}

}  // namespace

void LoadSettingsFile(const std::string& fileName, TSetupSwitches& s) {
  ReadString(fileName, "Lang", s.Lang);
  ReadString(fileName, "Dir", s.Dir);
  ReadString(fileName, "Group", s.Group);
  ReadBool(fileName, "NoIcons", s.NoIcons);
  std::string components;
  if (ReadKey(fileName, "Components", components)) s.Components = SplitCommaText(components);
  ReadBool(fileName, "Silent", s.Silent);
  ReadBool(fileName, "VerySilent", s.VerySilent);
  ReadBool(fileName, "NoRestart", s.NoRestart);
  ReadString(fileName, "Password", s.Password);
  ReadInt(fileName, "RestartExitCode", s.RestartExitCode);
  ReadString(fileName, "SaveInf", s.SaveInf);
}

void SaveSettingsFile(const std::string& fileName, const TSavedSettings& settings) {
  SetIniString(kSection, "Lang", settings.Lang, fileName);
  SetIniString(kSection, "Dir", settings.Dir, fileName);
  SetIniString(kSection, "Group", settings.Group, fileName);
  SetIniBool(kSection, "NoIcons", settings.NoIcons, fileName);
  // JoinCommaText quotes names where needed, so SplitCommaText gets the same list back on loading.
  SetIniString(kSection, "Components", JoinCommaText(settings.Components), fileName);
}

}  // namespace orvo
