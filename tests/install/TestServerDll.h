// The self-registering test DLL (TestServer.cpp) as the Win32 tests reach it,
// and the process environment it reports its calls through. A test that
// includes this defines ORVO_TEST_SERVER_DLL as the DLL's build path.
#pragma once
#include <windows.h>

#include <string>

namespace orvo {

// The build path of the test server as Wine sees it (Z: is the host's root).
inline std::string ServerDll() {
  std::string p = std::string("Z:") + ORVO_TEST_SERVER_DLL;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

inline std::string Env(const char* name) {
  char buf[1024];
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  return n && n < sizeof buf ? std::string(buf, n) : std::string();
}

}  // namespace orvo
