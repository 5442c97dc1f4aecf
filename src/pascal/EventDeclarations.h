// The event functions the engine calls by name, as Pascal declarations. A
// script that defines a routine of one of these names must declare it exactly
// so (the compiler says which declaration it expected), because the engine
// calls it with these arguments and reads this result.
//
// Whoever compiles scripts for the engine registers them with the runtime
// whose declarations the compiler reads:
//   for (const auto& d : SetupEventDeclarations()) runtime.RegisterEvent(d);
// (or appends them to TNativeDeclarations::events). Types named here must be
// known to the compiler: built-in types, or the prelude's.
#pragma once
#include <string>
#include <vector>

namespace orvo::pascal {

const std::vector<std::string>& SetupEventDeclarations();

// The events this edition's wizard and uninstaller call as required: when a
// package has a script without one of them, the call fails at run time and
// Setup stops with the runner's error. orvo-pack warns about them at build.
const std::vector<std::string>& RequiredVendorEvents();

}  // namespace orvo::pascal
