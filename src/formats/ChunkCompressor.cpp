/*
 * Supplies the default compressor factory, which makes only the stored method: its compressor
 * passes the data straight to the write callback, and a method number other than 0 raises
 * ECompressInternalError.
 */
#include "formats/ChunkCompressor.h"

#include "base/Exception.h"
#include "base/StrFormat.h"

namespace orvo {
namespace {

class TStoredChunkCompressor : public TChunkCompressor {
public:
  explicit TStoredChunkCompressor(TChunkWriteProc write) : write_(std::move(write)) {}
  void Compress(const void* data, uint32_t count) override {
    // An empty call is dropped here, so the callback is not run with a zero count.
    if (count) write_(data, count);
  }
  void Finish() override {}

private:
  TChunkWriteProc write_;
};

}  // namespace

const TChunkCompressorFactory& DefaultChunkCompressorFactory() {
  static const TChunkCompressorFactory factory = [](uint8_t method, TChunkWriteProc write)
      -> std::unique_ptr<TChunkCompressor> {
    if (method == 0) return std::make_unique<TStoredChunkCompressor>(std::move(write));
    throw ECompressInternalError(Format("Unknown compression method %u", unsigned(method)));
  };
  return factory;
}

}  // namespace orvo
