// The script compiler: Pascal source -> validated code + separate debug
// information. Errors read "FILE(LINE:COL): Error: MESSAGE".
#pragma once
#include <string>
#include <vector>

#include "pascal/Declarations.h"

namespace orvo::pascal {

struct TCompileResult {
  std::string code;       // the byte form of the compiled code (empty on error)
  std::string debugInfo;  // the byte form of its debug information (empty on error)
  std::vector<std::string> errors;
  bool Ok() const { return errors.empty(); }
};

TCompileResult CompileScript(const std::string& source, const std::string& fileName,
                             const TNativeDeclarations& decls);

// The declarations of the built-in routines every script can call (IntToStr,
// Copy, Pos, Format, ...), as the compiler and the runtime share them.
const std::vector<std::string>& BuiltinDeclarations();

}  // namespace orvo::pascal
