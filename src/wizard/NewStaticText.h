// A Unicode static text that sizes itself to its caption.
#pragma once
#include "win/Control.h"

namespace orvo {

class TNewStaticText : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TNewStaticText(TComponent* owner);
  void SetCaption(const std::wstring& s) override;
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool a);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool w);
  bool ShowAccelChar() const { return showAccel_; }
  void SetShowAccelChar(bool s);
  TControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TControl* c);
  // The size the caption needs at the current width (what auto-size takes).
  SIZE MeasureCaption() const;
  void AdjustBounds();
  bool DialogChar(wchar_t ch, bool alt) override;

protected:
  void CreateParams(TCreateParams& p) override;
  void FontChanged() override;
  void Notification(TComponent* going) override;
  void CommandNotify(WORD code) override;

private:
  bool autoSize_ = true, wordWrap_ = false, showAccel_ = true;
  TControl* focusControl_ = nullptr;
};

}  // namespace orvo
