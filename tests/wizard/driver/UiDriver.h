// A small UI test driver: starts a program, finds its windows and controls by
// class, component name (the "OrvoName" window property) or text across
// processes, reads their text and state, and clicks and types as a user would
// (messages posted into the program's queue, so its dialog manager sees them).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace orvo::uitest {

class TProcess {
public:
  // `commandLine` starts with the program; Unix paths are taken as Z: paths.
  explicit TProcess(const std::wstring& commandLine);
  ~TProcess();
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;
  DWORD Id() const { return pi_.dwProcessId; }
  // Waits for the exit; returns the exit code, or -1 on time-out.
  long Wait(DWORD ms);
  bool Running() const;

private:
  PROCESS_INFORMATION pi_{};
};

// A Unix path as Wine's Z: path ("/tmp/x" -> "Z:\tmp\x"); others unchanged.
std::wstring WinPath(const std::string& path);

// The first visible top-level window of a process whose class and/or title
// match (empty: any), polled until the time-out; null when none came.
HWND WaitForWindow(DWORD pid, const std::wstring& cls, const std::wstring& title, DWORD ms = 10000);
// Any top-level window of the process other than `except` (a message box, say).
HWND WaitForOtherWindow(DWORD pid, HWND except, DWORD ms = 10000);

// Descendants of `root` by component name, by class + text, or all of a class.
HWND FindByName(HWND root, const std::wstring& name);
HWND FindByText(HWND root, const std::wstring& cls, const std::wstring& text);
std::vector<HWND> FindAllOfClass(HWND root, const std::wstring& cls);
std::wstring ControlName(HWND wnd);

std::wstring GetText(HWND wnd);
void SetText(HWND wnd, const std::wstring& text);
std::wstring ClassOf(HWND wnd);
bool IsEnabled(HWND wnd);
bool IsVisible(HWND wnd);
int ButtonCheck(HWND wnd);
HWND FocusOf(HWND anyWindowOfThread);
// Makes `dlg` the active window (a test's other windows may have taken it) and
// waits until `want` has the focus; false when it never came.
bool WaitForFocus(HWND dlg, HWND want, DWORD ms = 3000);

// Input, delivered through the program's message queue.
void Click(HWND button);                    // BM_CLICK
void MouseClick(HWND wnd, int x, int y);    // press and release at client x, y
void MouseDown(HWND wnd, int x, int y);
void MouseUp(HWND wnd, int x, int y);
void MouseMove(HWND wnd, int x, int y);
void DoubleClick(HWND wnd, int x, int y);   // the second press of a double-click, and its release
void Key(HWND wnd, WORD vk);                // key down and up to a window
void KeyToFocus(HWND anyWindowOfThread, WORD vk);
// Types `text` into a window key by key: each character's key down, the
// character and the key up (the key of the character on this keyboard),
// handed to the window in that order.
void Type(HWND wnd, const std::wstring& text);
void AltKey(HWND wnd, wchar_t ch);          // an accelerator (Alt + character)
// Lets the program handle what was posted (waits until its queue is idle).
void Settle(HWND wnd);

// List boxes and combo boxes.
int ListCount(HWND list);
int ListSelection(HWND list);
std::wstring ListItemText(HWND list, int i);
LRESULT ListItemData(HWND list, int i);
// The client y of row i's centre, from the rows' heights.
int ListRowCenterY(HWND list, int i);
std::vector<std::wstring> ComboItems(HWND combo);

}  // namespace orvo::uitest
