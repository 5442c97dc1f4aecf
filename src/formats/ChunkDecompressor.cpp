/*
 * Supplies the default decompressor factory, which makes only the stored method and raises
 * ECompressInternalError for other method numbers.
 */
#include "formats/ChunkDecompressor.h"

#include "base/Exception.h"
#include "base/StrFormat.h"

namespace orvo {
namespace {

// The stored method: the stream is the data itself.
class TStoredChunkDecompressor : public TChunkDecompressor {
public:
  explicit TStoredChunkDecompressor(TChunkReadProc read) : read_(std::move(read)) {}
  void DecompressTo(void* buffer, uint32_t count) override {
    auto p = static_cast<uint8_t*>(buffer);
    // The callback may deliver less than was asked, so reading goes on until the count is met; a
    // return of 0 before that means the stream is too short.
    while (count) {
      uint32_t n = read_(p, count);
      if (n == 0) throw ECompressDataError("Unexpected end of stream");
      p += n;
      count -= n;
    }
  }
  // Nothing is buffered between calls, so there is no state to drop.
  void ResetStream() override {}

private:
  TChunkReadProc read_;
};

}  // namespace

const TChunkDecompressorFactory& DefaultChunkDecompressorFactory() {
  static const TChunkDecompressorFactory factory = [](uint8_t method, TChunkReadProc read)
      -> std::unique_ptr<TChunkDecompressor> {
    if (method == 0) return std::make_unique<TStoredChunkDecompressor>(std::move(read));
    throw ECompressInternalError(Format("Unknown compression method %u", unsigned(method)));
  };
  return factory;
}

}  // namespace orvo
