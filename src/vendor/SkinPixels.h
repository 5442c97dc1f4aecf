// Pixel arithmetic of the skinned backgrounds, platform-free. Pixels are 32-bit
// values as a 32-bit top-down DIB holds them: 0xAARRGGBB (bytes B, G, R, A in
// memory). Colours are 0x00BBGGRR values as the UI layer's TColor.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvo {

constexpr uint8_t PixelB(uint32_t p) { return p & 0xFF; }
constexpr uint8_t PixelG(uint32_t p) { return (p >> 8) & 0xFF; }
constexpr uint8_t PixelR(uint32_t p) { return (p >> 16) & 0xFF; }
constexpr uint8_t PixelA(uint32_t p) { return p >> 24; }
constexpr uint32_t MakePixel(unsigned r, unsigned g, unsigned b, unsigned a) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}
constexpr unsigned ColorR(uint32_t c) { return c & 0xFF; }
constexpr unsigned ColorG(uint32_t c) { return (c >> 8) & 0xFF; }
constexpr unsigned ColorB(uint32_t c) { return (c >> 16) & 0xFF; }

// Per-pixel "source over" of a premultiplied source, as the system's
// AlphaBlend does it (AC_SRC_OVER with AC_SRC_ALPHA): the source (all four
// channels) is first scaled by the constant alpha, then every channel of the
// target becomes source + target x (255 - source alpha) / 255, rounded to the
// nearest value and kept within 0..255.
uint32_t BlendPixel(uint32_t target, uint32_t source, uint8_t constantAlpha);
void BlendPixels(uint32_t* target, const uint32_t* source, size_t count, uint8_t constantAlpha);

// Colour channels multiplied by the pixel's alpha / 255, rounded: a fully
// opaque pixel keeps its colour, a fully transparent one becomes 0.
uint32_t PremultiplyPixel(uint32_t p);
void PremultiplyPixels(uint32_t* p, size_t count);

// The template's regions, by which of red, green and blue are "on" (above 10).
enum TRegionPattern : unsigned { rpRed = 4, rpYellow = 6, rpGrey = 7 };  // bit 4 red, 2 green, 1 blue
unsigned ChannelPattern(uint32_t p);
// A pixel of `pattern` takes the colour `color` at the pixel's own brightness
// (the shading); other pixels and the alpha channel stay as they are. Each
// channel stays within 0..255, what it cannot take passing to the next.
uint32_t RecolorPixel(uint32_t p, unsigned pattern, uint32_t color);
void RecolorRegion(uint32_t* p, size_t count, unsigned pattern, uint32_t color);

// One copy of a template rectangle to a target position (same size).
struct TSkinBlit {
  int sx, sy, w, h, dx, dy;
  bool operator==(const TSkinBlit&) const = default;
};
// The nine-part frame: the template's corners (20 wide, 50 high) at the target
// rectangle's corners, its edges repeated along the target's edges (the last
// copy cut), in the order corners, top, bottom, left, right. The centre is not
// part of it: the caller fills it. A target smaller than two corners gets
// overlapping corners and no edges.
constexpr int kSkinCornerWidth = 20, kSkinCornerHeight = 50;
std::vector<TSkinBlit> NinePartBlits(int templateWidth, int templateHeight, int x, int y, int w, int h);

// The built-in template artwork (60 x 140): a panel with rounded corners, a grey
// outline, a shaded title band (yellow region) with a line under it (red
// region) and a white body (grey region).
constexpr int kSkinTemplateWidth = 60, kSkinTemplateHeight = 140;
std::vector<uint32_t> BuiltInTemplatePixels();

}  // namespace orvo
