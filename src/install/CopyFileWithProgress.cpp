/*
 * Copies the whole source from its start, whatever the stream positions were, and keeps the shared
 * install progress in step.
 */
#include "install/CopyFileWithProgress.h"

#include <algorithm>
#include <vector>

#include "install/InstallStatus.h"

namespace orvo {

void CopyFileWithProgress(TByteStream& source, TByteStream& dest, uint64_t sizeToAccount) {
  const uint64_t endValue = InstallProgress + sizeToAccount;
  const uint64_t size = source.Size();
  // A full disk fails before any data is written.
  dest.Seek(size);
  dest.Truncate();
  dest.Seek(0);
  source.Seek(0);
  std::vector<uint8_t> buffer(65536);
  uint64_t left = size;
  while (left > 0) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, buffer.size()));
    source.ReadExact(buffer.data(), n);
    dest.Write(buffer.data(), n);
    left -= n;
    // A 100 KB file accounted as 80 KB moves the counter by 64 KB, then only to 80.
    SetInstallProgress(std::min(InstallProgress + n, endValue));
    ProcessInstallEventsWhileCopying();
  }
  SetInstallProgress(endValue);
}

}  // namespace orvo
