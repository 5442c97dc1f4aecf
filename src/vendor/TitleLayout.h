// The layout decisions of a skinned page title, platform-free: how the title
// breaks into lines in its box, where the block stands, and the text's colour
// and size. Measuring and the character classes come from the caller.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

using TTextWidthFn = std::function<int(std::u16string_view text)>;
using TCanEndLineFn = std::function<bool(char16_t c)>;

struct TTitleLines {
  std::vector<std::u16string> Lines;
  int Top = 0;  // of the first line, in the title bitmap
};

// The title's box in a title bitmap of `width` pixels: left 74, top 0,
// right width - 20, bottom 50.
constexpr int kTitleBoxLeft = 74, kTitleBoxRightMargin = 20, kTitleBoxBottom = 50;

// Breaks `title` into lines of at most `boxWidth` pixels: CRLF breaks are
// kept; a line too wide is cut back to its last space or character that may
// end a line; one that cannot be cut is shortened to the longest prefix that
// fits with "..." after it (the rest of that paragraph is dropped). Lines stop
// when the next one (`lineHeight` high) would pass `boxHeight`. The block then
// stands (45 - block height) / 2 + 10 from the top.
TTitleLines LayoutTitleLines(std::u16string_view title, int boxWidth, int boxHeight, int lineHeight,
                             const TTextWidthFn& width, const TCanEndLineFn& canEndLine);

// Black text on a light red-region colour (red + green + blue above 339), else white.
bool TitleTextIsBlack(uint32_t redRegionColor);
// The larger of 10 points and the system's icon font size.
int TitleFontPoints(int iconFontPoints);

}  // namespace orvo
