// The installation's in-memory uninstall log: every change is recorded here
// as it is made, saved as unins???.dat on success and replayed in rollback
// mode on failure.
#pragma once
#include "formats/UninstallLog.h"

namespace orvo {

class TSetupUninstallLog : public TUninstallLog {
public:
  // An undo step that failed during a rollback goes to the application's
  // exception display; the rollback goes on with the next record.
  void ReportError(std::exception_ptr error) override;
};

}  // namespace orvo
