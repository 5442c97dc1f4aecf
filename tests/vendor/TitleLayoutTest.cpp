// The title's lines and place, measured with a fixed-width stand-in font.
#include <gtest/gtest.h>

#include "vendor/TitleLayout.h"

using namespace orvo;

namespace {
// Each UTF-16 unit counts as 7 wide, so a 100-wide box holds 14 characters (98) and the expected
// lines can be checked by counting.
int Width7(std::u16string_view s) { return 7 * static_cast<int>(s.size()); }
bool DashEnds(char16_t c) { return c == u'-'; }
}  // namespace

TEST(TitleLayout, Cases) {
  struct Case {
    const char* name;
    std::u16string title;
    // The box is 50 high: three 16-high lines (48) fit, a fourth (64) does not, and a 30-high font
    // leaves room for one. In these cases words past the last line are dropped without dots; the
    // dots mark a single word too wide for the box, as in "Donaudampfs...", 14 characters.
    int boxWidth, lineHeight;
    std::vector<std::u16string> lines;
    int top;
  } cases[] = {
      {"fits", u"Welcome", 100, 16, {u"Welcome"}, 24},
      {"wraps at spaces", u"Select Destination Location", 100, 16, {u"Select", u"Destination", u"Location"}, 9},
      {"stops at the bottom", u"Select Destination Location Now Please", 100, 16,
       {u"Select", u"Destination", u"Location Now"}, 9},
      {"fourth line left out", u"aa bb cc dd", 14, 16, {u"aa", u"bb", u"cc"}, 9},
      {"unbreakable word", u"Donaudampfschifffahrtsgesellschaft", 100, 16, {u"Donaudampfs..."}, 24},
      {"word after a fitting one", u"Vexil Donaudampfschifffahrtsgesellschaft", 100, 16,
       {u"Vexil", u"Donaudampfs..."}, 16},
      {"CRLF kept", u"A\r\nB", 100, 16, {u"A", u"B"}, 16},
      {"empty paragraph", u"A\r\n\r\nB", 100, 16, {u"A", u"", u"B"}, 9},
      {"breaks after a line-ending character", u"ab-cdefghijk", 70, 16, {u"ab-", u"cdefghijk"}, 16},
      {"tall font: one line", u"Select Destination", 100, 30, {u"Select"}, 17},
      {"box narrower than a character", u"Hello", 5, 16, {u"..."}, 24},
      {"blanks between words", u"Select      Destination", 100, 16, {u"Select", u"Destination"}, 16},
  };
  for (const Case& c : cases) {
    const TTitleLines got = LayoutTitleLines(c.title, c.boxWidth, 50, c.lineHeight, Width7, DashEnds);
    EXPECT_EQ(got.Lines, c.lines) << c.name;
    EXPECT_EQ(got.Top, c.top) << c.name;
  }
}

TEST(TitleLayout, EllipsisFitsTheBox) {
  // Starts at 21, the width of the three dots alone, and ends at 196, below the word's 34 x 7 =
  // 238, so each width forces a cut.
  for (int w = 21; w < 200; w += 7) {
    const TTitleLines got = LayoutTitleLines(u"Donaudampfschifffahrtsgesellschaft", w, 50, 16, Width7, DashEnds);
    // Fatal on failure, because the checks below index the first line.
    ASSERT_EQ(got.Lines.size(), 1u);
    EXPECT_LE(Width7(got.Lines[0]), w);
    EXPECT_EQ(got.Lines[0].substr(got.Lines[0].size() - 3), u"...");
  }
}

TEST(TitleLayout, TextColourAndSize) {
  EXPECT_TRUE(TitleTextIsBlack(0xFBE7B3));   // sum 661
  EXPECT_FALSE(TitleTextIsBlack(0x402000));  // dark
  EXPECT_FALSE(TitleTextIsBlack(0x717171));  // 113 x 3 = 339
  // The channel sum decides: 113 + 113 + 114 = 340 is the first to give black.
  EXPECT_TRUE(TitleTextIsBlack(0x717172));   // 340
  EXPECT_EQ(TitleFontPoints(8), 10);
  EXPECT_EQ(TitleFontPoints(12), 12);
}
