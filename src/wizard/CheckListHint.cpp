/*
 * Shows a text in a small topmost popup laid over a row. Show creates the window on first use and
 * reuses it later; it stores font and text, measures the text, then sizes and places the window.
 * WndProc paints from those stored members, and Hide keeps the window for the next Show until the
 * destructor destroys it.
 */
#include "wizard/CheckListHint.h"

#include "win/GdiObjects.h"

namespace orvo {
namespace {

constexpr int kBorder = 1;   // the window-frame border
constexpr int kPadding = 2;  // between border and text

#ifndef CS_DROPSHADOW
#define CS_DROPSHADOW 0x00020000
#endif

// The class is registered once, on the first call. It starts with DefWindowProcW; Show puts in the
// real procedure per window.
const wchar_t* HintClass() {
  static const wchar_t* name = [] {
    OSVERSIONINFOW vi{};
    vi.dwOSVersionInfoSize = sizeof vi;
    GetVersionExW(&vi);
    // True from version 5.1 on, so 5.0 gets no drop shadow.
    bool xp = vi.dwPlatformId == VER_PLATFORM_WIN32_NT && (vi.dwMajorVersion > 5 || (vi.dwMajorVersion == 5 && vi.dwMinorVersion >= 1));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_SAVEBITS | (xp ? CS_DROPSHADOW : 0);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = L"OrvoCheckListHint";
    RegisterClassExW(&wc);
    return L"OrvoCheckListHint";
  }();
  return name;
}

}  // namespace

TCheckListHint::~TCheckListHint() {
  if (wnd_) DestroyWindow(wnd_);
}

LRESULT CALLBACK TCheckListHint::WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<TCheckListHint*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
  switch (msg) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // mouse messages go to the list below
    case WM_PAINT:
      if (self) {
        TPaintDC dc(wnd);
        RECT r;
        GetClientRect(wnd, &r);
        FillRect(dc.Get(), &r, GetSysColorBrush(COLOR_INFOBK));
        TSelectObject sel(dc.Get(), self->font_);
        SetBkMode(dc.Get(), TRANSPARENT);
        SetTextColor(dc.Get(), GetSysColor(COLOR_INFOTEXT));
        // Only the padding counts here, because the border lies outside the client area.
        RECT t{kPadding, kPadding, r.right, r.bottom};
        DrawTextW(dc.Get(), self->text_.c_str(), static_cast<int>(self->text_.size()), &t, DT_NOPREFIX | DT_SINGLELINE);
        return 0;
      }
      break;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

void TCheckListHint::Show(HWND owner, HFONT font, const std::wstring& text, int x, int y) {
  if (!wnd_) {
    wnd_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, HintClass(), L"", WS_POPUP | WS_BORDER, 0, 0, 0, 0, owner,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!wnd_) return;
    // The object pointer is stored before the procedure is switched, so WndProc finds it from its
    // first message on.
    SetWindowLongPtrW(wnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TCheckListHint::WndProc));
  }
  // Only the handle is kept and painting selects it again, so the caller's font must live as long
  // as the hint shows.
  font_ = font;
  text_ = text;
  TWindowDC dc;
  TSelectObject sel(dc.Get(), font);
  RECT r{0, 0, 0, 0};
  DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  // A text of 100 x 13 pixels gives a window of 106 x 19; for (200, 50) it goes to (197, 47),
  // which puts the text exactly at the point asked for.
  int w = r.right + 2 * (kBorder + kPadding), h = r.bottom + 2 * (kBorder + kPadding);
  int left = x - kBorder - kPadding, top = y - kBorder - kPadding;
  SetWindowPos(wnd_, HWND_TOPMOST, left, top, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // A new text of the same size at the same place would otherwise not be repainted.
  InvalidateRect(wnd_, nullptr, TRUE);
}

void TCheckListHint::Hide() {
  if (wnd_) ShowWindow(wnd_, SW_HIDE);
  text_.clear();
}

}  // namespace orvo
