/*
 * Turns a failed registry call into one exception: the message for the kind of operation, filled
 * with the root key's name and the subkey, followed by the text for the API function and its error
 * code.
 */
#include "install/RegistryError.h"

#include "base/Exception.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/RootKeyName.h"
#include "install/Win32Failure.h"

namespace orvo {

void RaiseRegistryError(TRegErrorFunc func, HKEY rootKey, const std::string& subkey, LONG errorCode) {
  int msg = msgErrorRegCreateKey;
  const char* function = "RegCreateKeyEx";
  if (func == TRegErrorFunc::OpenKey) {
    msg = msgErrorRegOpenKey;
    function = "RegOpenKeyEx";
  } else if (func == TRegErrorFunc::SetValue) {
    msg = msgErrorRegWriteKey;
    function = "RegSetValueEx";
  }
  throw Exception(FmtSetupMessage(msg, {RootKeyName(rootKey), subkey}) + "\r\n\r\n" +
                  FunctionFailedText(function, static_cast<DWORD>(errorCode)));
}

}  // namespace orvo
