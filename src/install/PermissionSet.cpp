/*
 * Each overload unpacks the packed string into a local vector and passes its data and length to
 * the matching GrantObjectPermissions, so the records live until that call returns.
 */
#include "install/PermissionSet.h"

#include "install/Permissions.h"

namespace orvo {

bool GrantPermissionSet(const std::string& fileName, const std::string& packed) {
  const auto entries = PermissionEntriesOf(packed);
  return GrantObjectPermissions(fileName, entries.data(), static_cast<int>(entries.size()));
}

bool GrantPermissionSet(HKEY rootKey, const std::string& subkey, const std::string& packed) {
  const auto entries = PermissionEntriesOf(packed);
  return GrantObjectPermissions(rootKey, subkey, entries.data(), static_cast<int>(entries.size()));
}

}  // namespace orvo
