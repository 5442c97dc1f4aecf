/*
 * Wraps a compressed block reader in the byte stream interface, for reading forward only. Reads
 * are passed to the decompressor and counted; writing, seeking and asking for the size raise an
 * exception.
 */
#include "setup/SetupDataBlocks.h"

#include "base/Exception.h"
#include "formats/CompressedBlockReader.h"
#include "formats/Decompressor.h"

namespace orvo {

namespace {

class TBlockStream : public TByteStream {
public:
  // The reader works on the caller's file, so the file must outlive this stream.
  explicit TBlockStream(TByteStream& file) : reader_(file, DecompressorClassOf(kCompressionLZMA)) {}
  uint32_t Read(void* buffer, uint32_t count) override {
    reader_.Read(buffer, count);  // all of it, or ECompressDataError
    position_ += count;
    return count;
  }
  void Write(const void*, uint32_t) override { throw Exception("Internal error: a setup data block is read-only"); }
  uint64_t Position() override { return position_; }
  uint64_t Size() override { throw Exception("Internal error: a setup data block has no known size"); }
  void Seek(uint64_t) override { throw Exception("Internal error: a setup data block is read in order"); }

private:
  TCompressedBlockReader reader_;
  // Counts decompressed bytes from the start of the block; it is not an offset in the file.
  uint64_t position_ = 0;
};

}  // namespace

std::unique_ptr<TByteStream> OpenSetupDataBlock(TByteStream& file) { return std::make_unique<TBlockStream>(file); }

}  // namespace orvo
