// The mode rules of the function table, applied before every call: Setup-only
// functions in the uninstaller, uninstaller-only functions in Setup, and
// wizard or main-form access before the form exists raise message 54.
#pragma once
#include <string>

#include "scriptapi/ScriptFunctionTable.h"

namespace orvo::scriptapi {

// The run the script is part of, as the rules need it.
struct TScriptModeState {
  bool uninstaller = false;
  bool wizardExists = false;
  bool mainFormExists = false;
};

// The detail of message 54 for a call of `f` (its upper-case name given), or
// empty when the call is allowed.
std::string ScriptModeViolation(const TScriptFunction& f, const std::string& upperName, const TScriptModeState& s);

// Raises message 54 with the detail when the call is not allowed.
void CheckScriptModeRule(const TScriptFunction& f, const std::string& upperName, const TScriptModeState& s);

}  // namespace orvo::scriptapi
