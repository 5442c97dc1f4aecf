/*
 * Sums the bytes passed to Add and prints progress only when the percentage has moved far enough
 * from shown_, which Done also reads to end a bar's line.
 */
#include "BuildProgress.h"

#include <algorithm>
#include <string>

#include "base/StrFormat.h"
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace orvo::pack {

std::string SizeText(uint64_t bytes) {
  if (bytes < 1024) return Format("%u bytes", unsigned(bytes));
  const double kib = double(bytes) / 1024.0;
  return kib < 1024.0 ? Format("%.1f KB", kib) : Format("%.1f MB", kib / 1024.0);
}

bool TBuildProgress::IsTerminal(FILE* f) {
#ifdef _WIN32
  return _isatty(_fileno(f)) != 0;
#else
  return isatty(fileno(f)) != 0;
#endif
}

void TBuildProgress::Add(uint64_t bytes) {
  done_ += bytes;
  // A total of zero counts as 100%, which avoids a division by zero, and bytes beyond the total
  // stay capped at 100.
  const int percent = total_ ? int(std::min<uint64_t>(100, done_ * 100 / total_)) : 100;
  if (terminal_) {
    if (percent == shown_) return;
    const int bar = percent * 30 / 100;
    // Padded, so that a shorter size text covers the longer one before it.
    std::fprintf(out_, "\r[%-30s] %3d%%  %-12s", std::string(size_t(bar), '#').c_str(), percent,
                 SizeText(done_).c_str());
    std::fflush(out_);
  } else {
    // One line for each ten percent entered: a jump from 12 to 37 prints 30% once, and 39 then
    // prints nothing.
    if (shown_ >= 0 && percent / 10 == shown_ / 10) return;
    if (shown_ < 0 && percent < 10) return;  // the first line at 10%
    std::fprintf(out_, "progress: %d%% (%llu of %llu bytes)\n", percent / 10 * 10,
                 static_cast<unsigned long long>(done_), static_cast<unsigned long long>(total_));
  }
  shown_ = percent;
}

void TBuildProgress::Done() {
  if (terminal_ && shown_ >= 0) std::fprintf(out_, "\n");
}

}  // namespace orvo::pack
