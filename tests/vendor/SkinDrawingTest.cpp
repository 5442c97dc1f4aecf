// Blending, transparent bitmaps and the drawn title on memory bitmaps: the
// software blend against the system's AlphaBlend, both paths of the title.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>

#include "vendor/MsImg.h"
#include "vendor/SkinPixels.h"
#include "vendor/TransparentBitmap.h"
#include "vendor/VxBackground.h"
#include "win/GdiObjects.h"
#include "wizard/BitmapImage.h"

using namespace orvo;

namespace {

// Premultiplied source pixels covering every alpha and a spread of colours.
TDibSection32 TestSource(int w, int h, unsigned seed) {
  TDibSection32 d(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned a = (x + y * w) % 256;
      auto c = [&] { return a ? rng() % (a + 1) : 0u; };
      d.Pixel(x, y) = MakePixel(c(), c(), c(), a);
    }
  return d;
}

TDibSection32 TestTarget(int w, int h, unsigned seed) {
  TDibSection32 d(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d.Pixel(x, y) = rng();
  return d;
}

int CountDifferences(const TDibSection32& a, const TDibSection32& b, uint32_t mask = 0xFFFFFFFF) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += (a.Pixel(x, y) & mask) != (b.Pixel(x, y) & mask);
  return n;
}

// Blends `src` (from sx, sy) onto a copy of `target` at 3,2 with `alpha`.
TDibSection32 BlendCopy(const TDibSection32& target, const TDibSection32& src, int sx, int sy, int w, int h,
                        const TAlphaSupport& alpha, BYTE constant) {
  TDibSection32 out(target.Width(), target.Height());
  std::copy(target.Bits(), target.Bits() + size_t(target.Width()) * target.Height(), out.Bits());
  TMemoryDC d(nullptr), s(nullptr);
  TSelectObject sd(d.Get(), out.Handle()), ss(s.Get(), src.Handle());
  EXPECT_TRUE(alpha.Blend(d.Get(), 3, 2, w, h, s.Get(), sx, sy, w, h, constant));
  GdiFlush();
  return out;
}

const TAlphaSupport& System() {
  const TAlphaSupport& a = TAlphaSupport::Instance();
  EXPECT_TRUE(a.HasAlphaBlend()) << "msimg32.dll's AlphaBlend is expected under this system";
  return a;
}

}  // namespace

// The software blend gives the system's AlphaBlend result, pixel for pixel.
TEST(SkinBlend, SoftwareEqualsAlphaBlend) {
  const TDibSection32 src = TestSource(256, 64, 1), target = TestTarget(262, 70, 2);
  const TAlphaSupport software(nullptr, 5);
  for (BYTE constant : {BYTE(255), BYTE(200), BYTE(128), BYTE(1)}) {
    const TDibSection32 sys = BlendCopy(target, src, 0, 0, 256, 64, System(), constant);
    const TDibSection32 soft = BlendCopy(target, src, 0, 0, 256, 64, software, constant);
    EXPECT_EQ(CountDifferences(sys, soft), 0) << "constant alpha " << int(constant);
    EXPECT_GT(CountDifferences(sys, target), 0);  // the blend did something
  }
  // The per-pixel function agrees too.
  const TDibSection32 sys = BlendCopy(target, src, 0, 0, 256, 64, System(), 255);
  int n = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x) n += BlendPixel(target.Pixel(x + 3, y + 2), src.Pixel(x, y), 255) != sys.Pixel(x + 3, y + 2);
  EXPECT_EQ(n, 0);
}

// A source at an offset: the software blend, and the copy that old systems take.
TEST(SkinBlend, SourceAtAnOffset) {
  const TDibSection32 src = TestSource(64, 64, 3), target = TestTarget(40, 40, 4);
  const TDibSection32 sys = BlendCopy(target, src, 17, 9, 30, 30, System(), 255);
  const TAlphaSupport old(System().AlphaBlendFunction(), 4), software(nullptr, 5);
  EXPECT_EQ(CountDifferences(sys, BlendCopy(target, src, 17, 9, 30, 30, old, 255)), 0);
  EXPECT_EQ(CountDifferences(sys, BlendCopy(target, src, 17, 9, 30, 30, software, 255)), 0);
  EXPECT_TRUE(TAlphaSupport::NeedsSourceCopy(4, 1, 0));
  EXPECT_TRUE(TAlphaSupport::NeedsSourceCopy(4, 0, 1));
  EXPECT_FALSE(TAlphaSupport::NeedsSourceCopy(4, 0, 0));
  EXPECT_FALSE(TAlphaSupport::NeedsSourceCopy(5, 3, 3));
}

TEST(TransparentBitmap, PremultipliedCopy) {
  TDibSection32 s(2, 1);
  s.Pixel(0, 0) = MakePixel(200, 100, 50, 128);
  s.Pixel(1, 0) = MakePixel(255, 255, 255, 255);
  const TTransparentBitmap t(s.Handle());
  EXPECT_EQ(t.Dib().Pixel(0, 0), MakePixel(100, 50, 25, 128));
  EXPECT_EQ(t.Dib().Pixel(1, 0), MakePixel(255, 255, 255, 255));
}

// A bitmap without an alpha channel comes out opaque, not invisible.
TEST(TransparentBitmap, TwentyFourBitSourceIsOpaque) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 4;
  bi.bmiHeader.biHeight = 4;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  THBitmap dib(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  ASSERT_TRUE(dib);
  auto* b = static_cast<uint8_t*>(bits);
  for (int i = 0; i < 16 * 3; i += 3) b[i] = 30, b[i + 1] = 200, b[i + 2] = 10;  // rows are 12 bytes: no padding
  const TTransparentBitmap t(dib.Get());
  EXPECT_EQ(t.Dib().Pixel(2, 2), MakePixel(10, 200, 30, 255));
}

TEST(TransparentBitmap, DrawStretchedAndRefusals) {
  TDibSection32 s(1, 1);
  s.Pixel(0, 0) = MakePixel(0, 255, 0, 255);
  const TTransparentBitmap t(s.Handle());
  TDibSection32 target(8, 8);
  TMemoryDC d(nullptr);
  TSelectObject sel(d.Get(), target.Handle());
  t.Draw(d.Get(), RECT{2, 2, 6, 6}, System());
  GdiFlush();
  EXPECT_EQ(target.Pixel(2, 2), MakePixel(0, 255, 0, 255));
  EXPECT_EQ(target.Pixel(5, 5), MakePixel(0, 255, 0, 255));
  EXPECT_EQ(target.Pixel(6, 6), 0u);
  // Without AlphaBlend it draws nothing.
  const TAlphaSupport none(nullptr, 5);
  t.Draw(d.Get(), RECT{0, 0, 1, 1}, none);
  GdiFlush();
  EXPECT_EQ(target.Pixel(0, 0), 0u);
  // Empty and inside-out rectangles are refused.
  EXPECT_THROW(t.Draw(d.Get(), RECT{2, 2, 2, 6}, System()), EOverflow);
  EXPECT_THROW(t.Draw(d.Get(), RECT{6, 2, 2, 6}, none), EOverflow);
}

namespace {

uint32_t Rgb(TColor c) { return MakePixel(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 0) & 0xFFFFFF; }

TDibSection32 Drawn(const TTitleRequest& rq, const TAlphaSupport& alpha) {
  THBitmap b(DrawTitle(rq, alpha));
  return TDibSection32::CopyOf(b.Get());
}

// A 16 x 16 icon: opaque green with a transparent left half.
THBitmap TestIcon() {
  TDibSection32 d(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 8; x < 16; ++x) d.Pixel(x, y) = MakePixel(0, 255, 0, 255);
  return THBitmap(d.Release());
}

int CountColour(const TDibSection32& d, int x0, int y0, int x1, int y1, uint32_t rgb) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += (d.Pixel(x, y) & 0xFFFFFF) == rgb;
  return n;
}

}  // namespace

TEST(SkinnedTitle, FrameBandIconAndText) {
  THBitmap icon = TestIcon();
  TTitleRequest rq;
  rq.Width = 400;
  rq.Height = 200;
  rq.Icon = icon.Get();
  rq.Title = L"License Agreement";
  const TDibSection32 d = Drawn(rq, System());
  ASSERT_EQ(d.Width(), 400);
  ASSERT_EQ(d.Height(), 200);
  const uint32_t mask = 0xFFFFFF;
  EXPECT_EQ(d.Pixel(3, 3) & mask, Rgb(kSkinBackColor));      // outside the frame
  EXPECT_EQ(d.Pixel(200, 120) & mask, Rgb(kSkinGreyColor));  // the centre
  // The band: the template's yellow pixel recoloured, opaque over the background.
  const std::vector<uint32_t> t = BuiltInTemplatePixels();
  const uint32_t band = RecolorPixel(t[20 * kSkinTemplateWidth + 30], rpYellow, kSkinFrameColor);
  EXPECT_EQ(d.Pixel(300, 10 + 20) & mask, band & mask);
  // The icon's opaque half at 18+8.., its transparent half shows the band.
  EXPECT_EQ(d.Pixel(30, 25) & mask, MakePixel(0, 255, 0, 0) & mask);
  EXPECT_NE(d.Pixel(20, 25) & mask, MakePixel(0, 255, 0, 0) & mask);
  // Black text (light fourth colour) inside the box, nothing written left of it.
  EXPECT_GT(CountColour(d, 74, 10, 380, 60, 0), 20);
  EXPECT_EQ(CountColour(d, 40, 10, 74, 60, 0), 0);

  // A dark fourth colour writes white text.
  rq.RedColor = 0x402000;
  rq.Icon = nullptr;
  const TDibSection32 dark = Drawn(rq, System());
  EXPECT_GT(CountColour(dark, 74, 10, 380, 60, 0xFFFFFF), 20);
  EXPECT_EQ(CountColour(dark, 74, 10, 380, 60, 0), 0);
}

// Without msimg32's AlphaBlend: the same frame and text, but no icon.
TEST(SkinnedTitle, DrawnWithoutAlphaBlend) {
  THBitmap icon = TestIcon();
  TTitleRequest rq;
  rq.Width = 300;
  rq.Height = 150;
  rq.Icon = icon.Get();
  rq.Title = L"Lizenzvereinbarung";
  const TDibSection32 sys = Drawn(rq, System());
  const TDibSection32 soft = Drawn(rq, TAlphaSupport(nullptr, 5));
  // Everything but the icon's square is the same.
  int differ = 0, differOutsideIcon = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 300; ++x) {
      const bool diff = (sys.Pixel(x, y) & 0xFFFFFF) != (soft.Pixel(x, y) & 0xFFFFFF);
      differ += diff;
      differOutsideIcon += diff && !(x >= 18 && x < 34 && y >= 18 && y < 34);
    }
  EXPECT_EQ(differOutsideIcon, 0);
  EXPECT_GT(differ, 0);
  EXPECT_EQ(CountColour(soft, 26, 18, 34, 34, MakePixel(0, 255, 0, 0) & 0xFFFFFF), 0);
  EXPECT_GT(CountColour(soft, 74, 10, 280, 60, 0), 20);
}

// Sizes the system cannot give a section for, or none at all.
TEST(SkinnedTitle, SizesOutOfReach) {
  EXPECT_THROW(TDibSection32(60000, 60000), EOutOfResources);
  EXPECT_THROW(TDibSection32(0, 10), EOverflow);
  // Smaller than the frame's corners: drawn, without failing.
  TTitleRequest rq;
  rq.Width = 12;
  rq.Height = 8;
  rq.Title = L"A title in a tiny picture";
  const TDibSection32 d = Drawn(rq, System());
  EXPECT_EQ(d.Width(), 12);
  EXPECT_EQ(d.Pixel(0, 0) & 0xFFFFFF, Rgb(kSkinBackColor));
}

// What the wizard calls: the title drawn at the background picture's size from
// the template control, which gets the built-in artwork when it has none.
TEST(SkinnedTitle, DrawnIntoTheFormsPictures) {
  TBitmapImage bg(nullptr), templ(nullptr);
  bg.SetBounds(0, 0, 320, 160);
  THBitmap icon = TestIcon();
  DrawSkinnedTitle(&bg, &templ, icon.Get(), L"Select Destination Location");
  ASSERT_NE(templ.Bitmap(), nullptr);
  BITMAP bm{};
  GetObject(templ.Bitmap(), sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, kSkinTemplateWidth);
  ASSERT_NE(bg.Bitmap(), nullptr);
  const TDibSection32 d = TDibSection32::CopyOf(bg.Bitmap());
  EXPECT_EQ(d.Width(), 320);
  EXPECT_EQ(d.Height(), 160);
  EXPECT_EQ(d.Pixel(30, 25) & 0xFFFFFF, MakePixel(0, 255, 0, 0) & 0xFFFFFF);  // the icon
  EXPECT_GT(CountColour(d, 74, 10, 300, 60, 0), 20);                        // the text
  // A background picture without a size is left alone.
  TBitmapImage empty(nullptr);
  empty.SetBounds(0, 0, 0, 0);
  DrawSkinnedTitle(&empty, &templ, nullptr, L"x");
  EXPECT_EQ(empty.Bitmap(), nullptr);
}
