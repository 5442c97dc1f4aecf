/*
 * Breaks a title into lines that fit a box and places the block, using widths the caller measures.
 * LayoutTitleLines takes the CRLF paragraphs in turn and looks for a break within the longest
 * prefix that fits, which LongestFit finds by bisection. Where no usable break exists, the line
 * ends in an ellipsis and the next paragraph follows.
 */
#include "vendor/TitleLayout.h"

#include <algorithm>

namespace orvo {

namespace {

// The longest prefix of `s` (in characters) that `fits` accepts; `fits` is
// monotone (a longer prefix is never narrower).
size_t LongestFit(std::u16string_view s, const std::function<bool(size_t)>& fits) {
  size_t lo = 0, hi = s.size();
  while (lo < hi) {
    // Rounding up keeps the loop moving: with lo = 3 and hi = 4, rounding down would test 3 again
    // and again once it fits.
    const size_t mid = (lo + hi + 1) / 2;
    if (fits(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

std::u16string_view TrimTrailingSpaces(std::u16string_view s) {
  while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
  return s;
}

}  // namespace

TTitleLines LayoutTitleLines(std::u16string_view title, int boxWidth, int boxHeight, int lineHeight,
                             const TTextWidthFn& width, const TCanEndLineFn& canEndLine) {
  TTitleLines out;
  // Counts the line about to be added: at a height of 20 in a box of 50, two lines fit and the
  // third stops the layout.
  const auto full = [&] { return static_cast<int>(out.Lines.size() + 1) * lineHeight > boxHeight; };
  size_t start = 0;
  bool stop = lineHeight <= 0;
  while (!stop && start <= title.size()) {
    size_t end = title.find(u"\r\n", start);
    if (end == std::u16string_view::npos) end = title.size();
    std::u16string_view rest = title.substr(start, end - start);
    for (;;) {
      if (full()) {
        stop = true;
        break;
      }
      if (width(rest) <= boxWidth) {
        out.Lines.emplace_back(rest);
        break;
      }
      const size_t fit = LongestFit(rest, [&](size_t n) { return width(rest.substr(0, n)) <= boxWidth; });
      size_t cut = 0;
      // k is the number of characters kept; the search goes backwards so that the line stays as
      // long as possible.
      for (size_t k = std::min(fit, rest.size() - 1); k >= 1; --k) {
        if (rest[k] == u' ' || rest[k - 1] == u' ' || (canEndLine && canEndLine(rest[k - 1]))) {
          cut = k;
          break;
        }
      }
      // A cut that would leave only spaces counts as no cut, or an empty line would be added.
      if (cut == 0 || TrimTrailingSpaces(rest.substr(0, cut)).empty()) {
        const size_t n = LongestFit(rest, [&](size_t m) {
          return width(std::u16string(rest.substr(0, m)) + u"...") <= boxWidth;
        });
        out.Lines.push_back(std::u16string(rest.substr(0, n)) + u"...");
        break;
      }
      out.Lines.emplace_back(TrimTrailingSpaces(rest.substr(0, cut)));
      rest.remove_prefix(cut);
      while (!rest.empty() && rest.front() == u' ') rest.remove_prefix(1);
      if (rest.empty()) break;
    }
    if (end == title.size()) break;
    start = end + 2;
  }
  const int block = static_cast<int>(out.Lines.size()) * lineHeight;
  // Two lines of 16 make a block of 32 and a top of (45 - 32) / 2 + 10 = 16.
  out.Top = (45 - block) / 2 + 10;
  return out;
}

bool TitleTextIsBlack(uint32_t c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) > 339; }

int TitleFontPoints(int iconFontPoints) { return std::max(10, iconFontPoints); }

}  // namespace orvo
