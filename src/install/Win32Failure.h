// Failures of Windows calls, reported with message 52: the function's name, the
// error code and the system's text for it.
#pragma once
#include <windows.h>

#include <string>

namespace orvo {

// Message 52 with (`function`, `code` in decimal, the system's text).
std::string FunctionFailedText(const char* function, DWORD code);

[[noreturn]] void RaiseFunctionFailedError(const char* function, DWORD code);
[[noreturn]] inline void RaiseLastFunctionFailedError(const char* function) {
  RaiseFunctionFailedError(function, GetLastError());
}
// A failing COM result: message 52 with "0x%.8x" of the result.
[[noreturn]] void RaiseOleError(const char* function, HRESULT result);

}  // namespace orvo
