// The compressor interface the file data writer fills chunks through: data goes
// in with Compress, the compressed stream comes out through the write callback,
// Finish ends the stream.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace orvo {

using TChunkWriteProc = std::function<void(const void* data, uint32_t count)>;

class TChunkCompressor {
public:
  virtual ~TChunkCompressor() = default;
  virtual void Compress(const void* data, uint32_t count) = 0;
  // Flushes everything and ends the stream; nothing may be compressed afterwards.
  virtual void Finish() = 0;
};

// Makes the compressor of compression method `method` (0 stored, 1 zlib, 2 bzip2, 3 LZMA).
using TChunkCompressorFactory =
    std::function<std::unique_ptr<TChunkCompressor>(uint8_t method, TChunkWriteProc write)>;
const TChunkCompressorFactory& DefaultChunkCompressorFactory();

}  // namespace orvo
