// Setup's and the uninstaller's side of the debugger client: what the client
// evaluates with (constants, the running script's variables) and where log
// lines go while a debugger listens.
#pragma once
#include <cstdint>
#include <string>

#include "script/DebugClient.h"

namespace orvo {

// Starts the client for the window given by "/DEBUGWND=".
void ConnectDebugger(uint32_t debuggerWnd, bool fromUninstaller);
void DisconnectDebugger();

}  // namespace orvo
