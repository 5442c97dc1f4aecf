// The engine's support functions as scripts see them: one row per function
// with its Pascal declaration text, its family and the rule of where it may be
// called. The package builder compiles scripts against these texts; the Win32
// runner binds every row to its implementation and refuses to start when one
// has none.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvo::scriptapi {

// Where a function may be called.
enum class TScriptMode : uint8_t {
  Any,
  SetupOnly,      // in the uninstaller: "Cannot call "%s" function during Uninstall"
  UninstallOnly,  // in Setup: "Cannot call "%s" function during Setup"
};

// What must exist before the call.
enum class TScriptNeeds : uint8_t {
  Nothing,
  Wizard,    // "An attempt was made to access WizardForm before it has been created"
  MainForm,  // "An attempt was made to access MainForm before it has been created"
};

// Family 0 holds the runner's own DLL helpers; families 1..17 are the support
// functions in registration order; family 18 the find functions bound directly.
constexpr int kRunnerFamily = 0;
constexpr int kFindFamily = 18;

struct TScriptFunction {
  const char* decl;   // "function GetIniInt(const Section, Key: String; ...): Longint;"
  uint8_t family;
  TScriptMode mode;
  TScriptNeeds needs;
  bool portable;      // runs without Windows (strings, conversions, paths, versions, formatting)
};

// Every declared function, in registration order.
const std::vector<TScriptFunction>& ScriptFunctionTable();

// The upper-case name a declaration registers (the runtime's form).
std::string ScriptFunctionName(const TScriptFunction& f);

// The row of an upper-case name, or null.
const TScriptFunction* FindScriptFunction(const std::string& upperName);

}  // namespace orvo::scriptapi
