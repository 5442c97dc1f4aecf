// Granting the package's permission sets on files, directories and registry keys.
#pragma once
#include <windows.h>
#include <aclapi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvo {

// One 20-byte record of a permission entry's packed string.
struct TGrantPermissionEntry {
  uint8_t authority[6];   // SID identifier authority
  uint8_t subAuthCount;   // 0..2
  uint8_t unused;
  uint32_t subAuth[2];
  uint32_t accessMask;    // rights to grant
};
static_assert(sizeof(TGrantPermissionEntry) == 20, "the packed record is 20 bytes");

// The records of a packed string; a tail shorter than 20 bytes is ignored.
std::vector<TGrantPermissionEntry> PermissionEntriesOf(const std::string& packed);

// Adds grant entries to the DACL of an existing file or directory (directories
// pass them on to files and subfolders). False on any failure, and before
// Windows 2000 or without the security functions.
bool GrantObjectPermissions(const std::string& fileName, const TGrantPermissionEntry* entries, int count);
// The same for the registry key `subkey` under `rootKey` (HKCR, HKCU, HKLM or HKU;
// other roots give false); the grants are inherited by subkeys.
bool GrantObjectPermissions(HKEY rootKey, const std::string& subkey, const TGrantPermissionEntry* entries, int count);

// The system calls used, replaceable so a test can watch the decisions (Wine
// keeps file ACLs only as Unix mode bits).
struct TSecurityApi {
  using TGetNamedSecurityInfo = DWORD(WINAPI*)(LPSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID*, PSID*, PACL*,
                                                PACL*, PSECURITY_DESCRIPTOR*);
  using TSetNamedSecurityInfo = DWORD(WINAPI*)(LPSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID, PSID, PACL, PACL);
  using TSetEntriesInAcl = DWORD(WINAPI*)(ULONG, PEXPLICIT_ACCESS_W, PACL, PACL*);
  bool ntAbove4 = false;  // NT family, major version above 4
  TGetNamedSecurityInfo getNamedSecurityInfo = nullptr;
  TSetNamedSecurityInfo setNamedSecurityInfo = nullptr;
  TSetEntriesInAcl setEntriesInAcl = nullptr;
};
TSecurityApi SystemSecurityApi();
// Null restores the system's.
void SetSecurityApiForTest(const TSecurityApi* api);

}  // namespace orvo
