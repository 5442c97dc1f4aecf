// Everything the engine declares to scripts, in the form the compiler reads:
// the types and constants, the support functions of the function table and
// the classes with their members.
#pragma once
#include <string>
#include <vector>

#include "pascal/Declarations.h"

namespace orvo::scriptapi {

// Type and constant declarations in Pascal, compiled before the script.
std::string ScriptPrelude();

// The engine's classes in registration order (each parent before its children):
// the UI layer's controls with their published properties, then the wizard's
// classes and pages with the members the engine registers.
const std::vector<pascal::TClassDecl>& ScriptClassDeclarations();

// Prelude, every function of the table, the classes and the event
// functions' declarations: what `orvo-pack` compiles a package's script against.
pascal::TNativeDeclarations ScriptDeclarations();

}  // namespace orvo::scriptapi
