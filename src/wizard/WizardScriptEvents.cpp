/*
 * Forwards wizard moments and questions to named script functions through the session's shared
 * CodeRunner. The pointer is tested before use, so without a script the wizard gets a fixed answer
 * and nothing runs. Page IDs are passed as decimal text. Of the flags after the parameters, the
 * first tells whether the script has to define the function, and the value after it is the result
 * used when an optional one is absent.
 */
#include "wizard/WizardScriptEvents.h"

#include "setup/SetupSession.h"

namespace orvo::WizardScript {

bool Loaded() { return CodeRunner != nullptr; }

void CurPageChanged(int curPageID) {
  if (CodeRunner) CodeRunner->RunProcedure("CurPageChanged", {std::to_string(curPageID)}, false);
}

bool ShouldSkipPage(int pageID) {
  return CodeRunner && CodeRunner->RunBooleanFunction("ShouldSkipPage", {std::to_string(pageID)}, false, false);
}

// The test is negated so that a missing script answers True, matching the fallback passed last; a
// False here would hold the user on the page.
bool NextButtonClick(int curPageID) {
  return !CodeRunner || CodeRunner->RunBooleanFunction("NextButtonClick", {std::to_string(curPageID)}, false, true);
}

bool BackButtonClick(int curPageID) {
  return !CodeRunner || CodeRunner->RunBooleanFunction("BackButtonClick", {std::to_string(curPageID)}, false, true);
}

bool CheckPassword(const std::string& password) {
  return CodeRunner && CodeRunner->RunBooleanFunction("CheckPassword", {password}, false, false);
}

bool HasUpdateReadyMemo() { return CodeRunner && CodeRunner->FunctionExists("UpdateReadyMemo"); }

std::string UpdateReadyMemo(const std::string& space, const std::string& newLine, const std::string& userInfo,
                            const std::string& dir, const std::string& type, const std::string& components,
                            const std::string& group, const std::string& tasks) {
  if (!CodeRunner) return {};
  // The function is marked as required, so HasUpdateReadyMemo has to be asked first.
  return CodeRunner->RunStringFunction("UpdateReadyMemo",
                                       {space, newLine, userInfo, dir, type, components, group, tasks}, true, "");
}

std::string GetDetailedVersion() {
  return CodeRunner ? CodeRunner->RunStringFunction("GetDetailedVersion", {}, true, "") : std::string();
}

std::string ReturnInstallerLanguage() {
  return CodeRunner ? CodeRunner->RunStringFunction("ReturnInstallerLanguage", {}, true, "") : std::string();
}

bool IsFirstInstall() { return CodeRunner && CodeRunner->RunBooleanFunction("IsFirstInstall", {}, true, false); }

void SetEULALang(const std::string& value) {
  if (CodeRunner) CodeRunner->RunProcedure("SetEULALang", {value}, true);
}

}  // namespace orvo::WizardScript
