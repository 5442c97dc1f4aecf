/*
 * Decides whether a script function may be called in the current run and turns a refusal into an
 * exception. ScriptModeViolation tests the mode before the needs, and the first broken rule
 * supplies the text. CheckScriptModeRule throws exactly when that text is not empty.
 */
#include "scriptapi/ScriptModeRules.h"

#include "base/Exception.h"
#include "base/StrFormat.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"

namespace orvo::scriptapi {

std::string ScriptModeViolation(const TScriptFunction& f, const std::string& upperName, const TScriptModeState& s) {
  if (f.mode == TScriptMode::SetupOnly && s.uninstaller)
    return Format("Cannot call \"%s\" function during Uninstall", upperName.c_str());
  if (f.mode == TScriptMode::UninstallOnly && !s.uninstaller)
    return Format("Cannot call \"%s\" function during Setup", upperName.c_str());
  // The uninstaller is refused whatever wizardExists says; the main-form rule below works the same
  // way.
  if (f.needs == TScriptNeeds::Wizard && (s.uninstaller || !s.wizardExists))
    return "An attempt was made to access WizardForm before it has been created";
  if (f.needs == TScriptNeeds::MainForm && (s.uninstaller || !s.mainFormExists))
    return "An attempt was made to access MainForm before it has been created";
  return {};
}

void CheckScriptModeRule(const TScriptFunction& f, const std::string& upperName, const TScriptModeState& s) {
  std::string detail = ScriptModeViolation(f, upperName, s);
  if (!detail.empty()) throw Exception(FmtSetupMessage1(msgErrorInternal, detail));
}

}  // namespace orvo::scriptapi
