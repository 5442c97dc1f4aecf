// Stands in for the browser in the link tests: appends its command line (after
// the program name) as one UTF-8 line to the file named by ORVO_URL_RECORD.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "base/Utf.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  wchar_t file[MAX_PATH];
  if (!GetEnvironmentVariableW(L"ORVO_URL_RECORD", file, MAX_PATH)) return 2;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::wstring line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? L"|" : L"") + std::wstring(argv[i]);
  LocalFree(argv);
  const std::string utf8 = orvo::WideToUtf8(line) + "\n";
  HANDLE h = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 3;
  DWORD done = 0;
  WriteFile(h, utf8.data(), static_cast<DWORD>(utf8.size()), &done, nullptr);
  CloseHandle(h);
  return 0;
}
