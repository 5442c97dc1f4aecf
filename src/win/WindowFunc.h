// Small window helpers shared by setup and the uninstaller.
#pragma once
#include <windows.h>

#include <cstdint>

namespace orvo {

// The first visible top-level window of the current thread, or null: the
// owner for a dialog that must stay in front of the program's windows.
HWND GetOwnerWndForMessageBox();

// Sends WM_COPYDATA carrying (number, size, bytes) from `source` to `dest`, a
// window of another process; returns the receiver's answer. The bytes are
// copied to a writable buffer first, as Windows 95/98/Me require.
LRESULT SendCopyDataMessage(HWND dest, HWND source, uint32_t number, const void* data, uint32_t size);

}  // namespace orvo
