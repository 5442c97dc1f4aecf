// The messages the system helpers raise, by their number in the messages file.
// The session installs the active language's table through SetSetupMessageProvider;
// until then (and in tests) built-in English texts are used.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>

namespace orvo {

enum TSetupMessageID : int {
  msgErrorCreatingDir = 47,        // %1 the folder
  msgErrorFunctionFailedNoCode = 50,  // %1 function, %2 result ("%1 error: code %2")
  msgErrorFunctionFailed = 52,     // %1 function, %2 code, %3 the system's text
  msgErrorInternal = 54,           // %1 detail
  msgErrorRegSvr32Failed = 60,     // DllRegisterServer export not found
  msgErrorRegOpenKey = 62,         // %1 root key, %2 subkey
  msgErrorRegWriteKey = 63,        // %1 root key, %2 subkey
  msgErrorRestartingComputer = 66,
  msgErrorTitle = 68,
  msgErrorTooManyFilesInDir = 69,  // %1 the folder
  msgLastErrorMessage = 96,        // %1 text, %2 code, %3 the system's text
};

// Raw text of message `id` with %1..%9 placeholders (the active language's table).
using SetupMessageProviderFn = std::function<std::string(int id)>;
void SetSetupMessageProvider(SetupMessageProviderFn fn);

// Message `id` with %1..%9 replaced by `args` ("%%" is a percent sign).
std::string FmtSetupMessage(int id, std::initializer_list<std::string> args = {});

}  // namespace orvo
