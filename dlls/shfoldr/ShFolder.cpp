// SHGetFolderPathA for shells that lack it: the shell's own function when it
// has one, else the special-folder call, with the create flag honoured.
// Everything comes from the system directory's "shell32.dll".
#include <windows.h>

namespace {

using TSHGetFolderPathA = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);
using TSHGetSpecialFolderPathA = BOOL(WINAPI*)(HWND, LPSTR, int, BOOL);

constexpr int kFlagCreate = 0x8000;
constexpr int kFolderMask = 0x00FF;

// Plain statics rather than a guarded local: the guard would link the C++
// runtime's thread-safe initialisation (and with it most of the runtime) into
// this small library. Two first calls at once both load the library, which only
// adds a reference.
HMODULE Shell32() {
  static HMODULE module = nullptr;
  static volatile LONG looked = 0;
  if (looked) return module;
  HMODULE m = nullptr;
  char path[MAX_PATH + 16];
  UINT n = ::GetSystemDirectoryA(path, MAX_PATH);
  if (n != 0 && n < MAX_PATH) {
    if (path[n - 1] != '\\') path[n++] = '\\';
    lstrcpyA(path + n, "shell32.dll");
    m = ::LoadLibraryA(path);
  }
  module = m;
  ::InterlockedExchange(&looked, 1);  // a full barrier: module is set before looked
  return m;
}

template <class Fn>
Fn Proc(const char* name) {
  HMODULE m = Shell32();
  return m ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(m, name))) : nullptr;
}

}  // namespace

extern "C" HRESULT WINAPI SHGetFolderPathA(HWND hwnd, int csidl, HANDLE token, DWORD flags,
                                                                  LPSTR path) {
  if (!path) return E_INVALIDARG;
  path[0] = '\0';
  if (auto fn = Proc<TSHGetFolderPathA>("SHGetFolderPathA")) return fn(hwnd, csidl, token, flags, path);
  auto special = Proc<TSHGetSpecialFolderPathA>("SHGetSpecialFolderPathA");
  if (!special) return E_NOTIMPL;
  if (!special(hwnd, path, csidl & kFolderMask, (csidl & kFlagCreate) != 0)) {
    path[0] = '\0';
    return E_FAIL;
  }
  return S_OK;
}
