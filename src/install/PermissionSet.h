// Granting one of the package's permission sets (its packed 20-byte records)
// on a file, a directory or a registry key.
#pragma once
#include <windows.h>

#include <string>

namespace orvo {

bool GrantPermissionSet(const std::string& fileName, const std::string& packed);
bool GrantPermissionSet(HKEY rootKey, const std::string& subkey, const std::string& packed);

}  // namespace orvo
