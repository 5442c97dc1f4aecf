/*
 * Turns the events of Setup and the uninstaller into calls on the code runner, naming the script
 * function and packing its arguments into a TScriptArgs list. A call that yields a result also
 * carries the value to use when the script lacks the function; the Has... methods ask whether it
 * is there, which a default alone would not reveal. The state kept here is the registry key that
 * RegisterPreviousData publishes for the length of its call and the script host reads through
 * ScriptPreviousDataKey.
 */
#include "setup/ScriptEvents.h"

namespace orvo {
namespace {

HKEY g_previousDataKey = nullptr;

// A list of one placeholder, not an empty list; the runner's default text conversion turns a lone
// empty string into no parameters.
TScriptArgs None() { return {TScriptArg::Placeholder()}; }
TScriptArgs Int(int v) { return {TScriptArg::Int(v)}; }
TScriptArgs Str(const std::string& s) { return {TScriptArg::Str(s)}; }

}  // namespace

HKEY ScriptPreviousDataKey() { return g_previousDataKey; }

// The last two arguments are whether the function must exist and the result when it does not.
bool TScriptEvents::InitializeSetup() { return runner_.CallBooleanFunction("InitializeSetup", None(), false, true); }
bool TScriptEvents::HasGetDefaultLanguage() { return runner_.FunctionExists("GetDefaultLanguage"); }
std::string TScriptEvents::GetDefaultLanguage() {
  return runner_.CallStringFunction("GetDefaultLanguage", Str("xx"), false, "");
}
bool TScriptEvents::CheckPassword(const std::string& password) {
  return runner_.CallBooleanFunction("CheckPassword", Str(password), false, false);
}
void TScriptEvents::InitializeWizard() { runner_.CallProcedure("InitializeWizard", None(), false); }
void TScriptEvents::CurPageChanged(int curPageId) { runner_.CallProcedure("CurPageChanged", Int(curPageId), false); }
bool TScriptEvents::ShouldSkipPage(int pageId) {
  return runner_.CallBooleanFunction("ShouldSkipPage", Int(pageId), false, false);
}
bool TScriptEvents::NextButtonClick(int curPageId) {
  return runner_.CallBooleanFunction("NextButtonClick", Int(curPageId), false, true);
}
bool TScriptEvents::BackButtonClick(int curPageId) {
  return runner_.CallBooleanFunction("BackButtonClick", Int(curPageId), false, true);
}
// Both flags go by reference, so the script can change the caller's variables. Without a handler
// they keep what the caller put in them, so set both before the call.
void TScriptEvents::CancelButtonClick(int curPageId, bool& cancel, bool& confirm) {
  runner_.CallProcedure("CancelButtonClick",
                        {TScriptArg::Int(curPageId), TScriptArg::BoolRef(cancel), TScriptArg::BoolRef(confirm)}, false);
}
bool TScriptEvents::HasUpdateReadyMemo() { return runner_.FunctionExists("UpdateReadyMemo"); }
std::string TScriptEvents::UpdateReadyMemo(const std::string& userInfo, const std::string& dir, const std::string& type,
                                           const std::string& components, const std::string& group,
                                           const std::string& tasks) {
  // The script receives these by position, so their order is part of the contract. The call
  // requires the function: ask HasUpdateReadyMemo first.
  return runner_.CallStringFunction("UpdateReadyMemo",
                                    {TScriptArg::Str("      "), TScriptArg::Str("\r\n"), TScriptArg::Str(userInfo),
                                     TScriptArg::Str(dir), TScriptArg::Str(type), TScriptArg::Str(components),
                                     TScriptArg::Str(group), TScriptArg::Str(tasks)},
                                    true, "");
}
void TScriptEvents::CurStepChanged(int step) { runner_.CallProcedure("CurStepChanged", Int(step), false); }
bool TScriptEvents::HasNeedRestart() { return runner_.FunctionExists("NeedRestart"); }
bool TScriptEvents::NeedRestart() { return runner_.CallBooleanFunction("NeedRestart", None(), false, false); }
void TScriptEvents::RegisterPreviousData(HKEY key) {
  struct TKeep {
    HKEY old;
    // Runs on an exception from the script too, so the key never stays published after the event;
    // a nested call gives the outer key back.
    ~TKeep() { g_previousDataKey = old; }
  } keep{g_previousDataKey};
  g_previousDataKey = key;
  // The script gets the handle as a signed 32-bit number: 0x80000002 arrives as -2147483646.
  runner_.CallProcedure("RegisterPreviousData",
                        Int(static_cast<int>(static_cast<int32_t>(reinterpret_cast<uintptr_t>(key)))), false);
}
// The current code is not passed to the script; it serves only as the result when the function is
// absent.
int TScriptEvents::GetCustomSetupExitCode(int currentExitCode) {
  return runner_.CallIntegerFunction("GetCustomSetupExitCode", None(), false, currentExitCode);
}
void TScriptEvents::DeinitializeSetup() { runner_.CallProcedure("DeinitializeSetup", None(), false); }
void TScriptEvents::SetEULALang(const std::string& lang) { runner_.CallProcedure("SetEULALang", Str(lang), true); }
std::string TScriptEvents::GetDetailedVersion() {
  return runner_.CallStringFunction("GetDetailedVersion", {}, true, "");
}
std::string TScriptEvents::ReturnInstallerLanguage() {
  return runner_.CallStringFunction("ReturnInstallerLanguage", None(), true, "");
}
bool TScriptEvents::IsFirstInstall() { return runner_.CallBooleanFunction("IsFirstInstall", None(), true, false); }
void TScriptEvents::KillVexil() { runner_.CallProcedure("KillVexil", {}, true); }

bool TScriptEvents::InitializeUninstall() {
  return runner_.CallBooleanFunction("InitializeUninstall", None(), false, true);
}
void TScriptEvents::CurUninstallStepChanged(int step) {
  runner_.CallProcedure("CurUninstallStepChanged", Int(step), false);
}
bool TScriptEvents::HasUninstallNeedRestart() { return runner_.FunctionExists("UninstallNeedRestart"); }
bool TScriptEvents::UninstallNeedRestart() {
  return runner_.CallBooleanFunction("UninstallNeedRestart", None(), false, false);
}
void TScriptEvents::DeinitializeUninstall() { runner_.CallProcedure("DeinitializeUninstall", None(), false); }
void TScriptEvents::DeleteHistory() { runner_.CallProcedure("DeleteHistory", None(), true); }

}  // namespace orvo
