#include "setup/RunSequenceEvents.h"

#include <exception>
#include <string>

#include "setup/Logging.h"
#include "setup/SetupSession.h"
#include "win/Application.h"

namespace orvo {

void CallInitializeWizard() {
  if (!CodeRunner) return;
  try {
    CodeRunner->RunProcedure("InitializeWizard", {}, false);
  } catch (...) {
    Log("InitializeWizard raised an exception (fatal).");
    throw;
  }
}

void CallKillVexil() {
  // A package without a script has nothing to call: only a loaded script
  // must define the procedure.
  if (!CodeRunner) return;
  CodeRunner->RunProcedure("KillVexil", {}, true);
}

void CallCurStepChanged(TSetupStep step, bool fatal) {
  if (!CodeRunner) return;
  // The runner's text parameters carry the step as its decimal text; the
  // script declares an Integer parameter and takes the number.
  try {
    CodeRunner->RunProcedure("CurStepChanged", {std::to_string(static_cast<int>(step))}, false);
  } catch (...) {
    if (fatal) {
      Log("CurStepChanged raised an exception (fatal).");
      throw;
    }
    Log("CurStepChanged raised an exception.");
    TApplication::Instance().HandleException(std::current_exception());
  }
}

}  // namespace orvo
