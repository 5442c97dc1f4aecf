// The decompressor interface the extractor reads chunk streams through: made
// with a read callback that supplies the chunk's (decrypted) stream, asked for
// exactly N bytes at a time, reset between chunks.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace orvo {

// Places up to `count` bytes of compressed input; 0 means the input has ended.
using TChunkReadProc = std::function<uint32_t(void* buffer, uint32_t count)>;

class TChunkDecompressor {
public:
  virtual ~TChunkDecompressor() = default;
  // Produces exactly `count` bytes or raises (ECompressDataError when the data is damaged).
  virtual void DecompressTo(void* buffer, uint32_t count) = 0;
  // Drops the stream state so that the next DecompressTo starts a new stream.
  virtual void ResetStream() = 0;
};

// Makes the decompressor of compression method `method` (0 stored, 1 zlib, 2 bzip2, 3 LZMA).
using TChunkDecompressorFactory =
    std::function<std::unique_ptr<TChunkDecompressor>(uint8_t method, TChunkReadProc read)>;
const TChunkDecompressorFactory& DefaultChunkDecompressorFactory();

}  // namespace orvo
