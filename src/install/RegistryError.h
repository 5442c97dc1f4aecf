// Failures of the installation's registry writes.
#pragma once
#include <windows.h>

#include <string>

namespace orvo {

enum class TRegErrorFunc { CreateKey, OpenKey, SetValue };

// Raises message 58 (creating), 62 (opening) or 63 (writing) with the root
// key's name and the subkey, two line breaks, and message 52 naming
// "RegCreateKeyEx", "RegOpenKeyEx" or "RegSetValueEx" with the code.
[[noreturn]] void RaiseRegistryError(TRegErrorFunc func, HKEY rootKey, const std::string& subkey, LONG errorCode);

}  // namespace orvo
