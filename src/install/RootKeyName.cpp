/*
 * Names a predefined root key by comparing handle values, without asking the registry, and falls
 * back to the value in hexadecimal.
 */
#include "install/RootKeyName.h"

#include "base/StrFormat.h"

namespace orvo {

std::string RootKeyName(HKEY rootKey) {
  if (rootKey == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
  if (rootKey == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
  if (rootKey == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
  if (rootKey == HKEY_USERS) return "HKEY_USERS";
  if (rootKey == HKEY_PERFORMANCE_DATA) return "HKEY_PERFORMANCE_DATA";
  if (rootKey == HKEY_CURRENT_CONFIG) return "HKEY_CURRENT_CONFIG";
  if (rootKey == HKEY_DYN_DATA) return "HKEY_DYN_DATA";
  // The handle is cut to the 32 bits that %x prints; 0x124 becomes "[124]".
  return Format("[%x]", static_cast<unsigned>(reinterpret_cast<uintptr_t>(rootKey)));
}

}  // namespace orvo
