/*
 * Tests registering a type library against the real registry. MakeTypeLib builds a small library
 * with a fresh GUID in a scratch folder, so the entries cannot clash with others; the test then
 * reads them under HKEY_CLASSES_ROOT, unregisters the library and checks that they are gone. COM
 * must be initialised around this on the same thread.
 */
#include "install/TypeLibrary.h"

#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include "TestFolder.h"
#include "base/Exception.h"
#include "base/StrFormat.h"

namespace orvo {
namespace {

// Widens character by character without a code page, which is right for ASCII paths only.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Writes a minimal type library with `guid` and a help file name.
void MakeTypeLib(const std::string& path, const GUID& guid) {
  ICreateTypeLib2* ctl = nullptr;
  ASSERT_EQ(CreateTypeLib2(SYS_WIN32, Wide(path).c_str(), &ctl), S_OK);
  ctl->SetGuid(guid);
  ctl->SetName(const_cast<LPOLESTR>(L"OrvoTestLib"));
  // Version 1.2 and locale 0 return in the key path that the test reads, "\1.2\0\win32".
  ctl->SetVersion(1, 2);
  ctl->SetLcid(0);
  ctl->SetHelpFileName(const_cast<LPOLESTR>(L"C:\\Help Files\\orvo.hlp"));
  // The file is written here; until then the settings exist only in memory.
  ASSERT_EQ(ctl->SaveAllChanges(), S_OK);
  ctl->Release();
}

std::string GuidText(const GUID& g) {
  // The registry's form of a GUID, in braces with upper-case digits; the first two bytes of Data4
  // form a group of their own.
  return Format("{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3, g.Data4[0],
                g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}

std::string ReadClassesValue(const std::string& subkey, const char* name, bool& found) {
  found = false;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subkey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  char buf[MAX_PATH] = {};
  // One byte less than the zeroed buffer, so the text is terminated even if the stored value has
  // no null.
  DWORD size = sizeof buf - 1;
  found = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return buf;
}

TEST(RegisterTypeLibrary, RegistersWithFullPathAndHelpFolderAndUnregisters) {
  CoInitialize(nullptr);
  TTestFolder dir;
  GUID guid;
  ASSERT_EQ(CoCreateGuid(&guid), S_OK);
  std::string tlb = dir / "orvo.tlb";
  MakeTypeLib(tlb, guid);
  RegisterTypeLibrary(tlb);
  std::string key = "TypeLib\\" + GuidText(guid) + "\\1.2";
  bool found = false;
  // Case is ignored, as the registered path may be spelled differently and still name the same
  // file.
  EXPECT_EQ(_stricmp(ReadClassesValue(key + "\\0\\win32", nullptr, found).c_str(), tlb.c_str()), 0);
  EXPECT_TRUE(found);
  // The help file's folder is registered, not the file: "C:\Help Files\orvo.hlp" becomes "C:\Help
  // Files".
  EXPECT_EQ(ReadClassesValue(key + "\\HELPDIR", nullptr, found), "C:\\Help Files");
  EXPECT_TRUE(found);
  EXPECT_TRUE(UnregisterTypeLibrary(tlb));
  ReadClassesValue(key + "\\0\\win32", nullptr, found);
  EXPECT_FALSE(found);
  CoUninitialize();
}

TEST(RegisterTypeLibrary, FailuresNameTheCall) {
  CoInitialize(nullptr);
  TTestFolder dir;
  dir.WriteFile("bad.tlb", "not a type library");
  // A missing file and one with the wrong content fail with different codes, but a failed HRESULT
  // has its top bit set, so "0x8" fits both. Registering throws, while unregistering just returns
  // false.
  for (const std::string& f : {dir / "missing.tlb", dir / "bad.tlb"}) {
    try {
      RegisterTypeLibrary(f);
      ADD_FAILURE() << f;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message().rfind("LoadTypeLib failed; code 0x8", 0), 0u) << e.Message();
    }
    EXPECT_FALSE(UnregisterTypeLibrary(f));
  }
  CoUninitialize();
}

}  // namespace
}  // namespace orvo
