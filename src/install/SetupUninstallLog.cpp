/*
 * Passes a failed undo step's exception to the application object's handler.
 */
#include "install/SetupUninstallLog.h"

#include "win/Application.h"

namespace orvo {

void TSetupUninstallLog::ReportError(std::exception_ptr error) {
  TApplication::Instance().HandleException(error);
}

}  // namespace orvo
