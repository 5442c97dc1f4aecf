/*
 * Estimates whether data is worth compressing: a sample of at most 96 KB is taken, run through a
 * trial compressor that only counts its output, and compared with a limit. Sampling leaves the
 * stream at its beginning.
 */
#include "formats/Compressibility.h"

#include <algorithm>

namespace orvo {
namespace {
constexpr uint64_t kPiece = 32 * 1024;
}

std::vector<uint8_t> ReadCompressibilitySample(TByteStream& data) {
  const uint64_t size = data.Size();
  std::vector<uint8_t> sample;
  auto take = [&](uint64_t at, uint64_t count) {
    data.Seek(at);
    const size_t old = sample.size();
    sample.resize(old + size_t(count));
    uint32_t n = data.Read(sample.data() + old, uint32_t(count));
    sample.resize(old + n);
  };
  if (size <= 3 * kPiece) {
    take(0, size);
  } else {
    take(0, kPiece);
    // Centred on the middle: for 1 MB this piece starts at 507904.
    take(size / 2 - kPiece / 2, kPiece);
    take(size - kPiece, kPiece);
  }
  data.Seek(0);
  return sample;
}

bool SampleShrinks(const std::vector<uint8_t>& sample, const TCompressorFactory& trial, double limit) {
  // An empty sample counts as shrinking, without a trial.
  if (sample.empty()) return true;
  uint64_t out = 0;
  auto c = trial([&out](const void*, size_t count) { out += count; });
  c->Compress(sample.data(), sample.size());
  c->Finish();
  return double(out) < limit * double(sample.size());
}

}  // namespace orvo
