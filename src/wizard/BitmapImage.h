// A bitmap control that can size itself to its bitmap, centre, stretch (with a
// cached stretched copy), fill a back colour and paint one colour as another.
// Without a back colour it is transparent where the bitmap does not cover it.
#pragma once
#include "win/Control.h"

namespace orvo {

class TBitmapImage : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TBitmapImage(TComponent* owner);
  ~TBitmapImage() override;

  HBITMAP Bitmap() const { return bitmap_.Get(); }
  void SetBitmap(HBITMAP b);  // takes ownership
  // Loads a bitmap resource of this program; false when there is none.
  bool LoadFromResource(const wchar_t* name);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool a);
  TColor BackColor() const { return backColor_; }
  void SetBackColor(TColor c);
  bool Center() const { return center_; }
  void SetCenter(bool c);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool s);
  TColor ReplaceColor() const { return replaceColor_; }
  void SetReplaceColor(TColor c);
  TColor ReplaceWithColor() const { return replaceWithColor_; }
  void SetReplaceWithColor(TColor c);

protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  bool HasPaint() const override { return true; }
  void Paint(HDC dc) override;
  void Resized() override;
  void AfterCreateWnd() override;

private:
  void Changed();
  // Where the bitmap is drawn in the client area (empty without a bitmap).
  RECT BitmapRect() const;
  // Opaque with a back colour, or when the bitmap covers the whole control.
  bool Opaque() const;
  void UpdateShape();
  HBITMAP StretchedCopy(int w, int h);

  THBitmap bitmap_;
  THBitmap stretched_;
  int stretchedW_ = -1, stretchedH_ = -1;
  bool autoSize_ = false, center_ = false, stretch_ = false;
  TColor backColor_ = clBtnFace, replaceColor_ = clNone, replaceWithColor_ = clNone;
};

}  // namespace orvo
