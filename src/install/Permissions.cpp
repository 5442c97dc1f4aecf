/*
 * Adds allow entries to the DACL an object already has. Each public overload works out an object
 * name, an object type and an inheritance mode and passes them to Grant, which reads the old DACL,
 * merges in one entry per record and writes the result back. The system functions come from a
 * table fetched on every grant, so a table set for a test takes effect with the next call.
 */
#include "install/Permissions.h"

#include <cstring>
#include <optional>

namespace orvo {
namespace {

std::optional<TSecurityApi> g_testApi;

TSecurityApi CurrentApi() { return g_testApi ? *g_testApi : SystemSecurityApi(); }

// SIDs from AllocateAndInitializeSid must be released with FreeSid, not LocalFree, hence an owner
// of their own.
struct TSidOwner {
  PSID sid = nullptr;
  ~TSidOwner() {
    if (sid) FreeSid(sid);
  }
};

struct TLocalOwner {
  HLOCAL p = nullptr;
  ~TLocalOwner() {
    if (p) LocalFree(p);
  }
};

bool Grant(const std::string& objectName, SE_OBJECT_TYPE type, DWORD inheritance, const TGrantPermissionEntry* entries,
           int count) {
  TSecurityApi api = CurrentApi();
  if (!api.ntAbove4 || !api.getNamedSecurityInfo || !api.setNamedSecurityInfo || !api.setEntriesInAcl) return false;
  if (count < 0 || (count > 0 && !entries)) return false;
  std::string name = objectName;
  // Points into the descriptor that sd owns, so it is not freed by itself and sd has to outlive
  // the merge.
  PACL oldDacl = nullptr;
  TLocalOwner sd;
  if (api.getNamedSecurityInfo(name.data(), type, DACL_SECURITY_INFORMATION, nullptr, nullptr, &oldDacl, nullptr,
                               reinterpret_cast<PSECURITY_DESCRIPTOR*>(&sd.p)) != ERROR_SUCCESS)
    return false;
  // Sized once and never grown: a copied TSidOwner would free its SID twice, and the trustees
  // below keep the raw pointers until the new DACL is set.
  std::vector<TSidOwner> sids(static_cast<size_t>(count));
  std::vector<EXPLICIT_ACCESS_W> access(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const TGrantPermissionEntry& e = entries[i];
    // The record has room for two sub-authorities only. Leaving here changes nothing, as the
    // object is written in the last step.
    if (e.subAuthCount > 2) return false;
    SID_IDENTIFIER_AUTHORITY authority;
    std::memcpy(authority.Value, e.authority, 6);
    // Authority bytes 0,0,0,0,0,5 with count 2 and sub-authorities 32 and 544 give S-1-5-32-544,
    // the Administrators group.
    if (!AllocateAndInitializeSid(&authority, e.subAuthCount, e.subAuth[0], e.subAuth[1], 0, 0, 0, 0, 0, 0,
                                  &sids[static_cast<size_t>(i)].sid))
      return false;
    EXPLICIT_ACCESS_W& a = access[static_cast<size_t>(i)];
    a.grfAccessPermissions = e.accessMask;
    // GRANT_ACCESS adds to the rights the trustee already has; SET_ACCESS would replace them.
    a.grfAccessMode = GRANT_ACCESS;
    a.grfInheritance = inheritance;
    a.Trustee.pMultipleTrustee = nullptr;
    a.Trustee.MultipleTrusteeOperation = NO_MULTIPLE_TRUSTEE;
    a.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    a.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
    // With TRUSTEE_IS_SID this field carries the SID pointer, not text.
    a.Trustee.ptstrName = static_cast<LPWSTR>(sids[static_cast<size_t>(i)].sid);
  }
  TLocalOwner newDacl;
  if (api.setEntriesInAcl(static_cast<ULONG>(count), access.data(), oldDacl,
                          reinterpret_cast<PACL*>(&newDacl.p)) != ERROR_SUCCESS)
    return false;
  return api.setNamedSecurityInfo(name.data(), type, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  static_cast<PACL>(newDacl.p), nullptr) == ERROR_SUCCESS;
}

}  // namespace

std::vector<TGrantPermissionEntry> PermissionEntriesOf(const std::string& packed) {
  // Whole records only: 45 bytes give two, and the last 5 bytes are dropped.
  std::vector<TGrantPermissionEntry> out(packed.size() / sizeof(TGrantPermissionEntry));
  if (!out.empty()) std::memcpy(out.data(), packed.data(), out.size() * sizeof(TGrantPermissionEntry));
  return out;
}

TSecurityApi SystemSecurityApi() {
  TSecurityApi api;
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  api.ntAbove4 = GetVersionExA(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion > 4;
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  if (advapi) {
    // A function that is not found stays null, which makes Grant return false before it touches
    // the object.
    api.getNamedSecurityInfo =
        reinterpret_cast<TSecurityApi::TGetNamedSecurityInfo>(GetProcAddress(advapi, "GetNamedSecurityInfoA"));
    api.setNamedSecurityInfo =
        reinterpret_cast<TSecurityApi::TSetNamedSecurityInfo>(GetProcAddress(advapi, "SetNamedSecurityInfoA"));
    api.setEntriesInAcl = reinterpret_cast<TSecurityApi::TSetEntriesInAcl>(GetProcAddress(advapi, "SetEntriesInAclW"));
  }
  return api;
}

void SetSecurityApiForTest(const TSecurityApi* api) {
  if (api) g_testApi = *api;
  else g_testApi.reset();
}

bool GrantObjectPermissions(const std::string& fileName, const TGrantPermissionEntry* entries, int count) {
  DWORD attr = GetFileAttributesA(fileName.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) return false;
  DWORD inheritance = (attr & FILE_ATTRIBUTE_DIRECTORY) ? (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) : NO_INHERITANCE;
  return Grant(fileName, SE_FILE_OBJECT, inheritance, entries, count);
}

bool GrantObjectPermissions(HKEY rootKey, const std::string& subkey, const TGrantPermissionEntry* entries, int count) {
  const char* root;
  // SE_REGISTRY_KEY names start with these words instead of the HKEY names, so HKEY_LOCAL_MACHINE
  // with "Software\Demo" becomes "MACHINE\Software\Demo".
  if (rootKey == HKEY_CLASSES_ROOT) root = "CLASSES_ROOT";
  else if (rootKey == HKEY_CURRENT_USER) root = "CURRENT_USER";
  else if (rootKey == HKEY_LOCAL_MACHINE) root = "MACHINE";
  else if (rootKey == HKEY_USERS) root = "USERS";
  else return false;
  return Grant(std::string(root) + "\\" + subkey, SE_REGISTRY_KEY, CONTAINER_INHERIT_ACE, entries, count);
}

}  // namespace orvo
