// The loader's entry: its own file name and command tail, then RunLoader.
#include <windows.h>

#include <string>

#include "Loader.h"

namespace {

// The command line after the program name: the name ends at the first
// character in 1..32 outside double quotes; the blanks after it are skipped.
std::wstring CommandTail(const wchar_t* line) {
  const wchar_t* p = line;
  bool quoted = false;
  for (; *p; ++p) {
    if (*p == L'"') quoted = !quoted;
    else if (*p <= 32 && !quoted) break;
  }
  while (*p && *p <= 32) ++p;
  return p;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::wstring own(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, own.data(), DWORD(own.size()));
  own.resize(n);
  return orvo::loader::RunLoader(own, CommandTail(GetCommandLineW()));
}
