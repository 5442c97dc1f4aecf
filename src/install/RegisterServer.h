// Self-registration of COM servers (DllRegisterServer / DllUnregisterServer).
#pragma once
#include <string>

namespace orvo {

// Loads the DLL from its own folder and calls DllRegisterServer. Raises message
// 52 ("LoadLibrary"), 60 (no export) or 50 ("DllRegisterServer", result).
void RegisterServer(const std::string& fileName, bool failCriticalErrors);

// The same with DllUnregisterServer; true only on a successful result, never raises.
bool UnregisterServer(const std::string& fileName, bool failCriticalErrors);

}  // namespace orvo
