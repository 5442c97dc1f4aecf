#include "win/SysErrorMessage.h"

#include <windows.h>

#include "base/Exception.h"
#include "base/StringFunc.h"

namespace orvo {

std::string SysErrorMessage(uint32_t code) {
  char buffer[1024];
  DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                             buffer, sizeof buffer, nullptr);
  if (n == 0 || n > sizeof buffer) return {};
  return TrimTrailingBlanksAndPeriods(std::string_view(buffer, n));
}

void InstallSysErrorMessage() { SetSystemErrorTextProvider(&SysErrorMessage); }

namespace {
// Whoever links the Win32 layer's error reporting gets the system's texts.
const bool g_installed = (InstallSysErrorMessage(), true);
}  // namespace

}  // namespace orvo
