// The typed calls of the code-runner interface for runners that take text
// parameters only (test stand-ins): integers and Booleans become their text, a
// single empty placeholder no parameters; a Boolean reference cannot be passed
// that way.
#include "base/Exception.h"
#include "setup/SetupSession.h"

namespace orvo {
namespace {

std::vector<std::string> TextParams(const TScriptArgs& args) {
  std::vector<std::string> params;
  if (args.size() == 1 && args[0].kind == TScriptArg::kString && args[0].s.empty()) return params;
  for (const TScriptArg& a : args) {
    switch (a.kind) {
      case TScriptArg::kInteger: params.push_back(std::to_string(a.i)); break;
      case TScriptArg::kBoolean: params.push_back(a.b ? "True" : "False"); break;
      case TScriptArg::kString: params.push_back(a.s); break;
      default: throw Exception("TScriptRunner.SetPSExecParameters: Invalid type");
    }
  }
  return params;
}

}  // namespace

void TSetupCodeRunner::CallProcedure(const std::string& name, const TScriptArgs& args, bool mustExist) {
  RunProcedure(name, TextParams(args), mustExist);
}

bool TSetupCodeRunner::CallBooleanFunction(const std::string& name, const TScriptArgs& args, bool mustExist,
                                           bool defaultResult) {
  return RunBooleanFunction(name, TextParams(args), mustExist, defaultResult);
}

int TSetupCodeRunner::CallIntegerFunction(const std::string& name, const TScriptArgs& args, bool mustExist,
                                          int defaultResult) {
  return RunIntegerFunction(name, TextParams(args), mustExist, defaultResult);
}

std::string TSetupCodeRunner::CallStringFunction(const std::string& name, const TScriptArgs& args, bool mustExist,
                                                 const std::string& defaultResult) {
  return RunStringFunction(name, TextParams(args), mustExist, defaultResult);
}

}  // namespace orvo
