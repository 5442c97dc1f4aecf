// The built-in routines every script can call: their declaration texts are in
// BuiltinDeclarations() (Compiler.h); BuiltinHandler binds one by its upper-case name.
#pragma once
#include <string>

#include "pascal/Runtime.h"

namespace orvo::pascal {

TNativeHandler BuiltinHandler(const std::string& upperName);

// Delphi-style Format with an "array of const": %d %u %x %s %f %e %g %n %m %p %%,
// with [index:][-][width][.precision]. Throws Exception on a bad format.
std::string FormatValues(const std::string& fmt, const std::vector<TVar>& args);

}  // namespace orvo::pascal
