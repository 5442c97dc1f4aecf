/*
 * Wraps the system STATIC control as a label that can fit its bounds to its caption and pass its
 * accelerator on to another control. Changes of caption, font, wrapping or accelerator display end
 * in AdjustBounds, which measures the text again. DialogChar moves the focus to the linked
 * control, and Notification drops that link when the control goes away.
 */
#include "wizard/NewStaticText.h"

#include "win/UiHelpers.h"

namespace orvo {

const TClassInfo& TNewStaticText::StaticClass() {
  static const TClassInfo info("TNewStaticText", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TNewStaticText>("AutoSize", &TNewStaticText::AutoSize, &TNewStaticText::SetAutoSize);
    c.Prop<TNewStaticText>("WordWrap", &TNewStaticText::WordWrap, &TNewStaticText::SetWordWrap);
    c.Prop<TNewStaticText>("ShowAccelChar", &TNewStaticText::ShowAccelChar, &TNewStaticText::SetShowAccelChar);
    c.Prop<TNewStaticText>("FocusControl", &TNewStaticText::FocusControl, &TNewStaticText::SetFocusControl);
    c.Create = [](TComponent* owner) -> TObject* { return new TNewStaticText(owner); };
  });
  return info;
}

TNewStaticText::TNewStaticText(TComponent* owner) : TControl(owner) {
  SetParentColor(true);
  SetBounds(0, 0, 65, 17);
}

void TNewStaticText::CreateParams(TCreateParams& p) {
  TControl::CreateParams(p);
  p.ClassName = L"STATIC";
  p.SystemClass = true;
  // SS_NOTIFY makes the control report the clicks that CommandNotify handles. Wrapping and prefix
  // handling are window styles too, which is why their setters recreate the window.
  p.Style |= SS_NOTIFY | (wordWrap_ ? SS_LEFT : SS_LEFTNOWORDWRAP) | (showAccel_ ? 0 : SS_NOPREFIX);
}

SIZE TNewStaticText::MeasureCaption() const {
  std::wstring text = Caption();
  // An empty caption, or a lone accelerator marker, still takes a line's height.
  if (text.empty() || (showAccel_ && text == L"&")) text = L" ";
  TWindowDC dc;
  TSelectObject sel(dc.Get(), Font().Handle());
  // Wrapped text is laid out one pixel narrower, to match the pixel added to the result: at width
  // 65 the lines break at 64.
  RECT r{0, 0, wordWrap_ ? Width() - 1 : Width(), 0};
  // The flags follow the styles chosen in CreateParams, so the measured text breaks and treats "&"
  // as the window does. DT_CALCRECT only computes the rectangle and draws nothing.
  UINT flags = DT_CALCRECT | DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0) | (showAccel_ ? 0 : DT_NOPREFIX);
  DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &r, flags);
  return SIZE{r.right + 1, r.bottom + 1};
}

void TNewStaticText::AdjustBounds() {
  if (!autoSize_) return;
  SIZE s = MeasureCaption();
  // A wrapping text keeps its width: taking the measured one would let an
  // empty caption shrink it to a space, and every later caption would wrap
  // one word per line.
  SetBounds(Left(), Top(), wordWrap_ ? Width() : s.cx, s.cy);
}

void TNewStaticText::SetCaption(const std::wstring& s) {
  TControl::SetCaption(s);
  AdjustBounds();
}

void TNewStaticText::SetAutoSize(bool a) {
  autoSize_ = a;
  AdjustBounds();
}

void TNewStaticText::SetWordWrap(bool w) {
  if (w == wordWrap_) return;
  wordWrap_ = w;
  RecreateWnd();
  AdjustBounds();
}

void TNewStaticText::SetShowAccelChar(bool s) {
  if (s == showAccel_) return;
  showAccel_ = s;
  RecreateWnd();
  AdjustBounds();
}

void TNewStaticText::FontChanged() {
  TControl::FontChanged();
  AdjustBounds();
}

void TNewStaticText::SetFocusControl(TControl* c) {
  // The old control must stop notifying this label before the pointer to it is replaced.
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = c;
  if (c) c->FreeNotification(this);
}

void TNewStaticText::Notification(TComponent* going) {
  // Without this DialogChar would call into a destroyed control.
  if (going == focusControl_) focusControl_ = nullptr;
}

// Returns true only when the focus was moved. A control that can't take the focus leaves the
// character unhandled.
bool TNewStaticText::DialogChar(wchar_t ch, bool alt) {
  if (!showAccel_ || !focusControl_ || !IsAccelOf(ch, Caption())) return false;
  if (!focusControl_->CanFocus()) return false;
  focusControl_->SetFocus();
  return true;
}

void TNewStaticText::CommandNotify(WORD code) {
  if (code == STN_CLICKED) Click();
  else if (code == STN_DBLCLK && OnDblClick) OnDblClick(this);
}

}  // namespace orvo
