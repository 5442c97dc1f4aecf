// Stands in for the toolbar installer: appends its whole command line and the
// show mode it was started with, as one UTF-8 line "<command line>|show=<n>",
// to the file named by ORVO_TOOLBAR_RECORD.
#include <windows.h>

#include <string>

#include "base/Utf.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  wchar_t file[MAX_PATH];
  if (!GetEnvironmentVariableW(L"ORVO_TOOLBAR_RECORD", file, MAX_PATH)) return 2;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  GetStartupInfoW(&si);
  const int show = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : -1;
  const std::string line = orvo::WideToUtf8(GetCommandLineW()) + "|show=" + std::to_string(show) + "\n";
  HANDLE h = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 3;
  DWORD done = 0;
  WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &done, nullptr);
  CloseHandle(h);
  return 0;
}
