// The support functions' view of a setup run: the session's values, the log,
// the logged message boxes and (once it exists) the wizard.
#pragma once
#include <memory>
#include <string>

#include "script/ScriptHost.h"

namespace orvo {

std::shared_ptr<TScriptHost> MakeSetupScriptHost();

}  // namespace orvo
