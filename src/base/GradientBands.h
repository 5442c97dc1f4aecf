// The background window's colour bands: 64 bands across the client height
// (or width), blending from the first colour to the second.
#pragma once
#include <cstdint>
#include <vector>

namespace orvo {

constexpr int kGradientBandCount = 64;

struct TGradientBand {
  int Start = 0, End = 0;  // pixels [Start, End) along the extent
  uint32_t Color = 0;      // 0x00BBGGRR
};

// Band k spans extent * k / 64 to extent * (k + 1) / 64, so the bands tile
// the extent exactly and the last one ends at its edge; its colour is
// c1 + (c2 - c1) * k / 63 for each of red, green and blue (truncated toward
// zero), so the first band has c1 and the last c2.
std::vector<TGradientBand> GradientBands(int extent, uint32_t c1, uint32_t c2);

}  // namespace orvo
