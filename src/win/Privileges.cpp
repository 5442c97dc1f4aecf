/*
 * Tells whether the current user belongs to the built-in administrators or power users. Each test
 * builds the group's SID and asks the system whether the caller's token contains it, falling back
 * to a scan of the token's groups. A step that fails counts as not being a member.
 */
#include "win/Privileges.h"

#include <windows.h>

#include <vector>

#include "win/HandleTypes.h"
#include "win/SystemFunc.h"

namespace orvo {
namespace {

using CheckTokenMembershipFn = BOOL(WINAPI*)(HANDLE, PSID, PBOOL);

// Owns the SID of a built-in group, made of two parts: the built-in domain and the group's alias
// number. `sid` stays null if allocation fails, and users must check for that.
struct TSid {
  PSID sid = nullptr;
  explicit TSid(DWORD aliasRid) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, aliasRid, 0, 0, 0, 0, 0, 0, &sid))
      sid = nullptr;
  }
  ~TSid() {
    if (sid) ::FreeSid(sid);
  }
  TSid(const TSid&) = delete;
  TSid& operator=(const TSid&) = delete;
};

// Systems before Windows 2000 lack CheckTokenMembership: scan the token's
// groups, the thread's token first, else the process's.
bool TokenHasGroup(PSID sid) {
  THandle token;
  if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, token.Put()) &&
      !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Put()))
    return false;
  // The first call has no buffer and only reports the size needed; its failure is expected, so the
  // size is tested instead.
  DWORD size = 0;
  ::GetTokenInformation(token.Get(), TokenGroups, nullptr, 0, &size);
  if (size == 0) return false;
  std::vector<BYTE> buf(size);
  if (!::GetTokenInformation(token.Get(), TokenGroups, buf.data(), size, &size)) return false;
  auto* groups = reinterpret_cast<TOKEN_GROUPS*>(buf.data());
  for (DWORD i = 0; i < groups->GroupCount; ++i)
    if (::EqualSid(groups->Groups[i].Sid, sid)) return true;
  return false;
}

bool IsMemberOf(DWORD aliasRid) {
  TSid sid(aliasRid);
  if (!sid.sid) return false;
  // Looked up at run time because a static import would stop the program from loading where the
  // function is absent.
  auto check = reinterpret_cast<CheckTokenMembershipFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("advapi32.dll"), "CheckTokenMembership")));
  if (check) {
    BOOL member = FALSE;
    // A null token means the calling thread's effective identity.
    return check(nullptr, sid.sid, &member) && member;
  }
  return TokenHasGroup(sid.sid);
}

}  // namespace

bool IsAdminLoggedOn() { return !UsingWinNT() || IsMemberOf(DOMAIN_ALIAS_RID_ADMINS); }

bool IsPowerUserLoggedOn() { return IsAdminLoggedOn() || IsMemberOf(DOMAIN_ALIAS_RID_POWER_USERS); }

}  // namespace orvo
