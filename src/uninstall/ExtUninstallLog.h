// The uninstaller's side of the uninstall log: errors of single records are
// shown and the replay goes on, shared files are asked about, and the
// progress form follows the replay.
#pragma once
#include <memory>

#include "formats/UninstallLog.h"
#include "uninstall/UninstallForms.h"

namespace orvo {

// Shows an exception that is not an abort: "Exception message:" in the log,
// then its text with a final period in a suppressible error box.
void ShowUninstallException(std::exception_ptr error);

class TExtUninstallLog : public TUninstallLog {
public:
  TExtUninstallLog(bool silent, bool verySilent) : silent_(silent), verySilent_(verySilent) {}
  // The progress form's caption and the application's name, known once the log is loaded.
  void SetTexts(std::string title, std::string appName) {
    title_ = std::move(title);
    appName_ = std::move(appName);
  }
  ~TExtUninstallLog() override;

  void ReportError(std::exception_ptr error) override;
  bool ConfirmSharedFileRemoval(const std::string& fileName) override;
  void ReportProgress(int32_t startingCount, int32_t currentCount) override;

  TUninstProgressForm* ProgressForm() { return progressForm_.get(); }
  void FreeProgressForm() { progressForm_.reset(); }

private:
  bool silent_, verySilent_;
  std::string title_, appName_;
  bool haveAllAnswer_ = false, allAnswer_ = false;
  std::unique_ptr<TUninstProgressForm> progressForm_;
};

}  // namespace orvo
