// Telling the running programs that the environment changed.
#pragma once
#include <windows.h>

namespace orvo {

// Tells all top-level windows that the environment changed (WM_SETTINGCHANGE
// "Environment", hung windows skipped, 5 s at most).
void BroadcastEnvironmentChange();

}  // namespace orvo
