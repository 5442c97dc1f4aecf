// The names of the registry's root keys, as messages and logs show them.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace orvo {

// "HKEY_LOCAL_MACHINE" and the other root key names; "[%x]" for any other value.
std::string RootKeyName(HKEY rootKey);

}  // namespace orvo
