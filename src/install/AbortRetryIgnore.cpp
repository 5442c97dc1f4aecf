/*
 * Turns the answer to an error box into control flow: a bool the caller acts on, or an EAbort
 * exception that unwinds it.
 */
#include "install/AbortRetryIgnore.h"

#include <windows.h>

#include "base/Exception.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"

namespace orvo {

bool AskAbortRetryIgnore(const std::string& text1, const std::string& text2) {
  switch (LoggedMsgBox(text1 + "\r\n\r\n" + text2, "", mbError, MB_ABORTRETRYIGNORE, true, IDABORT)) {
    case IDABORT: throw EAbort();
    case IDRETRY: return false;
    case IDIGNORE: return true;
    default:
      Log("LoggedMsgBox returned an unexpected value. Assuming Abort.");
      throw EAbort();
  }
}

}  // namespace orvo
