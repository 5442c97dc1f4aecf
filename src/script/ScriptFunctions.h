// The engine's implementations of the declared support functions on Win32 and
// their binding to a script runner: every declared name must have one, or the
// runner does not start.
#pragma once
#include <memory>

#include "script/ScriptHost.h"
#include "script/ScriptRunner.h"
#include "scriptapi/ScriptBinding.h"

namespace orvo {

// All implementations, by upper-case name (the portable ones included).
scriptapi::TScriptImplementations EngineScriptImplementations(std::shared_ptr<TScriptHost> host);

// Binds every declared function to `runner` (before LoadScript). Throws
// Exception naming the declared functions without implementation.
void RegisterScriptFunctions(TScriptRunner& runner, std::shared_ptr<TScriptHost> host);

// The families, each adding its members' implementations.
void AddFileScriptFunctions(scriptapi::TScriptImplementations& impls, std::shared_ptr<TScriptHost> host);
void AddRegistryScriptFunctions(scriptapi::TScriptImplementations& impls, std::shared_ptr<TScriptHost> host);
void AddSystemScriptFunctions(scriptapi::TScriptImplementations& impls, std::shared_ptr<TScriptHost> host);
void AddSessionScriptFunctions(scriptapi::TScriptImplementations& impls, std::shared_ptr<TScriptHost> host);

}  // namespace orvo
