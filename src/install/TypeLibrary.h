// Registration of type libraries.
#pragma once
#include <string>

namespace orvo {

// Registers the type library with its full path and its help folder. Raises
// message 52 with "LoadTypeLib", "ITypeLib::GetDocumentation" or "RegisterTypeLib".
void RegisterTypeLibrary(const std::string& fileName);

// True when "UnRegisterTypeLib" removed the library's registration; never raises.
bool UnregisterTypeLibrary(const std::string& fileName);

}  // namespace orvo
