// The session's hold on the package's script: the script runner behind the
// session's code-runner interface.
#pragma once
#include <memory>
#include <string>

#include "setup/SetupSession.h"

namespace orvo {

// Loads the compiled code into a new script runner; while a debugger is
// attached, with the debug information it sent and the runner's line and
// exception reports going to it.
std::unique_ptr<TSetupCodeRunner> MakeScriptCodeRunner(const std::string& compiledCode);

struct TDebugVariableRequest;
// The debugger's view of the running script's variables; raises when no
// script is loaded or the procedure or index is out of range.
std::string DescribeScriptVariable(const TDebugVariableRequest& request);

}  // namespace orvo
