// The hint of the check list: shows a row's full caption over the row when
// it does not fit, in the list's font, and stays while the mouse stays on it.
#pragma once
#include <windows.h>

#include <string>

namespace orvo {

class TCheckListHint {
public:
  TCheckListHint() = default;
  ~TCheckListHint();
  TCheckListHint(const TCheckListHint&) = delete;
  TCheckListHint& operator=(const TCheckListHint&) = delete;

  // Shows `text` with its top-left text pixel at screen point (x, y).
  void Show(HWND owner, HFONT font, const std::wstring& text, int x, int y);
  void Hide();
  bool Showing() const { return wnd_ && IsWindowVisible(wnd_); }
  HWND Handle() const { return wnd_; }
  const std::wstring& Text() const { return text_; }

private:
  static LRESULT CALLBACK WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
  HWND wnd_ = nullptr;
  HFONT font_ = nullptr;
  std::wstring text_;
};

}  // namespace orvo
