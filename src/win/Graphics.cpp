/*
 * Describes a font by name, height, style, colour and charset, and builds the GDI font from that
 * description only when a handle is asked for. Setters ignore an unchanged value; otherwise they
 * store it, drop the cached handle and call OnChange, and only the colour leaves the handle in
 * place. Copies share the cached handle by reference count, so a change to one font leaves the
 * others' handle intact.
 */
#include "win/Graphics.h"

namespace orvo {

// clBtnFace keeps its low byte 15 as the GetSysColor index. Other values lose their top byte, so
// clNone (0x1FFFFFFF) comes out as white and clDefault as black; callers that treat those two
// specially must test for them first.
COLORREF ColorToRGB(TColor c) {
  if (c & clSystemColor) return GetSysColor(c & 0xFF);
  return static_cast<COLORREF>(c) & 0xFFFFFF;
}

const TClassInfo& TFont::StaticClass() {
  static const TClassInfo info("TFont", &TObject::StaticClass(), [](TClassInfo& c) {
    c.Prop<TFont>("Name", &TFont::Name, &TFont::SetName);
    c.Prop<TFont>("Size", &TFont::Size, &TFont::SetSize);
    c.Prop<TFont>("Height", &TFont::Height, &TFont::SetHeight);
    c.Prop<TFont>("Style", &TFont::Style, &TFont::SetStyle);
    c.Prop<TFont>("Color", &TFont::Color, &TFont::SetColor);
    c.Prop<TFont>("Charset", &TFont::Charset, &TFont::SetCharset);
    c.SetType("Style", "TFontStyles");
    c.SetType("Color", "TColor");
  });
  return info;
}

// Measured once and then kept; the fallback of 96 keeps a zero out of the divisor in Size.
int TFont::ScreenPixelsPerInch() {
  static int ppi = [] {
    TWindowDC dc;
    int v = GetDeviceCaps(dc.Get(), LOGPIXELSY);
    return v > 0 ? v : 96;
  }();
  return ppi;
}

TFont::TFont() {
  // The system's GUI font, as every window starts with it.
  LOGFONTW lf{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  name_ = lf.lfFaceName[0] ? lf.lfFaceName : L"MS Sans Serif";
  // Negative means character height rather than cell height. At 96 pixels per inch, 8 points give
  // 10.67, which MulDiv rounds to 11, so the height is -11.
  height_ = -MulDiv(8, ScreenPixelsPerInch(), 72);
}

TFont::TFont(const TFont& o)
    : TObject(), name_(o.name_), height_(o.height_), style_(o.style_), color_(o.color_), charset_(o.charset_),
      handle_(o.handle_) {}

TFont& TFont::operator=(const TFont& o) {
  // An equal description returns early, so OnChange stays silent and the current handle is kept.
  if (this == &o || SameAs(o)) return *this;
  name_ = o.name_;
  height_ = o.height_;
  style_ = o.style_;
  color_ = o.color_;
  charset_ = o.charset_;
  handle_ = o.handle_;
  if (OnChange) OnChange();
  return *this;
}

bool TFont::SameAs(const TFont& o) const {
  return name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && color_ == o.color_ &&
         charset_ == o.charset_;
}

void TFont::Changed() {
  handle_.reset();
  if (OnChange) OnChange();
}

void TFont::SetName(const std::wstring& n) {
  if (n == name_) return;
  name_ = n;
  Changed();
}
int TFont::Size() const { return -MulDiv(height_, 72, ScreenPixelsPerInch()); }
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, ScreenPixelsPerInch(), 72)); }
void TFont::SetHeight(int h) {
  if (h == height_) return;
  height_ = h;
  Changed();
}
void TFont::SetStyle(unsigned s) {
  if (s == style_) return;
  style_ = s;
  Changed();
}
void TFont::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  // The colour is not part of the handle.
  if (OnChange) OnChange();
}
void TFont::SetCharset(int c) {
  if (c == charset_) return;
  charset_ = c;
  Changed();
}

HFONT TFont::Handle() const {
  if (!handle_) {
    LOGFONTW lf{};
    lf.lfHeight = height_;
    lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style_ & fsItalic) != 0;
    lf.lfUnderline = (style_ & fsUnderline) != 0;
    lf.lfStrikeOut = (style_ & fsStrikeOut) != 0;
    lf.lfCharSet = static_cast<BYTE>(charset_);
    lf.lfQuality = DEFAULT_QUALITY;
    // Cuts a longer name to 31 characters plus the terminator, the most the field holds.
    lstrcpynW(lf.lfFaceName, name_.c_str(), LF_FACESIZE);
    handle_ = std::make_shared<THFont>(CreateFontIndirectW(&lf));
  }
  return handle_->Get();
}

}  // namespace orvo
