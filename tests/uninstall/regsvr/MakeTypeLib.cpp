// For tests/scripts/regsvr_mode.sh: writes a minimal type library.
// Usage: orvo_make_typelib PATH   (GUID {6A1F5C1E-8D7B-4C3A-9E21-0B5D7C4F2A1A}, version 1.0)
#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const GUID guid = {0x6a1f5c1e, 0x8d7b, 0x4c3a, {0x9e, 0x21, 0x0b, 0x5d, 0x7c, 0x4f, 0x2a, 0x1a}};
  const std::string path = argv[1];
  // Widens byte by byte, which is right only for an ASCII path.
  const std::wstring wide(path.begin(), path.end());
  ICreateTypeLib2* ctl = nullptr;
  if (CreateTypeLib2(SYS_WIN32, wide.c_str(), &ctl) != S_OK) return 1;
  ctl->SetGuid(guid);
  ctl->SetName(const_cast<LPOLESTR>(L"OrvoLogonLib"));
  ctl->SetVersion(1, 0);
  // SaveAllChanges writes the library to disk, so its result decides both the printed word and the
  // exit code: 0 when written, 1 when not.
  const HRESULT hr = ctl->SaveAllChanges();
  ctl->Release();
  std::printf("%s\n", hr == S_OK ? "written" : "failed");
  return hr == S_OK ? 0 : 1;
}
