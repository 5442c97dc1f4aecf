// The debugger client: when Setup or the uninstaller is started with
// "/DEBUGWND=" it talks to the script debugger's window through a hidden
// message window of its own. It reports script lines, script errors, entries,
// log lines and the temporary folder and uninstaller names; it pauses when the
// debugger asks, answers evaluation requests and keeps the replacement code and
// debug information the debugger sends.
//
// Only the named debugger is listened to: copy-data blocks must name that
// window as their sender and come while it still belongs to the process that
// owned it at start, and every block is checked for size and contents first.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace orvo {

// Sent to the debugger window.
constexpr UINT kDebugMsgHello = 0x0B00;        // wParam client window, lParam 1 from the uninstaller
constexpr UINT kDebugMsgGoodbye = 0x0B01;
constexpr UINT kDebugMsgStepped = 0x0B02;      // wParam 9, lParam source line; non-zero answer: pause
constexpr UINT kDebugMsgSteppedPaused = 0x0B03;
constexpr UINT kDebugMsgException = 0x0B04;    // after data 0x701; non-zero answer: pause
constexpr UINT kDebugMsgSetForeground = 0x0B05;
constexpr UINT kDebugMsgEntry = 0x0B06;        // wParam section 0..8, lParam stream position; non-zero: pause
constexpr WPARAM kDebugCodeSection = 9;

// Copy-data identifiers, client to debugger.
constexpr ULONG_PTR kDebugDataReply = 0x700;
constexpr ULONG_PTR kDebugDataExceptionText = 0x701;
constexpr ULONG_PTR kDebugDataUninstExe = 0x702;
constexpr ULONG_PTR kDebugDataLogLine = 0x703;
constexpr ULONG_PTR kDebugDataTempDir = 0x704;

// Copy-data identifiers, debugger to client.
constexpr ULONG_PTR kDebugDataEvaluateConstant = 0x800;
constexpr ULONG_PTR kDebugDataEvaluateVariable = 0x801;
constexpr ULONG_PTR kDebugDataReplaceCode = 0x802;
constexpr ULONG_PTR kDebugDataDebugInfo = 0x803;

// Messages, debugger to client.
constexpr UINT kDebugMsgGoodbyeFromDebugger = 0x0C00;
constexpr UINT kDebugMsgContinue = 0x0C01;     // wParam 1: step over
constexpr UINT kDebugMsgSetForegroundWindow = 0x0C03;

// The evaluation record of a variable request: 8 bytes not used, kind,
// procedure number, index, then a zero-terminated field path in 128 bytes.
constexpr size_t kDebugVariableRecordSize = 148;
constexpr size_t kDebugFieldPathSize = 128;
enum class TDebugVarKind : uint32_t { Global = 0, Local = 1, Param = 2 };
struct TDebugVariableRequest {
  TDebugVarKind kind = TDebugVarKind::Global;
  uint32_t proc = 0;
  uint32_t index = 0;
  std::string fieldPath;
};
// False when the block is not exactly one record, the kind is unknown, the
// field path is not terminated inside its 128 bytes or holds control bytes.
bool ParseDebugVariableRequest(const void* data, size_t size, TDebugVariableRequest& out);

// What the engine lends the client for answering the debugger.
struct TDebugClientHost {
  // Expands a constant expression; throws Exception with the reason.
  std::function<std::string(const std::string&)> evaluateConstant;
  // Describes a script variable; throws when no script is running. Indexes
  // are checked by the caller against the script's procedures.
  std::function<std::string(const TDebugVariableRequest&)> describeVariable;
  // Called when debugging switches on or off (the log's "Debugging" flag).
  std::function<void(bool)> debuggingChanged;
};

// Connects to the debugger window. A window that does not exist raises
// Exception; debugging then stays off.
void StartDebugClient(uint32_t debuggerWnd, bool fromUninstaller, TDebugClientHost host);
// Sends goodbye (when a debugger is known) and destroys the message window.
void EndDebugClient();
bool DebugClientActive();

// Reports; each does nothing unless debugging.
void DebugNotifyLogLine(const std::string& text);
void DebugNotifyTempDir(const std::string& dir);       // empty when removed
void DebugNotifyUninstExe(const std::string& fileName);  // empty when deleted
// One entry of the installation or uninstallation is about to be processed:
// section 0 directories, 1 files, 2 icons, 3 INI, 4 registry, 5 install
// deletes, 6 uninstall deletes, 7 run, 8 uninstall run; its stream position.
void DebugNotifyEntry(unsigned section, uint32_t streamPosition);
// A script line (paused: the executor is between steps); returns whether the
// debugger handled it, and whether it asked to step over.
bool DebugNotifyLine(uint32_t line, bool paused, bool& stepOver);
void DebugNotifyException(const std::string& text, uint32_t line);

// What the debugger sent; Arrived() tells an empty block from none.
bool DebugReplacementCodeArrived();
const std::string& DebugReplacementCode();
const std::string& DebugReplacementDebugInfo();

}  // namespace orvo
