/*
 * Paints a page title into a new bitmap and supplies a control that shows a blended picture.
 * DrawTitle recolours a copy of the template, blends it as a stretchable frame over the
 * background, then adds the icon and the text, each step painting over the one before. The text is
 * measured in the same DC and font that draw it, and LayoutTitleLines decides the line breaks.
 * DrawSkinnedTitle ties this to the page's image controls and hands the finished bitmap to the
 * background image.
 */
#include "vendor/VxBackground.h"

#include <algorithm>

#include "vendor/MsImg.h"
#include "vendor/SkinPixels.h"
#include "vendor/TitleLayout.h"
#include "wizard/BitmapImage.h"

namespace orvo {

namespace {

// Tahoma, bold, the icon font's character set, at least 10 points.
THFont CreateTitleFont(HDC dc) {
  LOGFONTW icon{};
  if (!SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0)) {
    // Without the system's icon font, 8 points in the default character set stand in for it.
    icon.lfHeight = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
    icon.lfCharSet = DEFAULT_CHARSET;
  }
  const int ppi = GetDeviceCaps(dc, LOGPIXELSY);
  // Only a negative lfHeight is a character height that converts to points; otherwise 8 is
  // assumed. At 96 pixels per inch, -12 gives 9 points, which TitleFontPoints raises to 10, for a
  // final height of -13.
  const int iconPoints = icon.lfHeight < 0 ? MulDiv(-icon.lfHeight, 72, ppi) : 8;
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(TitleFontPoints(iconPoints), ppi, 72);
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = icon.lfCharSet;
  lstrcpynW(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
  return THFont(CreateFontIndirectW(&lf));
}

// A character may end a line when the system classes it as a blank, a
// punctuation mark or an East Asian letter (lines break between those freely).
bool CanEndLine(char16_t c) {
  const wchar_t ch = static_cast<wchar_t>(c);
  WORD t1 = 0, t3 = 0;
  if (GetStringTypeW(CT_CTYPE1, &ch, 1, &t1) && (t1 & (C1_SPACE | C1_PUNCT))) return true;
  return GetStringTypeW(CT_CTYPE3, &ch, 1, &t3) && (t3 & (C3_IDEOGRAPH | C3_HIRAGANA | C3_KATAKANA));
}

void FillSolid(HDC dc, int x, int y, int w, int h, TColor c) {
  // The centre of a small title can come out with no width or height, and then there is nothing to
  // fill.
  if (w <= 0 || h <= 0) return;
  const RECT r{x, y, x + w, y + h};
  THBrush b(CreateSolidBrush(ColorToRGB(c)));
  FillRect(dc, &r, b.Get());
}

}  // namespace

HBITMAP CreateTitleTemplateBitmap() {
  TDibSection32 dib(kSkinTemplateWidth, kSkinTemplateHeight);
  const std::vector<uint32_t> px = BuiltInTemplatePixels();
  // std::copy does not check the target, so the built-in pixels must not outnumber those of the
  // section.
  std::copy(px.begin(), px.end(), dib.Bits());
  // The caller owns the returned bitmap and has to delete it or pass it on.
  return dib.Release();
}

HBITMAP DrawTitle(const TTitleRequest& request) { return DrawTitle(request, TAlphaSupport::Instance()); }

HBITMAP DrawTitle(const TTitleRequest& rq, const TAlphaSupport& alpha) {
  // 1. The template, recoloured and premultiplied.
  THBitmap builtIn;
  HBITMAP templ = rq.Template;
  if (!templ) {
    builtIn.Reset(CreateTitleTemplateBitmap());
    templ = builtIn.Get();
  }
  // Working on a copy keeps the template's own colours, so it can be recoloured afresh for the
  // next title.
  TDibSection32 work = TDibSection32::CopyOf(templ);
  const size_t n = static_cast<size_t>(work.Width()) * work.Height();
  RecolorRegion(work.Bits(), n, rpRed, ColorToRGB(rq.RedColor));
  RecolorRegion(work.Bits(), n, rpYellow, ColorToRGB(rq.FrameColor));
  // With white, the grey region stays as the template has it.
  if ((ColorToRGB(rq.GreyColor) & 0xFFFFFF) != 0xFFFFFF) RecolorRegion(work.Bits(), n, rpGrey, ColorToRGB(rq.GreyColor));
  // Must follow the last recolouring: alpha blending expects colours already multiplied by their
  // alpha.
  PremultiplyPixels(work.Bits(), n);

  // 2. The result, filled with the background colour.
  TDibSection32 result(rq.Width, rq.Height);
  TMemoryDC dc(nullptr), src(nullptr);
  if (!dc.Get() || !src.Get()) RaiseOutOfResources();
  // The selections are declared after the DCs and the bitmaps, so they are destroyed before them.
  TSelectObject selResult(dc.Get(), result.Handle());
  TSelectObject selWork(src.Get(), work.Handle());
  FillSolid(dc.Get(), 0, 0, rq.Width, rq.Height, rq.BackColor);

  // 3. The nine-part frame inset by 10 pixels, the centre filled.
  const int fx = 10, fy = 10, fw = rq.Width - 20, fh = rq.Height - 20;
  // Source and target sizes are equal in each blit, so the pieces are drawn unscaled.
  for (const TSkinBlit& b : NinePartBlits(work.Width(), work.Height(), fx, fy, fw, fh))
    alpha.Blend(dc.Get(), b.dx, b.dy, b.w, b.h, src.Get(), b.sx, b.sy, b.w, b.h);
  FillSolid(dc.Get(), fx + kSkinCornerWidth, fy + kSkinCornerHeight, fw - 2 * kSkinCornerWidth,
            fh - 2 * kSkinCornerHeight, rq.GreyColor);

  // 4. The icon, transparent, at its own size.
  if (rq.Icon) {
    TTransparentBitmap icon(rq.Icon);
    icon.Draw(dc.Get(), RECT{18, 18, 18 + icon.Width(), 18 + icon.Height()}, alpha);
  }

  // 5. and 6. The title in its box.
  THFont font = CreateTitleFont(dc.Get());
  // The font must be selected before anything is measured, because both the width function and the
  // "My" sample use the DC's current font.
  TSelectObject selFont(dc.Get(), font.Get());
  SetBkMode(dc.Get(), TRANSPARENT);
  SetTextColor(dc.Get(), TitleTextIsBlack(ColorToRGB(rq.RedColor)) ? RGB(0, 0, 0) : RGB(255, 255, 255));
  const auto width = [&](std::u16string_view s) {
    SIZE sz{};
    GetTextExtentPoint32W(dc.Get(), reinterpret_cast<const wchar_t*>(s.data()), static_cast<int>(s.size()), &sz);
    return static_cast<int>(sz.cx);
  };
  // The height of this sample serves as the line height for the whole title, both in the layout
  // and when drawing.
  SIZE my{};
  GetTextExtentPoint32W(dc.Get(), L"My", 2, &my);
  // A title 400 pixels wide leaves 400 - 20 - 74 = 306 for the text.
  const int boxWidth = rq.Width - kTitleBoxRightMargin - kTitleBoxLeft;
  // The temporary string lasts until the call returns, and the lines that come back are copies, so
  // none of them points into it.
  const TTitleLines lines = LayoutTitleLines(std::u16string(rq.Title.begin(), rq.Title.end()), boxWidth,
                                             kTitleBoxBottom, my.cy, width, CanEndLine);
  for (size_t i = 0; i < lines.Lines.size(); ++i) {
    const std::u16string& s = lines.Lines[i];
    TextOutW(dc.Get(), kTitleBoxLeft, lines.Top + static_cast<int>(i) * my.cy, reinterpret_cast<const wchar_t*>(s.data()),
             static_cast<int>(s.size()));
  }
  // Finishes pending drawing before the bitmap and its pixels leave this function.
  GdiFlush();
  return result.Release();
}

void DrawSkinnedTitle(TBitmapImage* imageBG, TBitmapImage* imageBGTemplate, HBITMAP icon, const std::wstring& title) {
  // An image without area is left alone, since a title of that size would raise EOverflow.
  if (!imageBG || imageBG->Width() <= 0 || imageBG->Height() <= 0) return;
  // An empty template image gets the built-in template once, and later calls find it there.
  if (imageBGTemplate && !imageBGTemplate->Bitmap()) imageBGTemplate->SetBitmap(CreateTitleTemplateBitmap());
  TTitleRequest rq;
  rq.Template = imageBGTemplate ? imageBGTemplate->Bitmap() : nullptr;
  rq.Width = imageBG->Width();
  rq.Height = imageBG->Height();
  rq.Icon = icon;
  rq.Title = title;
  // The colours are not set here, so the request keeps its defaults for them.
  imageBG->SetBitmap(DrawTitle(rq));
}

// ---- TTransparentImage ----

const TClassInfo& TTransparentImage::StaticClass() {
  static const TClassInfo info("TTransparentImage", &TControl::StaticClass(), [](TClassInfo& c) {
    // Lets code that holds only the class info create the control.
    c.Create = [](TComponent* owner) -> TObject* { return new TTransparentImage(owner); };
  });
  return info;
}

TTransparentImage::TTransparentImage(TComponent* owner) : TControl(owner) {
  SetParentColor(true);
  SetBounds(0, 0, 16, 16);
}

// Defined where TTransparentBitmap is a complete type, as the deleter of std::unique_ptr requires.
TTransparentImage::~TTransparentImage() = default;

void TTransparentImage::SetPicture(HBITMAP bitmap) {
  // The picture is a premultiplied copy, so later changes to the given bitmap do not show; null
  // removes the picture.
  picture_ = bitmap ? std::make_unique<TTransparentBitmap>(bitmap) : nullptr;
  Invalidate();
}

void TTransparentImage::Paint(HDC dc) {
  // Draw raises EOverflow for an empty rectangle, so a control without client area has to stop
  // here.
  if (!picture_ || ClientWidth() <= 0 || ClientHeight() <= 0) return;
  picture_->Draw(dc, RECT{0, 0, ClientWidth(), ClientHeight()});
}

}  // namespace orvo
