// Pixel arithmetic of the skinned backgrounds: premultiplication, blending,
// region recolouring and the nine-part frame.
#include <gtest/gtest.h>

#include "vendor/SkinPixels.h"

using namespace orvo;

TEST(SkinPixels, Premultiply) {
  struct Case {
    uint32_t in, out;
  } cases[] = {
      {MakePixel(255, 255, 255, 255), MakePixel(255, 255, 255, 255)},  // opaque keeps its colour
      {MakePixel(200, 100, 50, 255), MakePixel(200, 100, 50, 255)},
      {MakePixel(200, 100, 50, 0), MakePixel(0, 0, 0, 0)},
      {MakePixel(200, 100, 50, 128), MakePixel(100, 50, 25, 128)},
      {MakePixel(255, 1, 2, 1), MakePixel(1, 0, 0, 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(PremultiplyPixel(c.in), c.out) << std::hex << c.in;
}

TEST(SkinPixels, BlendSourceOver) {
  struct Case {
    uint32_t target, source;
    uint8_t constant;
    uint32_t out;
  } cases[] = {
      {MakePixel(10, 20, 30, 255), MakePixel(200, 100, 50, 255), 255, MakePixel(200, 100, 50, 255)},
      {MakePixel(10, 20, 30, 255), MakePixel(0, 0, 0, 0), 255, MakePixel(10, 20, 30, 255)},
      {MakePixel(255, 255, 255, 255), MakePixel(0, 0, 0, 128), 255, MakePixel(127, 127, 127, 255)},
      {MakePixel(0, 0, 0, 0), MakePixel(100, 50, 25, 128), 255, MakePixel(100, 50, 25, 128)},
      {MakePixel(100, 100, 100, 255), MakePixel(200, 200, 200, 255), 128, MakePixel(150, 150, 150, 255)},
      {MakePixel(100, 100, 100, 255), MakePixel(200, 200, 200, 255), 0, MakePixel(100, 100, 100, 255)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BlendPixel(c.target, c.source, c.constant), c.out) << std::hex << c.target << " " << c.source;
}

TEST(SkinPixels, ChannelPatterns) {
  EXPECT_EQ(ChannelPattern(MakePixel(200, 0, 0, 255)), unsigned(rpRed));
  EXPECT_EQ(ChannelPattern(MakePixel(200, 10, 10, 0)), unsigned(rpRed));  // 10 counts as off
  EXPECT_EQ(ChannelPattern(MakePixel(200, 11, 0, 0)), unsigned(rpYellow));
  EXPECT_EQ(ChannelPattern(MakePixel(12, 12, 12, 0)), unsigned(rpGrey));
  EXPECT_EQ(ChannelPattern(MakePixel(0, 0, 200, 0)), 1u);
}

TEST(SkinPixels, RecolorRegion) {
  const uint32_t lightBlue = 0xFBE7B3;  // R 179, G 231, B 251
  struct Case {
    uint32_t in;
    unsigned pattern;
    uint32_t color, out;
  } cases[] = {
      // Shading kept: a = 250, luminance 215 against 220, d = -15 spread -5/-5/-5.
      {MakePixel(250, 250, 0, 77), rpYellow, lightBlue, MakePixel(174, 226, 246, 77)},
      // Bright yellow with a little blue: the brightness clamps at 255 instead of
      // wrapping round to black.
      {MakePixel(255, 255, 10, 255), rpYellow, lightBlue, MakePixel(178, 230, 250, 255)},
      {MakePixel(255, 10, 10, 255), rpRed, lightBlue, MakePixel(178, 230, 250, 255)},
      // A dark red pixel: red and green run out at 0 and hand the rest on to blue.
      {MakePixel(20, 0, 0, 255), rpRed, 0xF0C80A, MakePixel(0, 0, 36, 255)},
      // Other patterns stay as they are.
      {MakePixel(250, 250, 0, 255), rpRed, lightBlue, MakePixel(250, 250, 0, 255)},
      {MakePixel(0, 0, 0, 255), rpGrey, lightBlue, MakePixel(0, 0, 0, 255)},
      // Grey at full brightness taking white.
      {MakePixel(255, 255, 255, 200), rpGrey, 0xFFFFFF, MakePixel(254, 254, 254, 200)},
  };
  for (const Case& c : cases) {
    uint32_t p = c.in;
    RecolorRegion(&p, 1, c.pattern, c.color);
    EXPECT_EQ(p, c.out) << std::hex << c.in << " -> " << p;
  }
}

TEST(SkinPixels, NinePartFrame) {
  // Template 60 x 140: corners 20 x 50, edges 20 wide and 40 high.
  const std::vector<TSkinBlit> b = NinePartBlits(60, 140, 10, 10, 100, 200);
  const std::vector<TSkinBlit> want = {
      {0, 0, 20, 50, 10, 10},    {40, 0, 20, 50, 90, 10},     {0, 90, 20, 50, 10, 160},   {40, 90, 20, 50, 90, 160},
      {20, 0, 20, 50, 30, 10},   {20, 0, 20, 50, 50, 10},     {20, 0, 20, 50, 70, 10},    // top
      {20, 90, 20, 50, 30, 160}, {20, 90, 20, 50, 50, 160},   {20, 90, 20, 50, 70, 160},  // bottom
      {0, 50, 20, 40, 10, 60},   {0, 50, 20, 40, 10, 100},    {0, 50, 20, 20, 10, 140},   // left, last cut
      {40, 50, 20, 40, 90, 60},  {40, 50, 20, 40, 90, 100},   {40, 50, 20, 20, 90, 140},  // right
  };
  EXPECT_EQ(b, want);
  // A cut top edge: 45 pixels of 20-pixel tiles.
  const std::vector<TSkinBlit> c = NinePartBlits(60, 140, 0, 0, 85, 100);
  ASSERT_EQ(c.size(), 4u + 3 + 3);
  EXPECT_EQ(c[6], (TSkinBlit{20, 0, 5, 50, 60, 0}));
  // Smaller than the corners: the corners only.
  EXPECT_EQ(NinePartBlits(60, 140, 0, 0, 30, 60).size(), 4u);
  EXPECT_TRUE(NinePartBlits(60, 140, 0, 0, 0, 60).empty());
}

TEST(SkinPixels, BuiltInTemplateRegions) {
  const std::vector<uint32_t> t = BuiltInTemplatePixels();
  ASSERT_EQ(t.size(), size_t(kSkinTemplateWidth) * kSkinTemplateHeight);
  const auto at = [&](int x, int y) { return t[size_t(y) * kSkinTemplateWidth + x]; };
  EXPECT_EQ(PixelA(at(0, 0)), 0u);  // rounded corner
  EXPECT_EQ(ChannelPattern(at(30, 20)), unsigned(rpYellow));
  EXPECT_EQ(ChannelPattern(at(30, 48)), unsigned(rpRed));
  EXPECT_EQ(ChannelPattern(at(30, 100)), unsigned(rpGrey));
  EXPECT_EQ(PixelA(at(30, 100)), 255u);
}
