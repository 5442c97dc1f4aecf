// A self-registering DLL for the RegisterServer tests. It answers with the HRESULT
// in ORVO_TEST_SERVER_RESULT (default S_OK) and records the call and the current
// directory in ORVO_TEST_SERVER_CALL.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

HRESULT Record(const char* what) {
  char dir[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, dir);
  std::string call = std::string(what) + "|" + dir;
  SetEnvironmentVariableA("ORVO_TEST_SERVER_CALL", call.c_str());
  char result[32] = {};
  if (GetEnvironmentVariableA("ORVO_TEST_SERVER_RESULT", result, sizeof result))
    return static_cast<HRESULT>(std::strtoul(result, nullptr, 0));
  return S_OK;
}

}  // namespace

extern "C" HRESULT __stdcall DllRegisterServer() { return Record("register"); }
extern "C" HRESULT __stdcall DllUnregisterServer() { return Record("unregister"); }
