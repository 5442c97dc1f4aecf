/*
 * Builds one message from a function name, an error code and the system's text, and throws it as
 * Exception. Windows codes appear in decimal, such as 5; COM results appear as eight hex digits,
 * such as 0x80004005.
 */
#include "install/Win32Failure.h"

#include "base/Exception.h"
#include "base/StrFormat.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "win/SysErrorMessage.h"

namespace orvo {

std::string FunctionFailedText(const char* function, DWORD code) {
  return FmtSetupMessage(msgErrorFunctionCodeText, {function, std::to_string(code), SysErrorMessage(code)});
}

void RaiseFunctionFailedError(const char* function, DWORD code) { throw Exception(FunctionFailedText(function, code)); }

void RaiseOleError(const char* function, HRESULT result) {
  throw Exception(FmtSetupMessage(msgErrorFunctionCodeText, {function, Format("0x%.8x", static_cast<unsigned>(result)),
                                                           SysErrorMessage(static_cast<DWORD>(result))}));
}

}  // namespace orvo
