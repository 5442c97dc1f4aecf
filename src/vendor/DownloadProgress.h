// The download's progress figures, platform-free: what the installing page's
// progress texts and bar show for `received` of `total` bytes after
// `elapsedMs`. Sizes are 64-bit; a total the server did not give (or gave as
// a negative number) is 0 here, and then nothing is reported.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

struct TDownloadFigures {
  int64_t Percent = 0;           // 0..100, also when more arrived than announced
  int64_t RemainingSeconds = 0;  // at the current rate, never negative
  int64_t BytesPerSecond = 0;    // received / elapsed seconds (at least one second)
  int BarMax = 0, BarPosition = 0;  // kilobytes, within the bar's int range
  std::string RemainingText;     // "%2.2d:%2.2d:%2.2d": hours, minutes, seconds
};

// The figures to show, or false when nothing is to be reported: no total, or
// less than a whole second since the start.
bool ComputeDownloadFigures(int64_t received, int64_t total, int64_t elapsedMs, TDownloadFigures& out);

// Fills a C-style template from outside data without a format engine: each
// "%s" or "%d" takes the next argument (none left: empty), "%%" gives "%", any
// other "%" stays as it is.
std::string FillCStyleTemplate(std::string_view templ, const std::vector<std::string>& args);

}  // namespace orvo
