/*
 * Checks that a gradient is cut into 64 adjoining bands that cover the extent exactly, and that
 * their colours run from the first colour to the second.
 */
#include "base/GradientBands.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(GradientBands, TileTheExtentAndTheLastBandEndsOnScreen) {
  // Extents below 64 still give 64 bands, so some are empty, with Start equal to End. That is why
  // the order check below allows equality.
  for (int extent : {0, 1, 63, 64, 65, 600, 768, 1080, 1201}) {
    const auto bands = GradientBands(extent, 0x00FF0000, 0);
    ASSERT_EQ(bands.size(), 64u) << extent;
    EXPECT_EQ(bands.front().Start, 0) << extent;
    EXPECT_EQ(bands.back().End, extent) << extent;
    for (size_t k = 1; k < bands.size(); ++k) {
      EXPECT_EQ(bands[k].Start, bands[k - 1].End) << extent << " band " << k;
      EXPECT_LE(bands[k].Start, bands[k].End) << extent << " band " << k;
    }
  }
}

TEST(GradientBands, ColoursRunFromTheFirstToTheSecond) {
  // Colours hold red in the lowest byte and blue in the third. Band k mixes with k / 63, not k /
  // 64, so bands 0 and 63 hit both colours exactly.
  struct Case { uint32_t c1, c2; int k; uint32_t want; };
  const Case cases[] = {
      {0x00FF0000, 0x00000000, 0, 0x00FF0000},
      {0x00FF0000, 0x00000000, 63, 0x00000000},
      {0x00FF0000, 0x00000000, 1, 0x00FB0000},    // 255 - 255 * 1 / 63 = 251
      {0x00000000, 0x00FFFFFF, 62, 0x00FAFAFA},   // 255 * 62 / 63 = 250
      {0x000000FF, 0x00FF0000, 31, 0x007D0082},   // red 255 + (0 - 255) * 31 / 63 = 130 (truncated toward zero), blue 125
      {0x00123456, 0x00123456, 40, 0x00123456},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GradientBands(768, c.c1, c.c2)[c.k].Color, c.want) << std::hex << c.c1 << " " << c.c2 << " " << c.k;
}

}  // namespace
}  // namespace orvo
