// orvo_uninstclick TITLE CONTROL [CHECK]
// Waits (up to 20 s) for a visible top-level window of any process captioned
// TITLE, prints the text of its static controls, optionally ticks the check
// box named CHECK, then clicks the control named CONTROL (a component name,
// or for a message box the button's text). Exit code 0 when it clicked, 1 when
// the window or control never came.
#include <windows.h>

#include <cstdio>
#include <string>

#include "UiDriver.h"

using namespace orvo::uitest;

namespace {

struct TFind {
  std::wstring title, control;
  HWND window = nullptr, target = nullptr;
};

HWND FindControl(HWND top, const std::wstring& control) {
  HWND c = FindByName(top, control);
  return c ? c : FindByText(top, L"Button", control);
}

// The first visible window captioned `title` that holds the control: the
// uninstaller's forms and boxes share one caption.
BOOL CALLBACK FindTop(HWND wnd, LPARAM lp) {
  auto* f = reinterpret_cast<TFind*>(lp);
  if (!IsWindowVisible(wnd) || GetText(wnd) != f->title) return TRUE;
  if (HWND c = FindControl(wnd, f->control)) {
    f->window = wnd;
    f->target = c;
    return FALSE;
  }
  return TRUE;
}

std::wstring Widen(const char* s) {
  std::wstring w;
  for (; *s; ++s) w += static_cast<wchar_t>(static_cast<unsigned char>(*s));
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  TFind f{Widen(argv[1]), Widen(argv[2])};
  for (int i = 0; i < 200 && !f.target; ++i) {
    EnumWindows(FindTop, reinterpret_cast<LPARAM>(&f));
    if (!f.target) Sleep(100);
  }
  if (!f.target) {
    std::printf("no window \"%s\" with \"%s\"\n", argv[1], argv[2]);
    return 1;
  }
  if (argc > 3) {
    HWND box = FindByName(f.window, Widen(argv[3]));
    if (!box) return 1;
    Click(box);
    Settle(f.window);
    std::printf("checked: %d\n", ButtonCheck(box));
  }
  Click(f.target);
  std::printf("clicked %s\n", argv[2]);
  return 0;
}
