// The uninstall registration key "Software\Microsoft\Windows\CurrentVersion\
// Uninstall\<key name>_ov1": what Add/Remove Programs shows, and the
// "Orvo Setup: ..." values a later installation reads back as its defaults.
#include <windows.h>

#include "base/PathFunc.h"
#include "base/StringFunc.h"
#include "install/EntryProtocol.h"
#include "install/InstallSteps.h"
#include "install/RegistryError.h"
#include "install/SystemNames.h"
#include "setup/ExpandConst.h"
#include "setup/Logging.h"
#include "setup/ScriptEvents.h"
#include "setup/SetupSession.h"
#include "setup/TopLevelException.h"
#include "win/Application.h"
#include "win/HandleTypes.h"
#include "win/RegistryFunc.h"
#include "win/Syscall.h"

namespace orvo {

namespace {

constexpr char kUninstallKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// A name holding a blank, comma or double quote goes in double quotes, inner quotes doubled.
std::string QuoteName(const std::string& name) {
  if (name.find_first_of(" ,\"") == std::string::npos) return name;
  std::string q = "\"";
  for (char c : name) {
    q += c;
    if (c == '"') q += '"';
  }
  return q + "\"";
}

std::string JoinSelected(const TSimpleStringList& list) {
  std::string s;
  for (int i = 0; i < list.Count(); ++i) {
    if (i) s += ',';
    s += QuoteName(list[i]);
  }
  return s;
}

bool Selected(const TSimpleStringList& list, const std::string& name) {
  for (int i = 0; i < list.Count(); ++i)
    if (SameText(list[i], name)) return true;
  return false;
}

class TUninstallKeyWriter {
public:
  TUninstallKeyWriter(HKEY root, const std::string& subkey, HKEY key) : root_(root), subkey_(subkey), key_(key) {}
  void Str(const char* name, const std::string& value) {
    Check(sys::RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>(value.size() + 1)));
  }
  void StrIfNotEmpty(const char* name, const std::string& value) {
    if (!value.empty()) Str(name, value);
  }
  void DWord(const char* name, DWORD value) {
    Check(sys::RegSetValueExA(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)));
  }

private:
  void Check(LONG r) {
    if (r != ERROR_SUCCESS) RaiseRegistryError(TRegErrorFunc::SetValue, root_, subkey_, r);
  }
  HKEY root_;
  const std::string& subkey_;
  HKEY key_;
};

}  // namespace

void WriteUninstallRegKey(TInstallRun& run) {
  const TSetupHeader& h = SetupData.Header;
  const TLeadByteSet& lead = h.LeadBytes;
  const HKEY root = IsAdmin ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  const std::string subkey = kUninstallKeyPath + run.UninstallRegKeyBaseName + "_ov1";

  RegDeleteKeyIncludingSubkeys(HKEY_CURRENT_USER, subkey);
  if (IsAdmin) RegDeleteKeyIncludingSubkeys(HKEY_LOCAL_MACHINE, subkey);

  TRegKey key;
  DWORD disposition = 0;
  const LONG r = sys::RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                      nullptr, key.Put(), &disposition);
  if (r != ERROR_SUCCESS) RaiseRegistryError(TRegErrorFunc::CreateKey, root, subkey, r);
  // Recorded at once: a failing value write below rolls the half-written key
  // back instead of leaving it pointing at an uninstaller that is gone.
  run.UninstLog.Add(utRegRemoveKeyTree, {subkey}, static_cast<int32_t>(reinterpret_cast<uintptr_t>(root)));

  TUninstallKeyWriter w(root, subkey, key.Get());
  const bool createAppDir = h.Options.Has(TSetupHeaderOption::CreateAppDir);
  const std::string appPath = createAppDir ? WizardDirValue : std::string();
  w.Str("Orvo Setup: Setup Version", "5.0.7");
  w.Str("Orvo Setup: App Path", appPath);
  w.Str("InstallLocation", appPath.empty() ? appPath : AddBackslash(appPath, lead));
  w.Str("Orvo Setup: Icon Group", WizardGroupValue);
  if (WizardNoIcons) w.DWord("Orvo Setup: No Icons", 1);
  w.Str("Orvo Setup: User", GetUserNameString());
  if (WizardSetupType >= 0 && static_cast<size_t>(WizardSetupType) < SetupData.TypeEntries.size()) {
    w.Str("Orvo Setup: Setup Type", SetupData.TypeEntries[WizardSetupType].Name);
    w.Str("Orvo Setup: Selected Components", JoinSelected(WizardComponents));
    std::string deselected;
    for (const auto& c : SetupData.ComponentEntries) {
      if (Selected(WizardComponents, c.Name)) continue;
      if (!deselected.empty()) deselected += ',';
      deselected += c.Name;
    }
    w.Str("Orvo Setup: Deselected Components", deselected);
  }
  if (HasTasks) {
    w.Str("Orvo Setup: Selected Tasks", JoinSelected(WizardTasks));
    std::string deselected;
    for (const auto& t : SetupData.TaskEntries) {
      if (Selected(WizardTasks, t.Name)) continue;
      if (!ShouldInstallEntry({t.Components, "", t.Languages, ""})) continue;
      if (!deselected.empty()) deselected += ',';
      deselected += t.Name;
    }
    w.Str("Orvo Setup: Deselected Tasks", deselected);
  }
  if (h.Options.Has(TSetupHeaderOption::UserInfoPage)) {
    w.Str("Orvo Setup: User Info: Name", WizardUserInfoName);
    w.Str("Orvo Setup: User Info: Organization", WizardUserInfoOrg);
  }
  std::string displayName = ExpandConst(h.UninstallDisplayName);
  if (displayName.empty()) displayName = ExpandedAppVerName;
  if (displayName.size() > 63) displayName.resize(63);
  w.Str("DisplayName", displayName);
  w.StrIfNotEmpty("DisplayIcon", ExpandConst(h.UninstallDisplayIcon));
  w.Str("UninstallString", "\"" + run.UninstallExeFilename + "\"");
  w.Str("QuietUninstallString", "\"" + run.UninstallExeFilename + "\" /SILENT");
  w.StrIfNotEmpty("DisplayVersion", ExpandConst(h.AppVersion));
  w.StrIfNotEmpty("Publisher", ExpandConst(h.AppPublisher));
  w.StrIfNotEmpty("URLInfoAbout", ExpandConst(h.AppPublisherURL));
  w.StrIfNotEmpty("HelpLink", ExpandConst(h.AppSupportURL));
  w.StrIfNotEmpty("URLUpdateInfo", ExpandConst(h.AppUpdatesURL));
  w.StrIfNotEmpty("Readme", ExpandConst(h.AppReadmeFile));
  w.StrIfNotEmpty("Contact", ExpandConst(h.AppContact));
  w.StrIfNotEmpty("Comments", ExpandConst(h.AppComments));
  const std::string modifyPath = ExpandConst(h.AppModifyPath);
  if (!modifyPath.empty()) w.Str("ModifyPath", modifyPath);
  else w.DWord("NoModify", 1);
  w.DWord("NoRepair", 1);

  if (CodeRunner && CodeRunner->FunctionExists("RegisterPreviousData")) {
    try {
      // The typed event call: SetPreviousData writes only into this key while it runs.
      TScriptEvents(*CodeRunner).RegisterPreviousData(key.Get());
    } catch (...) {
      Log("RegisterPreviousData raised an exception.");
      TApplication::Instance().HandleException(std::current_exception());
    }
  }
}

}  // namespace orvo
