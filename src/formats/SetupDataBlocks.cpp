#include "formats/SetupDataBlocks.h"

#include <limits>

#include "formats/CompressedBlockReader.h"
#include "formats/LZMADecompressor.h"
#include "formats/SetupRecordIO.h"

namespace orvo {

namespace {
// The block's data as a read-only stream. The block reader fills every request
// exactly or raises, so a read never comes back short.
class TBlockReadStream : public TByteStream {
public:
  explicit TBlockReadStream(TByteStream& file) : reader_(file, NewDecompressor<TLZMADecompressor>) {}
  uint32_t Read(void* buffer, uint32_t count) override {
    reader_.Read(buffer, count);
    position_ += count;
    return count;
  }
  void Write(const void*, uint32_t) override { throw Exception("Internal error: a block reader cannot write"); }
  uint64_t Position() override { return position_; }
  // The decompressed size is not known ahead.
  uint64_t Size() override { return kUnknownStreamSize; }
  void Seek(uint64_t) override { throw Exception("Internal error: a block reader cannot seek"); }

private:
  TCompressedBlockReader reader_;
  uint64_t position_ = 0;
};
}  // namespace

TBlockReaderFactory SetupBlockReader() {
  return [](TByteStream& file) -> std::unique_ptr<TByteStream> { return std::make_unique<TBlockReadStream>(file); };
}

}  // namespace orvo
