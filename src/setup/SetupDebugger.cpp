/*
 * Joins the debugger client to the session through a set of callbacks for constants, script
 * variables and the debugging flag, and sends log lines to it.
 */
#include "setup/SetupDebugger.h"

#include "setup/ExpandConst.h"
#include "setup/Logging.h"
#include "setup/ScriptCodeRunner.h"

namespace orvo {

namespace {

// "code" constants could run script code with side effects: refused while
// the debugger asks.
struct TEvaluatingForDebugger {
  TEvaluatingForDebugger() { EvaluatingForDebugger = true; }
  // Clears the flag even when the expansion throws.
  ~TEvaluatingForDebugger() { EvaluatingForDebugger = false; }
};

}  // namespace

void ConnectDebugger(uint32_t debuggerWnd, bool fromUninstaller) {
  TDebugClientHost host;
  host.evaluateConstant = [](const std::string& text) {
    TEvaluatingForDebugger guard;
    return ExpandConst(text);
  };
  host.describeVariable = DescribeScriptVariable;
  host.debuggingChanged = [](bool on) { Debugging = on; };
  // Set before the client starts and removed only after it ends, so lines logged during either
  // step still have a sink.
  SetDebugLogSink(DebugNotifyLogLine);
  StartDebugClient(debuggerWnd, fromUninstaller, std::move(host));
}

void DisconnectDebugger() {
  EndDebugClient();
  SetDebugLogSink(nullptr);
}

}  // namespace orvo
