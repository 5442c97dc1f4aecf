/*
 * Does the arithmetic of skinned frames on plain memory. A template is drawn in marker colours,
 * RecolorRegion replaces one marker with a real colour, and NinePartBlits lists the copies that
 * spread the template over a target rectangle. BuiltInTemplatePixels yields straight colours while
 * BlendPixels expects premultiplied ones, so PremultiplyPixels belongs between them. It has to
 * follow any recolouring, because dimmed channels may no longer match their pattern.
 */
#include "vendor/SkinPixels.h"

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// Adding 127 rounds to the nearest value: 127 gives 0 and 128 gives 1.
unsigned Div255(unsigned v) { return (v + 127) / 255; }

}  // namespace

uint32_t BlendPixel(uint32_t target, uint32_t source, uint8_t constantAlpha) {
  unsigned s[4] = {PixelB(source), PixelG(source), PixelR(source), PixelA(source)};
  if (constantAlpha != 255)
    for (unsigned& c : s) c = Div255(c * constantAlpha);
  const unsigned t[4] = {PixelB(target), PixelG(target), PixelR(target), PixelA(target)};
  unsigned out[4];
  // s[3] is already scaled by the constant alpha. A source channel of 128 with alpha 128 over 255
  // gives 128 + 127 = 255; the cap catches sources whose colour exceeds their alpha.
  for (int i = 0; i < 4; ++i) out[i] = std::min(255u, s[i] + Div255(t[i] * (255 - s[3])));
  return MakePixel(out[2], out[1], out[0], out[3]);
}

void BlendPixels(uint32_t* target, const uint32_t* source, size_t count, uint8_t constantAlpha) {
  for (size_t i = 0; i < count; ++i) target[i] = BlendPixel(target[i], source[i], constantAlpha);
}

uint32_t PremultiplyPixel(uint32_t p) {
  const unsigned a = PixelA(p);
  return MakePixel(Div255(PixelR(p) * a), Div255(PixelG(p) * a), Div255(PixelB(p) * a), a);
}

void PremultiplyPixels(uint32_t* p, size_t count) {
  for (size_t i = 0; i < count; ++i) p[i] = PremultiplyPixel(p[i]);
}

// Red 200, green 190 and blue 5 give 4 + 2 = 6, which is rpYellow.
unsigned ChannelPattern(uint32_t p) {
  return (PixelR(p) > 10 ? 4u : 0u) | (PixelG(p) > 10 ? 2u : 0u) | (PixelB(p) > 10 ? 1u : 0u);
}

uint32_t RecolorPixel(uint32_t p, unsigned pattern, uint32_t color) {
  if (ChannelPattern(p) != pattern) return p;
  const unsigned on = ((pattern >> 2) & 1) + ((pattern >> 1) & 1) + (pattern & 1);
  // Pattern 0 has no channel to average, and going on would divide by zero.
  if (on == 0) return p;
  // The pixel's brightness over its "on" channels; the "off" ones (up to 10
  // each) can lift it past 255, where it stays instead of wrapping to black.
  const unsigned a = std::min(255u, (PixelR(p) + PixelG(p) + PixelB(p)) / on);
  // A grey pixel of 128 and a colour of red 30, green 100, blue 170 give avg 100, luminance 50 and
  // d = -150. Red wants -50 but stops at 0 and leaves -120, green takes -60 and ends at 40, blue
  // takes -60 and ends at 110; the new average is 50.
  const double avg = (ColorR(color) + ColorG(color) + ColorB(color)) / 3.0;
  const long luminance = std::lround(avg * a / 256.0);
  long d = 3 * (luminance - std::lround(avg));
  // Red takes a third, green half of what is left, blue the rest; a channel at
  // its limit passes on what it could not take.
  long ch[3] = {static_cast<long>(ColorR(color)), static_cast<long>(ColorG(color)), static_cast<long>(ColorB(color))};
  const long divisors[3] = {3, 2, 1};
  for (int i = 0; i < 3; ++i) {
    const long want = d / divisors[i];
    const long now = std::clamp(ch[i] + want, 0L, 255L);
    d -= now - ch[i];
    ch[i] = now;
  }
  return MakePixel(static_cast<unsigned>(ch[0]), static_cast<unsigned>(ch[1]), static_cast<unsigned>(ch[2]),
                   PixelA(p));
}

void RecolorRegion(uint32_t* p, size_t count, unsigned pattern, uint32_t color) {
  for (size_t i = 0; i < count; ++i) p[i] = RecolorPixel(p[i], pattern, color);
}

std::vector<TSkinBlit> NinePartBlits(int tw, int th, int x, int y, int w, int h) {
  std::vector<TSkinBlit> out;
  // A small template gets smaller corners, so that opposite ones never overlap in the source.
  const int cw = std::min(kSkinCornerWidth, tw / 2), ch = std::min(kSkinCornerHeight, th / 2);
  if (cw <= 0 || ch <= 0 || w <= 0 || h <= 0) return out;
  out.push_back({0, 0, cw, ch, x, y});
  out.push_back({tw - cw, 0, cw, ch, x + w - cw, y});
  out.push_back({0, th - ch, cw, ch, x, y + h - ch});
  out.push_back({tw - cw, th - ch, cw, ch, x + w - cw, y + h - ch});
  const int ew = tw - 2 * cw, eh = th - 2 * ch;  // the template's edge lengths
  // Lays copies of `len` along `span`: 20 over 50 gives 20, 20 and 10. The len > 0 test prevents
  // an endless loop when the template has no edge between its corners, and a negative span adds
  // nothing.
  const auto tile = [&](int sx, int sy, int len, int thick, int dx, int dy, bool horizontal, int span) {
    for (int at = 0; len > 0 && at < span; at += len) {
      const int part = std::min(len, span - at);
      if (horizontal)
        out.push_back({sx, sy, part, thick, dx + at, dy});
      else
        out.push_back({sx, sy, thick, part, dx, dy + at});
    }
  };
  tile(cw, 0, ew, ch, x + cw, y, true, w - 2 * cw);
  tile(cw, th - ch, ew, ch, x + cw, y + h - ch, true, w - 2 * cw);
  tile(0, ch, eh, cw, x, y + ch, false, h - 2 * ch);
  tile(tw - cw, ch, eh, cw, x + w - cw, y + ch, false, h - 2 * ch);
  return out;
}

std::vector<uint32_t> BuiltInTemplatePixels() {
  const int w = kSkinTemplateWidth, h = kSkinTemplateHeight;
  const double radius = 8.0;
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Distance into the panel from its nearest edge, rounded at the corners.
      const double cx = std::clamp(x + 0.5, radius, w - radius), cy = std::clamp(y + 0.5, radius, h - radius);
      const double fromCorner = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      const double inside = (fromCorner > 0 ? radius - fromCorner
                                            : std::min({x + 0.5, y + 0.5, w - x - 0.5, h - y - 0.5}) + 0.0);
      const double coverage = std::clamp(inside + 0.5, 0.0, 1.0);
      const unsigned alpha = static_cast<unsigned>(std::lround(coverage * 255));
      uint32_t p;
      // On straight sides this is one pixel, as the second already has inside 1.5. Its equal
      // channels match rpGrey, so recolouring the body tints the outline too.
      if (inside < 1.5) {
        p = MakePixel(150, 150, 150, alpha);  // outline
      } else if (y < 47) {
        // Falls from 255 in the top rows to 236 at y = 46. With the line below, the band fills the
        // 50 rows of the corner height, so the repeated side edges contain only outline and body.
        const unsigned v = 255 - static_cast<unsigned>(y * 20 / 47);  // band, lighter at the top
        p = MakePixel(v, v, 0, alpha);
      } else if (y < 50) {
        p = MakePixel(190, 0, 0, alpha);  // line under the band
      } else {
        p = MakePixel(255, 255, 255, alpha);  // body
      }
      px[static_cast<size_t>(y) * w + x] = p;
    }
  }
  return px;
}

}  // namespace orvo
