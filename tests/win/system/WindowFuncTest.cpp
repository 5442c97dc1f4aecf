/*
 * Checks the choice of an owner for message boxes and the sending of WM_COPYDATA, using real
 * windows on the test's own thread. MakeWindow gives each window ReceiverProc, which copies an
 * incoming message into g_received. Sender and receiver share the thread, so the copy is complete
 * when the send returns.
 */
#include "win/WindowFunc.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo {
namespace {

struct Received {
  uint32_t number = 0;
  std::string bytes;
  HWND from = nullptr;
};
Received g_received;

LRESULT CALLBACK ReceiverProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA) {
    auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lp);
    g_received.number = static_cast<uint32_t>(cds->dwData);
    // The sender's data is valid only while the message is being handled, so the bytes are copied,
    // by length and not up to a zero.
    g_received.bytes.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    g_received.from = reinterpret_cast<HWND>(wp);
    // An unusual reply, so the test can tell that the receiver's answer is what the sender gets
    // back.
    return 1234;
  }
  return DefWindowProcA(wnd, msg, wp, lp);
}

HWND MakeWindow(bool visible) {
  // The class is registered once per process; a second registration under the same name would
  // fail.
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ReceiverProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "OrvoTestWindow";
    RegisterClassA(&wc);
    registered = true;
  }
  return CreateWindowExA(0, "OrvoTestWindow", "t", WS_OVERLAPPED | (visible ? WS_VISIBLE : 0), 0, 0, 50, 50,
                         nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

TEST(WindowFunc, OwnerIsTheFirstVisibleTopLevelWindowOfTheThread) {
  EXPECT_EQ(GetOwnerWndForMessageBox(), nullptr);
  HWND hidden = MakeWindow(false);
  ASSERT_NE(hidden, nullptr);
  // A hidden window does not qualify, so the answer is still null.
  EXPECT_EQ(GetOwnerWndForMessageBox(), nullptr);
  HWND shown = MakeWindow(true);
  EXPECT_EQ(GetOwnerWndForMessageBox(), shown);
  DestroyWindow(shown);
  DestroyWindow(hidden);
}

TEST(WindowFunc, CopyDataCarriesNumberAndBytes) {
  HWND dest = MakeWindow(false), src = MakeWindow(false);
  ASSERT_NE(dest, nullptr);
  // Twelve bytes with the inner and the final zero. Stopping at the first zero would deliver only
  // five.
  const char data[] = "hello\0world";
  EXPECT_EQ(SendCopyDataMessage(dest, src, 0x123, data, sizeof data), 1234);
  EXPECT_EQ(g_received.number, 0x123u);
  EXPECT_EQ(g_received.bytes, std::string(data, sizeof data));
  EXPECT_EQ(g_received.from, src);
  DestroyWindow(dest);
  DestroyWindow(src);
}

}  // namespace
}  // namespace orvo
