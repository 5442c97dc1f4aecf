/*
 * Works in integers throughout, so neighbouring bands share an edge and both end colours come out
 * exact.
 */
#include "base/GradientBands.h"

namespace orvo {

namespace {

int Channel(uint32_t color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

int Blend(int a, int b, int k) { return a + (b - a) * k / (kGradientBandCount - 1); }

}  // namespace

std::vector<TGradientBand> GradientBands(int extent, uint32_t c1, uint32_t c2) {
  std::vector<TGradientBand> bands;
  // A negative extent yields 64 empty bands, not an empty vector.
  if (extent < 0) extent = 0;
  bands.reserve(kGradientBandCount);
  for (int k = 0; k < kGradientBandCount; ++k) {
    TGradientBand b;
    // Widened before the multiplication, which could overflow int. With extent 100, band 1 covers
    // 1 to 3.
    b.Start = static_cast<int>(static_cast<int64_t>(extent) * k / kGradientBandCount);
    b.End = static_cast<int>(static_cast<int64_t>(extent) * (k + 1) / kGradientBandCount);
    const int r = Blend(Channel(c1, 0), Channel(c2, 0), k);
    const int g = Blend(Channel(c1, 8), Channel(c2, 8), k);
    const int bl = Blend(Channel(c1, 16), Channel(c2, 16), k);
    b.Color = static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(bl) << 16);
    bands.push_back(b);
  }
  return bands;
}

}  // namespace orvo
