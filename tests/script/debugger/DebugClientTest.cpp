// The debugger client in one process: the variable request's checks, and the
// pause loop (title, disabled windows, step over) driven by a debugger window
// of the same thread, which answers through posted messages as a real one does.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "script/DebugClient.h"
#include "win/Application.h"

using namespace orvo;

namespace {

// Builds a variable request: kind at offset 8, proc at 12, index at 16, each as four little-endian
// bytes, and the path from 20. All else stays zero, and a size other than 148 gives a block of the
// wrong length.
std::string Record(uint32_t kind, uint32_t proc, uint32_t index, const std::string& path, size_t size = 148) {
  std::string r(size, '\0');
  for (int i = 0; i < 4; ++i) {
    // The bound on each byte lets a size of 0 yield an empty block instead of writing past the
    // string's end.
    if (8 + i < size) r[8 + i] = static_cast<char>(kind >> (8 * i));
    if (12 + i < size) r[12 + i] = static_cast<char>(proc >> (8 * i));
    if (16 + i < size) r[16 + i] = static_cast<char>(index >> (8 * i));
  }
  // At 148 bytes the path has 128 bytes of room. A 127-character path leaves one zero as its
  // terminator; a longer one is cut without one.
  if (size >= 20) std::memcpy(&r[20], path.data(), std::min(path.size(), size - 20));
  return r;
}

TEST(DebugClient, ChecksTheVariableRequest) {
  struct Case {
    const char* what;
    std::string block;
    bool ok;
  };
  const std::string full127(127, 'a');
  // 128 characters fill offsets 20 to 147, so no zero byte is left to end the path.
  std::string unterminated = Record(0, 0, 0, std::string(128, 'a'));
  std::string control = Record(0, 0, 0, std::string("Fi\x01ld"));
  // The cases sit on both sides of each limit: 147 and 149 bytes around the accepted 148, kind 3
  // just past the accepted 0 to 2, and a path one character beyond the longest.
  const std::vector<Case> cases = {
      {"global", Record(0, 0, 3, ""), true},
      {"local with path", Record(1, 2, 1, "Field"), true},
      {"parameter", Record(2, 5, 0, ""), true},
      {"longest path", Record(0, 0, 0, full127), true},
      {"one byte short", Record(0, 0, 0, "", 147), false},
      {"one byte long", Record(0, 0, 0, "", 149), false},
      {"empty", std::string(), false},
      {"unknown kind", Record(3, 0, 0, ""), false},
      {"huge kind", Record(0xFFFFFFFF, 0, 0, ""), false},
      {"path without terminator", unterminated, false},
      {"control byte in path", control, false},
  };
  for (const auto& c : cases) {
    TDebugVariableRequest r;
    EXPECT_EQ(ParseDebugVariableRequest(c.block.data(), c.block.size(), r), c.ok) << c.what;
  }
  TDebugVariableRequest r;
  // Three different numbers, so a parser that mixed up the offsets would fail here.
  const std::string good = Record(1, 7, 9, "Name");
  ASSERT_TRUE(ParseDebugVariableRequest(good.data(), good.size(), r));
  EXPECT_EQ(r.kind, TDebugVarKind::Local);
  EXPECT_EQ(r.proc, 7u);
  EXPECT_EQ(r.index, 9u);
  EXPECT_EQ(r.fieldPath, "Name");
  // The size is the valid one, so only the null pointer can be the reason for refusal.
  EXPECT_FALSE(ParseDebugVariableRequest(nullptr, 148, r));
}

// The in-process debugger.
struct TSeen {
  HWND client = nullptr;
  std::vector<UINT> messages;
  std::wstring titleWhilePaused;
  // Both start at the opposite of what the test expects, so it fails if the check during the pause
  // never runs.
  bool enabledWhilePaused = true, disabledStayedWhilePaused = false;
  HWND enabledWnd = nullptr, disabledWnd = nullptr;
  std::vector<std::string> data;
};
// Global because the window procedure gets no context pointer; the test reads what the procedure
// stored.
TSeen Seen;
constexpr UINT kCheckPaused = WM_APP + 7;

LRESULT CALLBACK DebuggerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case kDebugMsgHello:
      Seen.client = reinterpret_cast<HWND>(wParam);
      Seen.messages.push_back(msg);
      return 0;
    case kDebugMsgGoodbye:
    case kDebugMsgSetForeground:
      Seen.messages.push_back(msg);
      return 0;
    case kDebugMsgStepped:
      Seen.messages.push_back(msg);
      ::PostMessageA(wnd, kCheckPaused, 0, 0);  // runs inside the client's pause loop
      // The nonzero answer requests the pause. The check posted before it waits in the queue until
      // the client's loop dispatches messages.
      return 1;
    // Takes its snapshot first and only then posts the continue message that ends the pause; its 1
    // comes back to the test as stepOver being true.
    case kCheckPaused:
      Seen.titleWhilePaused = TApplication::Instance().Title();
      Seen.enabledWhilePaused = ::IsWindowEnabled(Seen.enabledWnd) != FALSE;
      Seen.disabledStayedWhilePaused = ::IsWindowEnabled(Seen.disabledWnd) == FALSE;
      ::PostMessageA(Seen.client, kDebugMsgContinue, 1, 0);
      return 0;
    case WM_COPYDATA: {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      // Stored as "id:bytes", with the length taken from cbData because the block need not end in
      // a zero.
      Seen.data.push_back(std::to_string(cds->dwData) + ":" +
                          std::string(static_cast<const char*>(cds->lpData), cds->cbData));
      return 1;
    }
    default:
      return ::DefWindowProcA(wnd, msg, wParam, lParam);
  }
}

// A null proc gives a window with default handling only, enough for one whose enabled state is all
// that matters.
HWND Window(const char* cls, WNDPROC proc, DWORD style) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc ? proc : ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = cls;
  ::RegisterClassA(&wc);
  return ::CreateWindowExA(0, cls, cls, style, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
}

TEST(DebugClient, PausesWithTitleAndDisabledWindowsAndStepsOver) {
  TApplication::Instance().Initialize();
  TApplication::Instance().SetTitle(L"My Program Setup");
  HWND debugger = Window("TestDebuggerWindow", DebuggerProc, WS_POPUP);
  Seen.enabledWnd = Window("TestEnabledWindow", nullptr, WS_POPUP);
  Seen.disabledWnd = Window("TestDisabledWindow", nullptr, WS_POPUP | WS_DISABLED);
  ASSERT_TRUE(debugger && Seen.enabledWnd && Seen.disabledWnd);

  bool debugging = false;
  TDebugClientHost host;
  host.debuggingChanged = [&](bool on) { debugging = on; };
  // Window handles have only 32 significant bits, so the cast loses nothing in a 64-bit build.
  StartDebugClient(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(debugger)), false, host);
  EXPECT_TRUE(debugging);
  // No messages are pumped here, so the hello must have been delivered before StartDebugClient
  // returned.
  ASSERT_TRUE(Seen.client);

  bool stepOver = false;
  // Returns only after DebuggerProc has handled the step, taken its snapshot and posted the
  // continue, all on this thread.
  EXPECT_TRUE(DebugNotifyLine(12, false, stepOver));
  EXPECT_TRUE(stepOver);
  EXPECT_EQ(Seen.titleWhilePaused, L"[Paused] My Program Setup");
  EXPECT_FALSE(Seen.enabledWhilePaused);
  EXPECT_TRUE(Seen.disabledStayedWhilePaused);
  // Afterwards: the title is back, and only the window the pause disabled is enabled again.
  EXPECT_EQ(TApplication::Instance().Title(), L"My Program Setup");
  EXPECT_TRUE(::IsWindowEnabled(Seen.enabledWnd));
  EXPECT_FALSE(::IsWindowEnabled(Seen.disabledWnd));

  DebugNotifyTempDir("C:\\tmp\\x");
  DebugNotifyLogLine("a line");
  // Has to come before the checks below: it reports the change through the host callback and sends
  // the goodbye expected as the last message.
  EndDebugClient();
  EXPECT_FALSE(debugging);
  EXPECT_FALSE(DebugClientActive());
  DebugNotifyLogLine("after the end");  // not sent
  // Comparing the whole list also proves that the line logged after the end was dropped.
  EXPECT_EQ(Seen.data, (std::vector<std::string>{"1796:C:\\tmp\\x", "1795:a line"}));
  ASSERT_FALSE(Seen.messages.empty());
  EXPECT_EQ(Seen.messages.front(), kDebugMsgHello);
  EXPECT_EQ(Seen.messages.back(), kDebugMsgGoodbye);
  ::DestroyWindow(debugger);
  ::DestroyWindow(Seen.enabledWnd);
  ::DestroyWindow(Seen.disabledWnd);
}

TEST(DebugClient, RefusesAWindowThatDoesNotExist) {
  // After the failed start the client must be inactive, not left half connected.
  EXPECT_THROW(StartDebugClient(0x7FFFFFF0u, false, {}), Exception);
  EXPECT_FALSE(DebugClientActive());
}

}  // namespace
