/*
 * Builds uncompressed bitmap files in memory: the slot number picks a size and a pixel function,
 * and MakeBitmapFile calls that function for each pixel and appends the result behind a 54-byte
 * header. Colours are 0xRRGGBB numbers until they are written, when they become blue, green, red
 * bytes.
 */
#include "WizardArtwork.h"

#include <cmath>

namespace orvo::pack {
namespace {
void Put16(std::string& s, uint32_t v) { s += char(v & 0xFF); s += char((v >> 8) & 0xFF); }
void Put32(std::string& s, uint32_t v) { Put16(s, v & 0xFFFF); Put16(s, v >> 16); }

// Blends each channel on its own: t = 0 gives a, t = 1 gives b, and adding 0.5 rounds to nearest.
// Outside 0..1 a channel could spill into its neighbour.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
  auto ch = [&](int shift) {
    double x = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
    return uint32_t(x + 0.5) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

// Deep blue to teal, with soft diagonal bands: the welcome and finished pages.
uint32_t LargePixel(int x, int y, int w, int h) {
  double t = double(y) / (h - 1);
  uint32_t c = Mix(0x1B3A6B, 0x2A9D8F, t);
  double band = 0.5 + 0.5 * std::sin((x + y) * 0.06);
  return Mix(c, 0xFFFFFF, 0.08 * band);
}

// A rounded square with a box outline on white: the page header.
uint32_t SmallPixel(int x, int y, int w, int h) {
  double cx = x - (w - 1) / 2.0, cy = y - (h - 1) / 2.0;
  double r = std::fmax(std::fabs(cx), std::fabs(cy));
  if (r > w * 0.42) return 0xFFFFFF;
  if (r > w * 0.36) return 0x1B3A6B;
  return Mix(0x2A9D8F, 0x8FD3C7, (cy + h / 2.0) / h);
}

// A horizontal strip: the feature images.
uint32_t FeaturePixel(int x, int y, int w, int h) {
  // Masking with white leaves the colour alone; rows 19, 39 and 59 lose bits and show as darker
  // lines.
  return Mix(0xF4F7FB, 0xD6E4F0, double(x) / (w - 1)) & (y % 20 == 19 ? 0xE0E8F0 : 0xFFFFFF);
}
}  // namespace

std::string MakeBitmapFile(int width, int height, uint32_t (*pixel)(int, int, int, int)) {
  // Rows are padded to a multiple of four bytes: width 55 needs 165, stored as 168.
  const uint32_t rowSize = (uint32_t(width) * 3 + 3) & ~3u;
  const uint32_t dataSize = rowSize * uint32_t(height);
  std::string s;
  s += "BM";
  Put32(s, 54 + dataSize);
  Put32(s, 0);
  Put32(s, 54);
  Put32(s, 40);
  Put32(s, uint32_t(width));
  Put32(s, uint32_t(height));
  Put16(s, 1);
  Put16(s, 24);
  Put32(s, 0);
  Put32(s, dataSize);
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, 0);
  Put32(s, 0);
  // A positive height in the header means bottom-up storage, so the last row goes first.
  for (int row = height - 1; row >= 0; --row) {
    std::string line;
    for (int x = 0; x < width; ++x) {
      uint32_t c = pixel(x, row, width, height);
      line += char(c & 0xFF);          // blue
      line += char((c >> 8) & 0xFF);   // green
      line += char((c >> 16) & 0xFF);  // red
    }
    line.resize(rowSize, '\0');
    s += line;
  }
  return s;
}

std::string DefaultWizardImage(unsigned slot) {
  switch (slot) {
    case 0: return MakeBitmapFile(164, 314, LargePixel);
    case 1:
    case 2: return MakeBitmapFile(55, 55, SmallPixel);
    default: return MakeBitmapFile(164, 60, FeaturePixel);
  }
}

}  // namespace orvo::pack
