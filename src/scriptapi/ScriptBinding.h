// Binds the function table to a script runtime. Each family is registered with
// one handler that tells its members apart by the called upper-case name,
// applies the member's mode rule and runs its implementation; a name the
// family does not know is left unhandled ("Could not call proc").
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pascal/Runtime.h"
#include "scriptapi/ScriptModeRules.h"

namespace orvo::scriptapi {

// Implementations by upper-case name.
using TScriptImplementations = std::map<std::string, pascal::TNativeHandler>;

struct TScriptBindOptions {
  // The run's state, asked at every call (null: Setup with neither form).
  std::function<TScriptModeState()> modeState;
  // For a declared function without implementation: the handler to use
  // instead (null: the binding fails, listing every such name).
  std::function<pascal::TNativeHandler(const TScriptFunction&, const std::string& upperName)> missing;
  // The member handler of a declared class (null or an empty handler: its
  // members are "Could not call proc" until the class is bound).
  std::function<pascal::TMemberHandler(const pascal::TClassDecl&)> classHandler;
};

// The declared functions (upper-case names) that `impls` does not implement;
// functions the runtime already has registered (the runner's own) count as
// implemented.
std::vector<std::string> UnboundScriptFunctions(const pascal::TScriptRuntime& rt, const TScriptImplementations& impls);

// Registers the prelude, the classes and every function of the table.
// Without options.missing, throws Exception naming the functions that have no
// implementation, before anything is registered.
void BindScriptFunctions(pascal::TScriptRuntime& rt, const TScriptImplementations& impls,
                         const TScriptBindOptions& options);

}  // namespace orvo::scriptapi
