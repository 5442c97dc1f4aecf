// The session's hold on the package's script: the script runner behind the
// session's code-runner interface.
#pragma once
#include <memory>
#include <string>

#include "setup/SetupSession.h"

namespace orvo {

// Loads the compiled code (no debug information) into a new script runner.
std::unique_ptr<TSetupCodeRunner> MakeScriptCodeRunner(const std::string& compiledCode);

}  // namespace orvo
