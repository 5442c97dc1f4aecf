// The vendor UI server of the HTTP tests: the local server the test runner
// started (ORVO_VENDOR_UI_SERVER). Anything that is not an address on
// 127.0.0.1 ends the test program: no test reaches beyond this machine.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "vendor/VendorServer.h"

namespace orvo {

std::wstring VendorUiServer() {
  wchar_t buf[256];
  const DWORD n = GetEnvironmentVariableW(L"ORVO_VENDOR_UI_SERVER", buf, 256);
  const std::wstring s = n > 0 && n < 256 ? std::wstring(buf, n) : std::wstring();
  if (s.rfind(L"http://127.0.0.1:", 0) != 0) {
    std::fprintf(stderr, "vendor HTTP tests: the server must be http://127.0.0.1:<port>\n");
    std::abort();
  }
  return s;
}

}  // namespace orvo
