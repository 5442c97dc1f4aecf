/*
 * Puts a user interface on the replay of an uninstall log. Record errors go to the common
 * exception box, shared files to a question form, and progress to a form made on the first report.
 * The two silent flags decide whether the question and progress forms appear, and a "to all"
 * answer is kept for the rest of the object's life.
 */
#include "uninstall/ExtUninstallLog.h"

#include "base/Exception.h"
#include "setup/Logging.h"
#include "setup/TopLevelException.h"
#include "win/Application.h"

namespace orvo {

void ShowUninstallException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    // Aborts end the run without a word.
  } catch (...) {
    // Has to be called inside the handler, because it reads the exception in flight.
    HandleTopLevelException();
  }
}

TExtUninstallLog::~TExtUninstallLog() = default;

void TExtUninstallLog::ReportError(std::exception_ptr error) { ShowUninstallException(error); }

bool TExtUninstallLog::ConfirmSharedFileRemoval(const std::string& fileName) {
  if (silent_ || verySilent_) return true;
  bool answer;
  bool toAll = false;
  if (haveAllAnswer_) {
    answer = allAnswer_;
    toAll = true;
  } else {
    TUninstSharedFileForm form(nullptr, fileName);
    const TSharedFileAnswer a = form.Ask();
    answer = a == sfYes || a == sfYesToAll;
    toAll = a == sfYesToAll || a == sfNoToAll;
    if (toAll) {
      haveAllAnswer_ = true;
      allAnswer_ = answer;
    }
  }
  LogFmt("Remove shared file %s? User chose %s%s", fileName, answer ? "Yes" : "No", toAll ? " to All" : "");
  return answer;
}

void TExtUninstallLog::ReportProgress(int32_t startingCount, int32_t currentCount) {
  if (!verySilent_) {
    if (!progressForm_) {
      progressForm_ = std::make_unique<TUninstProgressForm>(nullptr, title_, appName_);
      progressForm_->Show();
      ::SetForegroundWindow(progressForm_->Handle());
    }
    progressForm_->ReportProgress(startingCount, currentCount);
  }
  // Messages are pumped in a very silent run too, where no form is made.
  TApplication::Instance().ProcessMessages();
}

}  // namespace orvo
