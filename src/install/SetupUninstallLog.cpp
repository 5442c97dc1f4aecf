#include "install/SetupUninstallLog.h"

#include "setup/TopLevelException.h"

namespace orvo {

void TSetupUninstallLog::ReportError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (...) {
    HandleTopLevelException();
  }
}

}  // namespace orvo
