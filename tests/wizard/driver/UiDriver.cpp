/*
 * Starts a program and drives its windows from outside, through window messages and handles.
 * Top-level windows are found by polling on process id, class and title; controls are then looked
 * up among their descendants, mostly by the name stored with each window. Reads are sent and wait
 * for the answer, while clicks and single keys are posted and followed by Settle, so that the
 * caller can check the effect right after. TProcess owns the process it starts and ends it if it
 * is still running.
 */
#include "UiDriver.h"

#include <stdexcept>

namespace orvo::uitest {
namespace {

// Carries the search terms into FindTop and the match back out. An empty class or title matches
// any window, and a null except leaves none out.
struct TFind {
  DWORD pid;
  HWND except;
  std::wstring cls, title;
  HWND found = nullptr;
};

// FALSE ends the enumeration at the first match. The process id is compared before the text, as
// GetText sends a message and would otherwise wait on windows of unrelated programs.
BOOL CALLBACK FindTop(HWND w, LPARAM lp) {
  auto* f = reinterpret_cast<TFind*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != f->pid || w == f->except || !IsWindowVisible(w)) return TRUE;
  if (!f->cls.empty() && ClassOf(w) != f->cls) return TRUE;
  if (!f->title.empty() && GetText(w) != f->title) return TRUE;
  f->found = w;
  return FALSE;
}

struct TChildren {
  std::vector<HWND> list;
};

BOOL CALLBACK CollectChild(HWND w, LPARAM lp) {
  reinterpret_cast<TChildren*>(lp)->list.push_back(w);
  return TRUE;
}

std::vector<HWND> Descendants(HWND root) {
  TChildren c;
  EnumChildWindows(root, &CollectChild, reinterpret_cast<LPARAM>(&c));
  return c.list;
}

}  // namespace

// Turns a Unix path into the form Wine uses, where Z: is the root: /tmp/a becomes Z:\tmp\a. Other
// paths pass unchanged. Each byte becomes one character, so the path has to be ASCII.
std::wstring WinPath(const std::string& path) {
  std::wstring w(path.begin(), path.end());
  if (!w.empty() && w[0] == L'/') {
    for (wchar_t& c : w)
      if (c == L'/') c = L'\\';
    w = L"Z:" + w;
  }
  return w;
}

TProcess::TProcess(const std::wstring& commandLine) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // CreateProcessW may write into the command line, so it gets a copy.
  std::wstring cl = commandLine;
  if (!CreateProcessW(nullptr, cl.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_))
    throw std::runtime_error("CreateProcess failed: " + std::to_string(GetLastError()));
}

// A test that stops early leaves its dialog open; ending the process here keeps it from staying on
// screen during the next test.
TProcess::~TProcess() {
  if (pi_.hProcess) {
    if (Running()) TerminateProcess(pi_.hProcess, 99);
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
  }
}

bool TProcess::Running() const { return WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }

long TProcess::Wait(DWORD ms) {
  if (WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(pi_.hProcess, &code);
  return static_cast<long>(code);
}

// Looks at least once, even with ms at 0. The unsigned difference stays right when the tick count
// wraps: from 0xFFFFFFF0 to 0x10 it is 32 ms.
HWND WaitForWindow(DWORD pid, const std::wstring& cls, const std::wstring& title, DWORD ms) {
  DWORD start = GetTickCount();
  do {
    TFind f{pid, nullptr, cls, title};
    EnumWindows(&FindTop, reinterpret_cast<LPARAM>(&f));
    if (f.found) return f.found;
    Sleep(20);
  } while (GetTickCount() - start < ms);
  return nullptr;
}

HWND WaitForOtherWindow(DWORD pid, HWND except, DWORD ms) {
  DWORD start = GetTickCount();
  do {
    TFind f{pid, except, L"", L""};
    EnumWindows(&FindTop, reinterpret_cast<LPARAM>(&f));
    if (f.found) return f.found;
    Sleep(20);
  } while (GetTickCount() - start < ms);
  return nullptr;
}

// The property holds a global atom, not a pointer, which is why the name can be read from another
// process. A window without the property gives an empty name. Global atom names have at most 255
// characters, so the buffer is large enough.
std::wstring ControlName(HWND wnd) {
  auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(wnd, L"OrvoName")));
  if (!atom) return std::wstring();
  wchar_t buf[256];
  UINT n = GlobalGetAtomNameW(atom, buf, 256);
  return std::wstring(buf, n);
}

HWND FindByName(HWND root, const std::wstring& name) {
  for (HWND w : Descendants(root))
    if (ControlName(w) == name) return w;
  return nullptr;
}

HWND FindByText(HWND root, const std::wstring& cls, const std::wstring& text) {
  for (HWND w : Descendants(root))
    if ((cls.empty() || _wcsicmp(ClassOf(w).c_str(), cls.c_str()) == 0) && GetText(w) == text) return w;
  return nullptr;
}

std::vector<HWND> FindAllOfClass(HWND root, const std::wstring& cls) {
  std::vector<HWND> out;
  for (HWND w : Descendants(root))
    if (_wcsicmp(ClassOf(w).c_str(), cls.c_str()) == 0) out.push_back(w);
  return out;
}

std::wstring GetText(HWND wnd) {
  // WM_GETTEXT is marshalled between processes; GetWindowText is not for foreign windows.
  LRESULT len = SendMessageW(wnd, WM_GETTEXTLENGTH, 0, 0);
  std::wstring s(static_cast<size_t>(len) + 1, L'\0');
  LRESULT got = SendMessageW(wnd, WM_GETTEXT, static_cast<WPARAM>(len + 1), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(got));
  return s;
}

void SetText(HWND wnd, const std::wstring& text) {
  SendMessageW(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring ClassOf(HWND wnd) {
  wchar_t buf[128];
  int n = GetClassNameW(wnd, buf, 128);
  return std::wstring(buf, static_cast<size_t>(n > 0 ? n : 0));
}

bool IsEnabled(HWND wnd) { return IsWindowEnabled(wnd) != 0; }
bool IsVisible(HWND wnd) { return IsWindowVisible(wnd) != 0; }
int ButtonCheck(HWND wnd) { return static_cast<int>(SendMessageW(wnd, BM_GETCHECK, 0, 0)); }

// GetFocus covers just the caller's own input queue; GetGUIThreadInfo reads the focus of the
// thread that owns the given window.
HWND FocusOf(HWND any) {
  GUITHREADINFO gi{};
  gi.cbSize = sizeof gi;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(any, nullptr), &gi)) return nullptr;
  return gi.hwndFocus;
}

bool WaitForFocus(HWND dlg, HWND want, DWORD ms) {
  DWORD start = GetTickCount();
  do {
    if (FocusOf(dlg) == want) return true;
    if (GetForegroundWindow() != dlg) SetForegroundWindow(dlg);
    Sleep(30);
  } while (GetTickCount() - start < ms);
  // One more look, for a focus that arrived during the last sleep.
  return FocusOf(dlg) == want;
}

void Settle(HWND wnd) {
  // A sent message returns once the program got back to its queue; two rounds
  // let posted input and what it posted in turn be handled.
  for (int i = 0; i < 3; ++i) {
    DWORD_PTR r;
    SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &r);
    Sleep(30);
  }
}

// Posted, because a sent BM_CLICK would not return while the button's handler shows a modal box,
// and the test could not go on to answer that box.
void Click(HWND button) {
  PostMessageW(button, BM_CLICK, 0, 0);
  Settle(button);
}

void MouseDown(HWND wnd, int x, int y) {
  PostMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  Settle(wnd);
}
void MouseUp(HWND wnd, int x, int y) {
  PostMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  Settle(wnd);
}
void MouseMove(HWND wnd, int x, int y) {
  PostMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
  Settle(wnd);
}
void DoubleClick(HWND wnd, int x, int y) {
  PostMessageW(wnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  Settle(wnd);
}
void MouseClick(HWND wnd, int x, int y) {
  MouseDown(wnd, x, y);
  MouseUp(wnd, x, y);
}

void Key(HWND wnd, WORD vk) {
  // The scan code goes into bits 16 to 23 and the repeat count 1 into the low word; a release also
  // sets bits 30 and 31. Return, with scan code 0x1C, gives 0x001C0001 down and 0xC01C0001 up.
  UINT scan = MapVirtualKeyW(vk, 0);
  PostMessageW(wnd, WM_KEYDOWN, vk, 1 | (scan << 16));
  wchar_t ch = vk == VK_RETURN ? L'\r' : vk == VK_ESCAPE ? 0x1B : vk == VK_TAB ? L'\t' : vk == VK_SPACE ? L' ' : 0;
  if (ch) PostMessageW(wnd, WM_CHAR, ch, 1 | (scan << 16));
  PostMessageW(wnd, WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000);
  Settle(wnd);
}

void KeyToFocus(HWND any, WORD vk) {
  HWND f = FocusOf(any);
  Key(f ? f : any, vk);
}

void Type(HWND wnd, const std::wstring& text) {
  // Sent, not posted: a posted key down would also be translated into a
  // character by the program's message loop, typing each character twice.
  auto send = [wnd](UINT msg, WPARAM wp, LPARAM lp) {
    DWORD_PTR r;
    SendMessageTimeoutW(wnd, msg, wp, lp, SMTO_NORMAL, 5000, &r);
  };
  for (wchar_t ch : text) {
    // The low byte is the key, the high byte the shift state, which is dropped: "a" and "A" send
    // the same key and differ in WM_CHAR. A character with no key on the layout goes out with key
    // 0.
    const SHORT scanned = VkKeyScanW(ch);
    const WORD vk = scanned == -1 ? 0 : LOBYTE(scanned);
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(vk, 0)) << 16;
    send(WM_KEYDOWN, vk, 1 | scan);
    send(WM_CHAR, ch, 1 | scan);
    send(WM_KEYUP, vk, 1 | scan | static_cast<LPARAM>(0xC0000000u));
  }
  Settle(wnd);
}

void AltKey(HWND wnd, wchar_t ch) {
  PostMessageW(wnd, WM_SYSCHAR, ch, 0x20000001);  // context bit: Alt is down
  Settle(wnd);
}

int ListCount(HWND list) {
  bool combo = _wcsicmp(ClassOf(list).c_str(), L"COMBOBOX") == 0;
  return static_cast<int>(SendMessageW(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
}

// Gives -1 for no selection in both kinds of list, as CB_ERR and LB_ERR are equal.
int ListSelection(HWND list) {
  bool combo = _wcsicmp(ClassOf(list).c_str(), L"COMBOBOX") == 0;
  return static_cast<int>(SendMessageW(list, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
}

std::wstring ListItemText(HWND list, int i) {
  bool combo = _wcsicmp(ClassOf(list).c_str(), L"COMBOBOX") == 0;
  LRESULT len = SendMessageW(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (len < 0) return std::wstring();
  std::wstring s(static_cast<size_t>(len) + 1, L'\0');
  LRESULT got = SendMessageW(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return s;
}

LRESULT ListItemData(HWND list, int i) { return SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0); }

// Adds up the rows from the first visible one, since heights can differ, then half of row i. With
// rows of 20 and the list at the top, row 2 gives 40 + 10 = 50. It does not scroll, so row i must
// be in view.
int ListRowCenterY(HWND list, int i) {
  int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  int y = 0;
  for (int r = top; r < i; ++r) y += static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, static_cast<WPARAM>(r), 0));
  return y + static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0)) / 2;
}

std::vector<std::wstring> ComboItems(HWND combo) {
  std::vector<std::wstring> out;
  for (int i = 0; i < ListCount(combo); ++i) out.push_back(ListItemText(combo, i));
  return out;
}

}  // namespace orvo::uitest
