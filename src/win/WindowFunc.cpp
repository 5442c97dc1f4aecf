/*
 * Finds the calling thread's first visible window to own a message box, and sends bytes to another
 * window by WM_COPYDATA.
 */
#include "win/WindowFunc.h"

#include <cstring>
#include <vector>

namespace orvo {
namespace {

BOOL CALLBACK FindVisible(HWND wnd, LPARAM param) {
  if (::IsWindowVisible(wnd)) {
    *reinterpret_cast<HWND*>(param) = wnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND GetOwnerWndForMessageBox() {
  HWND found = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), &FindVisible, reinterpret_cast<LPARAM>(&found));
  return found;
}

LRESULT SendCopyDataMessage(HWND dest, HWND source, uint32_t number, const void* data, uint32_t size) {
  std::vector<char> copy(size ? size : 1);
  if (size) std::memcpy(copy.data(), data, size);
  COPYDATASTRUCT cds{};
  cds.dwData = number;
  cds.cbData = size;
  cds.lpData = size ? copy.data() : nullptr;
  // SendMessageA returns only after the receiver has handled the message, so the local copy lives
  // long enough.
  return ::SendMessageA(dest, WM_COPYDATA, reinterpret_cast<WPARAM>(source), reinterpret_cast<LPARAM>(&cds));
}

}  // namespace orvo
