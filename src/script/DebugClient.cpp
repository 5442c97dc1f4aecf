/*
 * Links the script to a debugger's window through window messages, with one shared TClientState
 * holding the session. Starting creates a hidden window and sends hello; after that, reports go
 * out as blocking sends, and a non-zero answer to a line, entry or exception report enters Pause,
 * a nested message loop. What the debugger sends reaches ClientWndProc, which answers evaluations,
 * stores replacement blocks or sets the flag that ends the loop. EndDebugClient drops the windows
 * and the host but keeps the received blocks readable.
 */
#include "script/DebugClient.h"

#include <cstring>
#include <vector>

#include "base/Exception.h"
// windows.h defines "pascal" as a calling convention; the script library's
// namespace has that name.
#ifdef pascal
#undef pascal
#endif
#include "pascal/DebugInfo.h"
#include "win/Application.h"

namespace orvo {

namespace {

// Replacement code and debug information larger than this are refused: no
// debugger sends that much, and a forged size must not become an allocation.
constexpr size_t kMaxCodeBlock = 64u << 20;
constexpr size_t kMaxConstantText = 64u << 10;

struct TClientState {
  bool debugging = false;
  HWND debuggerWnd = nullptr;
  DWORD debuggerProcess = 0;
  HWND clientWnd = nullptr;
  // Ends the loop in Pause; the window procedure sets it when the debugger says continue or
  // goodbye.
  bool resumeRequested = false;
  bool stepOver = false;
  bool codeArrived = false;
  std::string code;
  std::string debugInfo;
  TDebugClientHost host;
};

TClientState& State() {
  static TClientState s;
  return s;
}

void SetDebugging(bool on) {
  TClientState& s = State();
  // The flag changes before the callback runs, so a host that asks DebugClientActive from inside
  // it gets the new state.
  s.debugging = on;
  if (s.host.debuggingChanged) s.host.debuggingChanged(on);
}

// The named debugger window, still owned by the process that owned it when
// debugging started (a recycled handle of another program is not it).
bool FromDebugger(HWND sender) {
  const TClientState& s = State();
  if (!s.debuggerWnd || sender != s.debuggerWnd) return false;
  DWORD pid = 0;
  if (!::GetWindowThreadProcessId(sender, &pid)) return false;
  return pid == s.debuggerProcess;
}

// WM_COPYDATA has to be sent, not posted: the receiver may read the bytes only during the call, so
// data need not outlive this function. The length travels in cbData and counts no terminating
// zero.
LRESULT SendData(ULONG_PTR id, const std::string& data) {
  TClientState& s = State();
  COPYDATASTRUCT cds{};
  cds.dwData = id;
  cds.cbData = static_cast<DWORD>(data.size());
  cds.lpData = const_cast<char*>(data.data());
  return ::SendMessageA(s.debuggerWnd, WM_COPYDATA, reinterpret_cast<WPARAM>(s.clientWnd),
                        reinterpret_cast<LPARAM>(&cds));
}

// The text goes out as a block of its own while the debugger still waits on its request; result
// then becomes the answer to that request, 1 for a value and 2 for an error message.
LRESULT Reply(const std::string& text, LRESULT result) {
  SendData(kDebugDataReply, text);
  return result;
}

LRESULT EvaluateConstant(const std::string& text) {
  TClientState& s = State();
  if (!s.host.evaluateConstant) return Reply("Constants cannot be evaluated here", 2);
  // A failing expression is an ordinary answer: the exception's text goes back with result 2
  // instead of reaching the window procedure's handler.
  try {
    return Reply(s.host.evaluateConstant(text), 1);
  } catch (const std::exception& e) {
    return Reply(e.what(), 2);
  }
}

LRESULT EvaluateVariable(const TDebugVariableRequest& r) {
  TClientState& s = State();
  if (!s.host.describeVariable) return Reply("Cannot evaluate variable because [Code] isn't running yet", 2);
  try {
    return Reply(s.host.describeVariable(r), 1);
  } catch (const std::exception& e) {
    return Reply(e.what(), 2);
  }
}

LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* cds) {
  if (!FromDebugger(sender) || !cds) return 0;
  if (cds->cbData && !cds->lpData) return 0;
  TClientState& s = State();
  const char* bytes = static_cast<const char*>(cds->lpData);
  switch (cds->dwData) {
    case kDebugDataEvaluateConstant: {
      if (cds->cbData > kMaxConstantText) return Reply("Invalid evaluation request", 2);
      // The block is delimited by its size alone, so the length must be given here. A zero byte
      // anywhere is refused, even a closing one: "abc" plus its terminator, sent as 4 bytes, gets
      // result 2.
      const std::string text(bytes, cds->cbData);
      if (text.find('\0') != std::string::npos) return Reply("Invalid evaluation request", 2);
      return EvaluateConstant(text);
    }
    case kDebugDataEvaluateVariable: {
      TDebugVariableRequest r;
      if (!ParseDebugVariableRequest(bytes, cds->cbData, r)) return Reply("Invalid evaluation request", 2);
      return EvaluateVariable(r);
    }
    case kDebugDataReplaceCode:
      if (cds->cbData == 0 || cds->cbData > kMaxCodeBlock) return 0;
      s.code.assign(bytes, cds->cbData);
      s.codeArrived = true;
      return 1;
    case kDebugDataDebugInfo:
      if (cds->cbData > kMaxCodeBlock) return 0;
      try {
        // Damaged debug information is refused now rather than when the
        // script starts, where it would stop Setup.
        const std::string info(bytes, cds->cbData);
        pascal::LoadDebugInfo(info);
        // Stored only once the parse has succeeded, so a refused block leaves the earlier debug
        // information in place.
        s.debugInfo = info;
      } catch (const std::exception&) {
        return 0;
      }
      return 1;
    default:
      return 0;
  }
}

// Windows of this process only: the debugger may not raise another program's.
void BringToFront(HWND wnd) {
  DWORD pid = 0;
  if (!wnd || !::GetWindowThreadProcessId(wnd, &pid) || pid != ::GetCurrentProcessId()) return;
  ::SetForegroundWindow(wnd);
}

// C++ exceptions must not pass through the system code that calls a window procedure. Whatever
// gets this far goes to the application's handler, and the message is answered with 0.
LRESULT CALLBACK ClientWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TClientState& s = State();
  try {
    switch (msg) {
      case WM_COPYDATA:
        return OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      case kDebugMsgGoodbyeFromDebugger:
        if (!s.debugging) return 0;
        SetDebugging(false);
        // GetMessage runs this procedure for a sent message without returning to its caller, so
        // Pause would not look at the flag until something was posted. The empty thread message
        // makes GetMessage return; kDebugMsgContinue needs it too.
        s.resumeRequested = true;
        s.stepOver = false;
        ::PostThreadMessageA(::GetCurrentThreadId(), WM_NULL, 0, 0);
        return 0;
      case kDebugMsgContinue:
        if (!s.debugging) return 0;
        s.resumeRequested = true;
        s.stepOver = wParam == 1;
        ::PostThreadMessageA(::GetCurrentThreadId(), WM_NULL, 0, 0);
        return 0;
      case kDebugMsgSetForegroundWindow:
        if (s.debugging) BringToFront(reinterpret_cast<HWND>(wParam));
        return 0;
      default:
        break;
    }
  } catch (...) {
    TApplication::Instance().HandleException(std::current_exception());
    return 0;
  }
  return ::DefWindowProcA(wnd, msg, wParam, lParam);
}

const char* kClientClass = "OrvoSetupDebugClient";

HWND CreateClientWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ClientWndProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = kClientClass;
  ::RegisterClassA(&wc);  // fails harmlessly when registered by an earlier start
  HWND wnd = ::CreateWindowExA(0, kClientClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (!wnd) throw Exception("Cannot create the debugger client's window");
  return wnd;
}

struct TDisabledWindows {
  std::vector<HWND> windows;
  HWND skip = nullptr;
};

// Notes just the windows that were enabled, which is what lets Pause undo its own change and
// nothing else. Returning TRUE keeps the enumeration going.
BOOL CALLBACK DisableOne(HWND wnd, LPARAM lp) {
  auto* d = reinterpret_cast<TDisabledWindows*>(lp);
  if (wnd != d->skip && ::IsWindowEnabled(wnd)) {
    ::EnableWindow(wnd, FALSE);
    d->windows.push_back(wnd);
  }
  return TRUE;
}

// Returning FALSE stops the enumeration at the first visible window, which is handed back through
// lp; if none is found, the caller's null stays.
BOOL CALLBACK FindVisible(HWND wnd, LPARAM lp) {
  if (wnd == State().clientWnd || !::IsWindowVisible(wnd)) return TRUE;
  *reinterpret_cast<HWND*>(lp) = wnd;
  return FALSE;
}

// Waits until the debugger resumes or goes away; the application is shown as
// paused and its windows take no input meanwhile. Returns the step-over flag.
bool Pause() {
  TClientState& s = State();
  TApplication& app = TApplication::Instance();
  const std::wstring title = app.Title();
  app.SetTitle(L"[Paused] " + title);
  TDisabledWindows disabled;
  disabled.skip = s.clientWnd;
  ::EnumThreadWindows(::GetCurrentThreadId(), DisableOne, reinterpret_cast<LPARAM>(&disabled));
  // Cleared before waiting, or a continue that arrived while nothing was paused would end this
  // pause at once.
  s.resumeRequested = false;
  s.stepOver = false;
  MSG m;
  while (!s.resumeRequested) {
    const BOOL got = ::GetMessageA(&m, nullptr, 0, 0);
    // GetMessage has taken WM_QUIT out of the queue. It is posted again with the same exit code so
    // that the outer message loop ends as well.
    if (got == 0) {
      ::PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (got < 0) break;
    ::TranslateMessage(&m);
    ::DispatchMessageA(&m);
  }
  // Only what the pause disabled: windows the engine had disabled stay so.
  for (auto it = disabled.windows.rbegin(); it != disabled.windows.rend(); ++it)
    if (::IsWindow(*it)) ::EnableWindow(*it, TRUE);
  app.SetTitle(title);
  const bool stepOver = s.stepOver;
  // The debugger may have left during the pause; then there is no one to ask about the foreground
  // and no window is raised.
  if (s.debugging) {
    HWND front = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindVisible, reinterpret_cast<LPARAM>(&front));
    if (front) {
      ::SendMessageA(s.debuggerWnd, kDebugMsgSetForeground, reinterpret_cast<WPARAM>(front), 0);
      ::SetForegroundWindow(front);
    }
  }
  return stepOver;
}

// Sends a report; a non-zero answer pauses. Returns whether it paused.
bool ReportAndMaybePause(UINT msg, WPARAM wParam, LPARAM lParam, bool& stepOver) {
  TClientState& s = State();
  // Set before the early returns, because callers pass an uninitialised variable and may read it
  // after a false result.
  stepOver = false;
  if (!s.debugging) return false;
  if (::SendMessageA(s.debuggerWnd, msg, wParam, lParam) == 0) return false;
  if (!s.debugging) return false;  // the debugger left while answering
  stepOver = Pause();
  return true;
}

}  // namespace

bool ParseDebugVariableRequest(const void* data, size_t size, TDebugVariableRequest& out) {
  if (!data || size != kDebugVariableRecordSize) return false;
  const auto* b = static_cast<const unsigned char*>(data);
  // Reads byte by byte, lowest first, so the block needs no alignment: bytes 02 00 00 00 at offset
  // 8 give kind 2, a parameter.
  auto u32 = [&](size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
  };
  const uint32_t kind = u32(8);
  if (kind > 2) return false;
  const char* path = reinterpret_cast<const char*>(b + 20);
  // The path field runs from offset 20 to the record's end (20 + 128 = 148), so the search stays
  // inside the block. With the terminator required, a path has at most 127 bytes.
  const void* end = std::memchr(path, 0, kDebugFieldPathSize);
  if (!end) return false;
  std::string fieldPath(path, static_cast<const char*>(end) - path);
  // Unsigned on purpose: as signed char, bytes from 0x80 up would be negative and be refused as
  // control characters.
  for (unsigned char c : fieldPath)
    if (c < 0x20) return false;
  out.kind = static_cast<TDebugVarKind>(kind);
  out.proc = u32(12);
  out.index = u32(16);
  out.fieldPath = std::move(fieldPath);
  return true;
}

void StartDebugClient(uint32_t debuggerWnd, bool fromUninstaller, TDebugClientHost host) {
  TClientState& s = State();
  HWND wnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(debuggerWnd));
  DWORD pid = 0;
  if (!wnd || !::IsWindow(wnd) || !::GetWindowThreadProcessId(wnd, &pid))
    throw Exception("The debugger window " + std::to_string(debuggerWnd) + " does not exist");
  // The host comes first because SetDebugging calls into it. The window handles and the process
  // must be in place before hello, as the debugger may send blocks while handling it and
  // FromDebugger checks them.
  s.host = std::move(host);
  s.clientWnd = CreateClientWindow();
  s.debuggerWnd = wnd;
  s.debuggerProcess = pid;
  SetDebugging(true);
  ::SendMessageA(wnd, kDebugMsgHello, reinterpret_cast<WPARAM>(s.clientWnd), fromUninstaller ? 1 : 0);
}

void EndDebugClient() {
  TClientState& s = State();
  // Remembered because SetDebugging clears the flag, and goodbye is owed only if the debugger has
  // not left by itself. The host is released last, since its callback is still needed here.
  const bool wasDebugging = s.debugging;
  if (s.debugging) SetDebugging(false);
  if (wasDebugging && s.debuggerWnd) ::SendMessageA(s.debuggerWnd, kDebugMsgGoodbye, 0, 0);
  if (s.clientWnd) ::DestroyWindow(s.clientWnd);
  s.clientWnd = nullptr;
  s.debuggerWnd = nullptr;
  s.host = {};
}

bool DebugClientActive() { return State().debugging; }

void DebugNotifyLogLine(const std::string& text) {
  if (State().debugging) SendData(kDebugDataLogLine, text);
}

void DebugNotifyTempDir(const std::string& dir) {
  if (State().debugging) SendData(kDebugDataTempDir, dir);
}

void DebugNotifyUninstExe(const std::string& fileName) {
  if (State().debugging) SendData(kDebugDataUninstExe, fileName);
}

void DebugNotifyEntry(unsigned section, uint32_t streamPosition) {
  bool stepOver;
  // Sections above 8 are not reported; 9 is the number script lines use. The step-over wish has no
  // meaning for an entry and is dropped.
  if (section <= 8) ReportAndMaybePause(kDebugMsgEntry, section, static_cast<LPARAM>(streamPosition), stepOver);
}

bool DebugNotifyLine(uint32_t line, bool paused, bool& stepOver) {
  return ReportAndMaybePause(paused ? kDebugMsgSteppedPaused : kDebugMsgStepped, kDebugCodeSection,
                             static_cast<LPARAM>(line), stepOver);
}

void DebugNotifyException(const std::string& text, uint32_t line) {
  if (!State().debugging) return;
  // The text goes first because the message after it has room for just the section and the line.
  // Debugging is tested again inside ReportAndMaybePause, as it can end during this send.
  SendData(kDebugDataExceptionText, text);
  bool stepOver;
  ReportAndMaybePause(kDebugMsgException, kDebugCodeSection, static_cast<LPARAM>(line), stepOver);
}

bool DebugReplacementCodeArrived() { return State().codeArrived; }
// Refers to the live state: a later block from the debugger changes the string, so copy it before
// messages are handled again.
const std::string& DebugReplacementCode() { return State().code; }
const std::string& DebugReplacementDebugInfo() { return State().debugInfo; }

}  // namespace orvo
