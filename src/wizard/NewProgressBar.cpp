/*
 * Wraps the system progress control and scales Position within Min..Max to the window's fixed
 * range. The values live in the object, so they can be set before a window exists; AfterCreateWnd
 * then sends the position.
 */
#include "wizard/NewProgressBar.h"

#include <commctrl.h>

namespace orvo {

const TClassInfo& TNewProgressBar::StaticClass() {
  static const TClassInfo info("TNewProgressBar", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TNewProgressBar>("Min", &TNewProgressBar::Min, &TNewProgressBar::SetMin);
    c.Prop<TNewProgressBar>("Max", &TNewProgressBar::Max, &TNewProgressBar::SetMax);
    c.Prop<TNewProgressBar>("Position", &TNewProgressBar::Position, &TNewProgressBar::SetPosition);
    c.Create = [](TComponent* owner) -> TObject* { return new TNewProgressBar(owner); };
  });
  return info;
}

TNewProgressBar::TNewProgressBar(TComponent* owner) : TControl(owner) {
  SetBounds(0, 0, 150, GetSystemMetrics(SM_CYVSCROLL));
}

void TNewProgressBar::CreateParams(TCreateParams& p) {
  TControl::CreateParams(p);
  p.ClassName = PROGRESS_CLASSW;
  p.SystemClass = true;
  p.Style |= PBS_SMOOTH;
}

void TNewProgressBar::AfterCreateWnd() {
  // PBM_SETRANGE packs both limits into 16-bit words, so 65535 is the largest it can carry.
  SendMessageW(HandleIfAllocated(), PBM_SETRANGE, 0, MAKELPARAM(0, 65535));
  SendMessageW(HandleIfAllocated(), PBM_SETPOS, static_cast<WPARAM>(WindowPosition()), 0);
}

// An empty or reversed range gives 0 and avoids a division by zero. MulDiv multiplies in 64 bits
// and rounds: 50 of 0..100 gives 32768.
int TNewProgressBar::WindowPosition() const {
  if (max_ <= min_) return 0;
  return MulDiv(position_ - min_, 65535, max_ - min_);
}

void TNewProgressBar::SetPosition(int v) {
  if (v < min_) v = min_;
  if (v > max_) v = max_;
  position_ = v;
  if (HWND w = HandleIfAllocated()) SendMessageW(w, PBM_SETPOS, static_cast<WPARAM>(WindowPosition()), 0);
}

// Setting the position again clamps it and updates the window: position 50 with a new Min of 60
// becomes 60.
void TNewProgressBar::SetMin(int v) {
  min_ = v;
  SetPosition(position_);
}

void TNewProgressBar::SetMax(int v) {
  max_ = v;
  SetPosition(position_);
}

}  // namespace orvo
