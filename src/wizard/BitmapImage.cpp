/*
 * Shows a bitmap as a control: at its own size, centred or stretched, with an optional back colour
 * and one colour swapped for another. Each setter ends in Changed, which drops the cached
 * stretched copy, refits the bounds under AutoSize, recuts the window's shape and asks for a
 * repaint. BitmapRect gives UpdateShape the area the bitmap covers, while Paint works out the same
 * placement for itself, so the two must be changed together.
 */
#include "wizard/BitmapImage.h"

#include <algorithm>
#include <vector>

namespace orvo {

// Built on first use. The properties are registered with the ordinary setters, so a change made by
// name runs Changed as well.
const TClassInfo& TBitmapImage::StaticClass() {
  static const TClassInfo info("TBitmapImage", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TBitmapImage>("AutoSize", &TBitmapImage::AutoSize, &TBitmapImage::SetAutoSize);
    c.Prop<TBitmapImage>("BackColor", &TBitmapImage::BackColor, &TBitmapImage::SetBackColor);
    c.Prop<TBitmapImage>("Center", &TBitmapImage::Center, &TBitmapImage::SetCenter);
    c.Prop<TBitmapImage>("Stretch", &TBitmapImage::Stretch, &TBitmapImage::SetStretch);
    c.Prop<TBitmapImage>("ReplaceColor", &TBitmapImage::ReplaceColor, &TBitmapImage::SetReplaceColor);
    c.Prop<TBitmapImage>("ReplaceWithColor", &TBitmapImage::ReplaceWithColor, &TBitmapImage::SetReplaceWithColor);
    c.SetType("BackColor", "TColor");
    c.SetType("ReplaceColor", "TColor");
    c.SetType("ReplaceWithColor", "TColor");
    c.Create = [](TComponent* owner) -> TObject* { return new TBitmapImage(owner); };
  });
  return info;
}

TBitmapImage::TBitmapImage(TComponent* owner) : TControl(owner) {
  SetParentColor(true);
  SetBounds(0, 0, 105, 105);
}

TBitmapImage::~TBitmapImage() = default;

// A new handle replaces the held one; the same handle is not reset, yet Changed still runs, so the
// stretched copy and the bounds are taken afresh.
void TBitmapImage::SetBitmap(HBITMAP b) {
  if (b != bitmap_.Get()) bitmap_.Reset(b);
  Changed();
}

bool TBitmapImage::LoadFromResource(const wchar_t* name) {
  // Zero width and height ask for the resource's own size. A failed load returns before SetBitmap
  // and leaves the current bitmap in place.
  HBITMAP b = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!b) return false;
  SetBitmap(b);
  return true;
}

void TBitmapImage::SetAutoSize(bool a) {
  autoSize_ = a;
  Changed();
}
void TBitmapImage::SetBackColor(TColor c) {
  backColor_ = c;
  Changed();
}
void TBitmapImage::SetCenter(bool c) {
  center_ = c;
  Changed();
}
void TBitmapImage::SetStretch(bool s) {
  stretch_ = s;
  Changed();
}
void TBitmapImage::SetReplaceColor(TColor c) {
  replaceColor_ = c;
  Changed();
}
void TBitmapImage::SetReplaceWithColor(TColor c) {
  replaceWithColor_ = c;
  Changed();
}

void TBitmapImage::Changed() {
  stretched_.Reset();
  // No client size is -1, so these values match no later request.
  stretchedW_ = stretchedH_ = -1;
  if (autoSize_ && bitmap_) {
    BITMAP bm{};
    GetObjectW(bitmap_.Get(), sizeof bm, &bm);
    SetBounds(Left(), Top(), bm.bmWidth, bm.bmHeight);
  }
  UpdateShape();
  Invalidate();
}

// Drops the stretched copy, which was made for the earlier size, but leaves the bounds alone even
// under AutoSize.
void TBitmapImage::Resized() {
  stretched_.Reset();
  stretchedW_ = stretchedH_ = -1;
  UpdateShape();
  Invalidate();
}

// UpdateShape does nothing while there is no window, so the shape due from earlier settings is
// applied here.
void TBitmapImage::AfterCreateWnd() {
  TControl::AfterCreateWnd();
  UpdateShape();
}

RECT TBitmapImage::BitmapRect() const {
  const int cw = ClientWidth(), ch = ClientHeight();
  if (!bitmap_) return RECT{0, 0, 0, 0};
  if (stretch_ && cw > 0 && ch > 0) return RECT{0, 0, cw, ch};
  BITMAP bm{};
  GetObjectW(bitmap_.Get(), sizeof bm, &bm);
  const int bw = static_cast<int>(bm.bmWidth), bh = static_cast<int>(bm.bmHeight);
  // A 55-pixel bitmap in a 105-pixel client starts at 25; one wider than the client gives a
  // negative half, taken as 0, and is cut on the right.
  const int x = center_ ? std::max(0, (cw - bw) / 2) : 0;
  const int y = center_ ? std::max(0, (ch - bh) / 2) : 0;
  return RECT{x, y, std::min(cw, x + bw), std::min(ch, y + bh)};
}

bool TBitmapImage::Opaque() const {
  if (backColor_ != clNone) return true;
  const RECT r = BitmapRect();
  return r.left <= 0 && r.top <= 0 && r.right >= ClientWidth() && r.bottom >= ClientHeight();
}

// Without a back colour the window is cut to the bitmap's rectangle, so what
// lies behind it (the parent's painting, other controls) shows around the
// bitmap and takes the clicks there.
void TBitmapImage::UpdateShape() {
  HWND w = HandleIfAllocated();
  if (!w) return;
  if (Opaque()) {
    SetWindowRgn(w, nullptr, TRUE);
    return;
  }
  const RECT r = BitmapRect();
  // The system owns the region once it is the window's.
  SetWindowRgn(w, CreateRectRgn(r.left, r.top, std::max(r.left, r.right), std::max(r.top, r.bottom)), TRUE);
}

LRESULT TBitmapImage::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) return 1;  // Paint fills what the bitmap leaves
  return TControl::WndProc(msg, wp, lp);
}

// Needs a bitmap and a positive size, which Paint checks. The result is either the cached copy or
// the bitmap itself and stays this object's, so the caller must not delete it.
HBITMAP TBitmapImage::StretchedCopy(int w, int h) {
  if (stretched_ && stretchedW_ == w && stretchedH_ == h) return stretched_.Get();
  BITMAP bm{};
  GetObjectW(bitmap_.Get(), sizeof bm, &bm);
  if (bm.bmWidth == w && bm.bmHeight == h) return bitmap_.Get();
  TWindowDC screen;
  THBitmap copy(CreateCompatibleBitmap(screen.Get(), w, h));
  {
    // The inner block ends both selections before the copy is kept: a bitmap can be selected into
    // only one DC at a time.
    TMemoryDC src(screen.Get()), dst(screen.Get());
    TSelectObject s1(src.Get(), bitmap_.Get()), s2(dst.Get(), copy.Get());
    SetStretchBltMode(dst.Get(), HALFTONE);
    StretchBlt(dst.Get(), 0, 0, w, h, src.Get(), 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  }
  stretched_ = std::move(copy);
  stretchedW_ = w;
  stretchedH_ = h;
  return stretched_.Get();
}

void TBitmapImage::Paint(HDC dc) {
  int cw = ClientWidth(), ch = ClientHeight();
  HBITMAP draw = bitmap_.Get();
  int bw = 0, bh = 0;
  if (draw) {
    if (stretch_ && cw > 0 && ch > 0) {
      draw = StretchedCopy(cw, ch);
      bw = cw;
      bh = ch;
    } else {
      BITMAP bm{};
      GetObjectW(draw, sizeof bm, &bm);
      bw = bm.bmWidth;
      bh = bm.bmHeight;
    }
  }
  int x = center_ ? std::max(0, (cw - bw) / 2) : 0;
  int y = center_ ? std::max(0, (ch - bh) / 2) : 0;
  // Without a back colour nothing is painted around the bitmap: the window's
  // shape leaves that area to what lies behind.
  if ((!draw || x > 0 || y > 0 || bw < cw || bh < ch) && backColor_ != clNone) {
    RECT r{0, 0, cw, ch};
    THBrush b(CreateSolidBrush(ColorToRGB(backColor_)));
    FillRect(dc, &r, b.Get());
  }
  if (!draw) return;
  TMemoryDC mem(dc);
  if (replaceColor_ != clNone && replaceWithColor_ != clNone) {
    // Paint a 32-bit copy with every pixel of the replace colour recoloured.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = bw;
    // A negative height asks for rows from the top down.
    bi.bmiHeader.biHeight = -bh;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> px(static_cast<size_t>(bw) * static_cast<size_t>(bh));
    // GetDIBits needs the bitmap outside any DC, which is why draw is selected into mem only after
    // this branch.
    GetDIBits(dc, draw, 0, static_cast<UINT>(bh), px.data(), &bi, DIB_RGB_COLORS);
    COLORREF from = ColorToRGB(replaceColor_), to = ColorToRGB(replaceWithColor_);
    // DIB pixels are 0x00RRGGBB, COLORREF values 0x00BBGGRR.
    auto swap = [](COLORREF c) { return static_cast<uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)); };
    // Pure red is 0x0000FF as a COLORREF and becomes 0xFF0000 here.
    uint32_t f = swap(from), t = swap(to);
    // The top byte is masked off in the comparison, as it carries no colour.
    for (uint32_t& p : px)
      if ((p & 0xFFFFFF) == f) p = t;
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(bw), static_cast<DWORD>(bh), 0, 0, 0, static_cast<UINT>(bh),
                      px.data(), &bi, DIB_RGB_COLORS);
    return;
  }
  TSelectObject sel(mem.Get(), draw);
  BitBlt(dc, x, y, bw, bh, mem.Get(), 0, 0, SRCCOPY);
}

}  // namespace orvo
