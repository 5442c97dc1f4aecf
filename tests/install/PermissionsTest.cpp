/*
 * Tests how permission entries become access control entries on files, folders and registry keys.
 * The fixture swaps the Windows security calls for fakes that note their arguments in g_rec, so
 * most cases change no real permissions. Each case calls GrantObjectPermissions and then compares
 * the record with the expected names, SIDs, masks and inheritance. The last two tests do without
 * the fixture: one unpacks raw records, the other changes a real key and reads its access list
 * back.
 */
#include "install/Permissions.h"

#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <cstring>

#include "TestFolder.h"
#include "base/StrFormat.h"

namespace orvo {
namespace {

// S-1-1-0 (Everyone) and S-1-5-32-545 (Users).
TGrantPermissionEntry Everyone(uint32_t mask) { return {{0, 0, 0, 0, 0, 1}, 1, 0, {0, 0}, mask}; }
// The count of 2 puts both sub-authorities in use; Everyone above has a count of 1, so its second
// slot is ignored.
TGrantPermissionEntry Users(uint32_t mask) { return {{0, 0, 0, 0, 0, 5}, 2, 0, {32, 545}, mask}; }

// What the replaced security calls were asked.
struct TRecorded {
  std::string getName, setName;
  SE_OBJECT_TYPE type = SE_UNKNOWN_OBJECT_TYPE;
  std::vector<DWORD> masks, inheritance;
  std::vector<std::string> sids;
  // Set by a test to make FakeSetEntries fail; the other fakes always succeed.
  DWORD setEntriesResult = ERROR_SUCCESS;
  bool setCalled = false;
};
// Global because the fakes are plain function pointers and cannot carry state of their own.
TRecorded g_rec;

std::string SidText(PSID sid) {
  auto* auth = GetSidIdentifierAuthority(sid);
  // Prints only the last of the six authority bytes, which is enough for authorities below 256
  // such as the 1 and 5 used here.
  std::string s = Format("S-1-%u", auth->Value[5]);
  for (UCHAR i = 0; i < *GetSidSubAuthorityCount(sid); ++i) s += Format("-%lu", *GetSidSubAuthority(sid, i));
  return s;
}

DWORD WINAPI FakeGet(LPSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION, PSID*, PSID*, PACL* dacl, PACL*,
                     PSECURITY_DESCRIPTOR* sd) {
  g_rec.getName = name;
  g_rec.type = type;
  *dacl = nullptr;
  *sd = LocalAlloc(LPTR, 16);
  // The descriptor comes from LocalAlloc, as with the real call, so the caller can release it with
  // LocalFree.
  return ERROR_SUCCESS;
}
DWORD WINAPI FakeSet(LPSTR name, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID, PSID, PACL, PACL) {
  g_rec.setName = name;
  g_rec.setCalled = true;
  return ERROR_SUCCESS;
}
DWORD WINAPI FakeSetEntries(ULONG count, PEXPLICIT_ACCESS_W ea, PACL, PACL* newAcl) {
  // Entries are noted before the result is returned, so the record is filled even when a failure
  // was ordered.
  for (ULONG i = 0; i < count; ++i) {
    EXPECT_EQ(ea[i].grfAccessMode, GRANT_ACCESS);
    EXPECT_EQ(ea[i].Trustee.TrusteeForm, TRUSTEE_IS_SID);
    g_rec.masks.push_back(ea[i].grfAccessPermissions);
    g_rec.inheritance.push_back(ea[i].grfInheritance);
    g_rec.sids.push_back(SidText(reinterpret_cast<PSID>(ea[i].Trustee.ptstrName)));
  }
  *newAcl = static_cast<PACL>(LocalAlloc(LPTR, 16));
  return g_rec.setEntriesResult;
}

// Hands the code under test a pointer to api_, not a copy made here, so TearDown must take it back
// before the fixture is destroyed.
class GrantObjectPermissionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The record outlives each test, and its lists would otherwise still hold the previous test's
    // entries.
    g_rec = TRecorded{};
    api_.ntAbove4 = true;
    api_.getNamedSecurityInfo = &FakeGet;
    api_.setNamedSecurityInfo = &FakeSet;
    api_.setEntriesInAcl = &FakeSetEntries;
    SetSecurityApiForTest(&api_);
  }
  void TearDown() override { SetSecurityApiForTest(nullptr); }
  TSecurityApi api_;
  TTestFolder dir_;
};

TEST_F(GrantObjectPermissionsTest, FilesDirectoriesAndKeysGetTheirInheritance) {
  const TGrantPermissionEntry entries[] = {Everyone(GENERIC_READ), Users(0x1301BF)};
  dir_.WriteFile("f.txt", "");
  ASSERT_TRUE(GrantObjectPermissions(dir_ / "f.txt", entries, 2));
  EXPECT_EQ(g_rec.type, SE_FILE_OBJECT);
  EXPECT_EQ(g_rec.setName, dir_ / "f.txt");
  EXPECT_EQ(g_rec.sids, (std::vector<std::string>{"S-1-1-0", "S-1-5-32-545"}));
  EXPECT_EQ(g_rec.masks, (std::vector<DWORD>{GENERIC_READ, 0x1301BF}));
  EXPECT_EQ(g_rec.inheritance, (std::vector<DWORD>{NO_INHERITANCE, NO_INHERITANCE}));

  // The fakes append to the lists, so each further call needs a fresh record.
  g_rec = TRecorded{};
  ASSERT_TRUE(GrantObjectPermissions(dir_.Path(), entries, 1));
  // Entries on a folder pass to the files and subfolders in it. A file has no children, and a key
  // has only subkeys, hence the container flag alone.
  EXPECT_EQ(g_rec.inheritance, std::vector<DWORD>{OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE});

  struct KeyCase {
    HKEY root;
    const char* name;
  };
  // The security API takes a registry key as text, with its own root names: HKEY_LOCAL_MACHINE
  // becomes MACHINE.
  const KeyCase keys[] = {{HKEY_CLASSES_ROOT, "CLASSES_ROOT\\Sub\\Key"},
                          {HKEY_CURRENT_USER, "CURRENT_USER\\Sub\\Key"},
                          {HKEY_LOCAL_MACHINE, "MACHINE\\Sub\\Key"},
                          {HKEY_USERS, "USERS\\Sub\\Key"}};
  for (const auto& k : keys) {
    g_rec = TRecorded{};
    ASSERT_TRUE(GrantObjectPermissions(k.root, "Sub\\Key", entries, 1));
    EXPECT_EQ(g_rec.type, SE_REGISTRY_KEY);
    EXPECT_EQ(g_rec.getName, k.name);
    EXPECT_EQ(g_rec.inheritance, std::vector<DWORD>{CONTAINER_INHERIT_ACE});
  }
  g_rec = TRecorded{};
  EXPECT_FALSE(GrantObjectPermissions(HKEY_CURRENT_CONFIG, "Sub", entries, 1));
  // The empty name shows that an unsupported root is refused before any security call.
  EXPECT_EQ(g_rec.getName, "");
}

TEST_F(GrantObjectPermissionsTest, EveryFailureGivesFalse) {
  const TGrantPermissionEntry good[] = {Everyone(GENERIC_READ)};
  TGrantPermissionEntry bad = Everyone(GENERIC_READ);
  // An entry has room for two sub-authorities, so a count of 9 would point past its end.
  bad.subAuthCount = 9;
  // FakeGet accepts any name, so this refusal has to come from a check of the file itself.
  EXPECT_FALSE(GrantObjectPermissions(dir_ / "missing.txt", good, 1));  // no such file
  EXPECT_FALSE(GrantObjectPermissions(dir_.Path(), &bad, 1));
  EXPECT_FALSE(g_rec.setCalled);
  g_rec.setEntriesResult = ERROR_INVALID_PARAMETER;
  EXPECT_FALSE(GrantObjectPermissions(dir_.Path(), good, 1));
  // When the new list cannot be built, nothing may be written to the object.
  EXPECT_FALSE(g_rec.setCalled);
  TSecurityApi old = api_;
  api_.ntAbove4 = false;  // Windows NT 4 and the 9x family
  SetSecurityApiForTest(&api_);
  EXPECT_FALSE(GrantObjectPermissions(dir_.Path(), good, 1));
  api_ = old;
  api_.setEntriesInAcl = nullptr;  // advapi32 without the function
  SetSecurityApiForTest(&api_);
  EXPECT_FALSE(GrantObjectPermissions(dir_.Path(), good, 1));
}

TEST(GrantObjectPermissions, PackedRecords) {
  std::string packed(41, '\0');
  TGrantPermissionEntry e = Users(0x1234);
  // A record takes 20 bytes: six of authority, the count, one more byte, two 32-bit
  // sub-authorities and the mask. The second one therefore starts at offset 20, and 41 bytes hold
  // two whole records.
  std::memcpy(&packed[20], &e, 20);
  std::vector<TGrantPermissionEntry> v = PermissionEntriesOf(packed);
  ASSERT_EQ(v.size(), 2u);  // the 41st byte is ignored
  EXPECT_EQ(v[1].subAuth[1], 545u);
  EXPECT_EQ(v[1].accessMask, 0x1234u);
}

TEST(GrantObjectPermissions, ARegistryKeyReallyGetsTheEntry) {
  std::string sub = Format("Software\\OrvoTest\\Perm%lu", GetCurrentProcessId());
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const TGrantPermissionEntry entries[] = {Everyone(KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS)};
  // No fakes are installed here, so the real functions change the key.
  ASSERT_TRUE(GrantObjectPermissions(HKEY_CURRENT_USER, sub, entries, 1));
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  ASSERT_EQ(GetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd),
            ERROR_SUCCESS);
  bool found = false;
  // The list may be null, and then there is nothing to search.
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    auto* a = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    if (a->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    // The SID lies inside the entry from SidStart on, so that field's address serves as the SID
    // pointer. The mask test allows extra rights.
    if (SidText(reinterpret_cast<PSID>(&a->SidStart)) == "S-1-1-0" &&
        (a->Mask & (KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS)) == (KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS)) {
      found = true;
      EXPECT_TRUE(a->Header.AceFlags & CONTAINER_INHERIT_ACE);
    }
  }
  EXPECT_TRUE(found);
  // dacl points into this descriptor, so it is freed only after the search and never by itself.
  LocalFree(sd);
  RegCloseKey(key);
  RegDeleteKeyA(HKEY_CURRENT_USER, sub.c_str());
}

}  // namespace
}  // namespace orvo
