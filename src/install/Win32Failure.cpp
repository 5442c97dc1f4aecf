#include "install/Win32Failure.h"

#include "base/Exception.h"
#include "base/StrFormat.h"
#include "install/SetupMessages.h"

namespace orvo {

std::string Win32ErrorText(DWORD code) {
  char* buf = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<char*>(&buf), 0, nullptr);
  std::string text;
  if (n && buf) text.assign(buf, n);
  if (buf) LocalFree(buf);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string FunctionFailedText(const char* function, DWORD code) {
  return FmtSetupMessage(msgErrorFunctionFailed, {function, std::to_string(code), Win32ErrorText(code)});
}

void RaiseFunctionFailedError(const char* function, DWORD code) { throw Exception(FunctionFailedText(function, code)); }

void RaiseOleError(const char* function, HRESULT result) {
  throw Exception(FmtSetupMessage(msgErrorFunctionFailed, {function, Format("0x%.8x", static_cast<unsigned>(result)),
                                                           Win32ErrorText(static_cast<DWORD>(result))}));
}

}  // namespace orvo
