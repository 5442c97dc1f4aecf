// The support functions' view of a setup run: the session's values, the log,
// the logged message boxes and (once it exists) the wizard.
#pragma once
#include <memory>
#include <string>

#include "script/ScriptHost.h"

namespace orvo {

std::shared_ptr<TScriptHost> MakeSetupScriptHost();

// The destination name of the [Files] entry whose Check, BeforeInstall or
// AfterInstall function runs (the install driver sets it around those calls),
// or null outside them: CurrentFileName reads it.
extern const std::string* CurrentFileEntryName;

}  // namespace orvo
