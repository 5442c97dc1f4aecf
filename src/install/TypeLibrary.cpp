/*
 * Registers and unregisters type libraries through OLE Automation, both times by expanding the
 * path, widening it and loading the library from it. Registration raises at the first step that
 * fails, whereas unregistration turns failing OLE calls into false. The owner structs free the
 * library and the string on each way out.
 */
#include "install/TypeLibrary.h"

#include <windows.h>
#include <oleauto.h>

#include "base/PathFunc.h"
#include "install/Win32Failure.h"
#include "win/FileFunc.h"
#include "win/SystemFunc.h"

namespace orvo {
namespace {

std::wstring Wide(const std::string& s) {
  int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  if (n) MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

struct TTypeLibOwner {
  ITypeLib* lib = nullptr;
  ~TTypeLibOwner() {
    if (lib) lib->Release();
  }
};

struct TBstrOwner {
  BSTR s = nullptr;
  ~TBstrOwner() {
    if (s) SysFreeString(s);
  }
};

// The folder part of a UTF-16 path.
std::wstring WideDir(const std::wstring& path) {
  size_t i = path.find_last_of(L"\\/:");
  if (i == std::wstring::npos) return {};
  // Keeps the separator where dropping it would name another place: "C:\a.hlp" gives "C:\" and
  // "C:a.hlp" gives "C:", while "C:\Help\a.hlp" gives "C:\Help".
  if (path[i] == L':' || (i == 2 && path[1] == L':')) return path.substr(0, i + 1);
  return path.substr(0, i);
}

}  // namespace

void RegisterTypeLibrary(const std::string& fileName) {
  std::wstring path = Wide(PathExpand(fileName));
  TTypeLibOwner tl;
  HRESULT hr = LoadTypeLib(path.c_str(), &tl.lib);
  if (FAILED(hr)) RaiseOleError("LoadTypeLib", hr);
  TBstrOwner helpFile;
  // Index -1 asks about the library itself rather than one of its types; only the help file's path
  // is requested.
  hr = tl.lib->GetDocumentation(-1, nullptr, nullptr, nullptr, &helpFile.s);
  if (FAILED(hr)) RaiseOleError("ITypeLib::GetDocumentation", hr);
  std::wstring helpDir;
  if (helpFile.s && *helpFile.s) helpDir = WideDir(helpFile.s);
  hr = RegisterTypeLib(tl.lib, const_cast<wchar_t*>(path.c_str()),
                       helpDir.empty() ? nullptr : const_cast<wchar_t*>(helpDir.c_str()));
  if (FAILED(hr)) RaiseOleError("RegisterTypeLib", hr);
}

bool UnregisterTypeLibrary(const std::string& fileName) {
  using TUnRegisterTypeLib = HRESULT(STDAPICALLTYPE*)(REFGUID, WORD, WORD, LCID, SYSKIND);
  // Finds the module only if it is already loaded, and takes no reference that would need freeing.
  HMODULE oleaut = GetModuleHandleA("OLEAUT32.DLL");
  if (!oleaut) return false;
  auto unreg = reinterpret_cast<TUnRegisterTypeLib>(GetProcAddress(oleaut, "UnRegisterTypeLib"));
  if (!unreg) return false;
  std::wstring path = Wide(PathExpand(fileName));
  TTypeLibOwner tl;
  if (FAILED(LoadTypeLib(path.c_str(), &tl.lib))) return false;
  TLIBATTR* attr = nullptr;
  if (FAILED(tl.lib->GetLibAttr(&attr)) || !attr) return false;
  HRESULT hr = unreg(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind);
  // The attributes belong to the library, so they go back to it after their last use and before tl
  // releases it.
  tl.lib->ReleaseTLibAttr(attr);
  return SUCCEEDED(hr);
}

}  // namespace orvo
