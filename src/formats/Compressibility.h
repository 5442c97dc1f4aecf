// Whether a file's data is worth compressing. Already-compressed data (images,
// archives, media) does not shrink, and decoding it costs the installation far
// more than reading it stored, so the builder tries a fast compressor on a few
// samples of the file and stores the file when they do not shrink.
#pragma once
#include <cstdint>
#include <vector>

#include "base/ByteStream.h"
#include "formats/Compressor.h"

namespace orvo {

// Up to three pieces of 32 KB, from the start, the middle and the end of the
// stream (all of it when it is smaller); the stream is left at position 0.
std::vector<uint8_t> ReadCompressibilitySample(TByteStream& data);

// True when `trial` makes `sample` smaller than `limit` times its size. An
// empty sample counts as compressible (nothing is lost either way).
bool SampleShrinks(const std::vector<uint8_t>& sample, const TCompressorFactory& trial, double limit = 0.97);

}  // namespace orvo
