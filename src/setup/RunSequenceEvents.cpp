#include "setup/RunSequenceEvents.h"

#include <exception>
#include <string>

#include "setup/Logging.h"
#include "setup/ScriptEvents.h"
#include "setup/SetupSession.h"
#include "win/Application.h"

namespace orvo {

void CallInitializeWizard() {
  if (!CodeRunner) return;
  try {
    TScriptEvents(*CodeRunner).InitializeWizard();
  } catch (...) {
    Log("InitializeWizard raised an exception (fatal).");
    throw;
  }
}

void CallKillVexil() {
  // A package without a script has nothing to call: only a loaded script
  // must define the procedure.
  if (!CodeRunner) return;
  TScriptEvents(*CodeRunner).KillVexil();
}

void CallCurStepChanged(TSetupStep step, bool fatal) {
  if (!CodeRunner) return;
  try {
    TScriptEvents(*CodeRunner).CurStepChanged(static_cast<int>(step));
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
