/*
 * Shows an escaped exception to the user, after InstallAppExceptionHandler has hooked
 * ShowAppException into the application object.
 */
#include "setup/AppExceptionHandler.h"

#include "base/Exception.h"
#include "base/Utf.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/SetupSession.h"
#include "setup/TopLevelException.h"
#include "win/Application.h"

namespace orvo {

void InstallAppExceptionHandler() { TApplication::Instance().OnException = &ShowAppException; }

void ShowAppException(std::exception_ptr e) {
  if (!e) return;
  std::string text;
  try {
    std::rethrow_exception(e);
  } catch (const EAbort&) {
    return;
  } catch (...) {
    // Called inside the handler because it is given only the lead bytes, not the exception.
    text = TopLevelExceptionText(SetupData.Header.LeadBytes);
  }
  Log("Exception message:");
  LoggedAppMessageBox(text, WideToUtf8(TApplication::Instance().Title()), MB_ICONERROR, true, IDOK);
}

}  // namespace orvo
