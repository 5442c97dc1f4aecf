/*
 * Turns byte counts and elapsed time into the figures a progress display needs, and fills text
 * templates with ready-made strings. The two functions share no state; a caller formats the
 * figures and passes them as arguments. With 2560 of 10240 bytes after 2500 ms, the whole seconds
 * are 2, the rate 1280, the percentage 25, the remaining time "00:00:06" and the bar 2 of 10.
 */
#include "vendor/DownloadProgress.h"

#include <climits>
#include <cstdio>

namespace orvo {

namespace {
int ToBar(int64_t kb) { return kb > INT_MAX ? INT_MAX : static_cast<int>(kb < 0 ? 0 : kb); }
}  // namespace

bool ComputeDownloadFigures(int64_t received, int64_t total, int64_t elapsedMs, TDownloadFigures& out) {
  // Also keeps both divisors below, `total` and `seconds`, above zero. `out` is left untouched on
  // false.
  if (total <= 0 || elapsedMs < 1000) return false;
  if (received < 0) received = 0;
  const int64_t seconds = elapsedMs / 1000;
  out.BytesPerSecond = received / seconds;
  // A stalled download counts as one byte per second, which avoids dividing by zero.
  const int64_t rate = out.BytesPerSecond < 1 ? 1 : out.BytesPerSecond;
  const int64_t shown = received > total ? total : received;
  // received * 100 overflows only past 92 petabytes; wider arithmetic there.
  out.Percent = shown > INT64_MAX / 100
                    ? static_cast<int64_t>(static_cast<long double>(shown) * 100 / static_cast<long double>(total))
                    : shown * 100 / total;
  out.RemainingSeconds = (total - shown) / rate;
  const int64_t h = out.RemainingSeconds / 3600, m = out.RemainingSeconds / 60 % 60, s = out.RemainingSeconds % 60;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%2.2lld:%2.2lld:%2.2lld", static_cast<long long>(h), static_cast<long long>(m),
                static_cast<long long>(s));
  out.RemainingText = buf;
  out.BarMax = ToBar(total / 1024);
  out.BarPosition = ToBar(shown / 1024);
  return true;
}

std::string FillCStyleTemplate(std::string_view templ, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < templ.size(); ++i) {
    const char c = templ[i];
    if (c == '%' && i + 1 < templ.size()) {
      const char d = templ[i + 1];
      if (d == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (d == 's' || d == 'd') {
        if (next < args.size()) out += args[next];
        ++next;
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace orvo
