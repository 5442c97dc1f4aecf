// Writes one compressed block in the layout TCompressedBlockReader reads (see
// CompressedBlockReader.h): the header is reserved first and filled in by Finish,
// when StoredSize is known.
#pragma once
#include <cstdint>
#include <memory>

#include "base/ByteStream.h"
#include "formats/CompressedBlockReader.h"
#include "formats/Compressor.h"

namespace orvo {

class TCompressedBlockWriter {
public:
  // With an empty factory the block is not compressed (Compressed = 0) and the
  // chunks carry the data itself; otherwise Compressed = 1 and the chunks carry
  // the stream of the compressor the factory makes.
  explicit TCompressedBlockWriter(TByteStream& file, const TCompressorFactory& compressor = {});
  ~TCompressedBlockWriter();
  TCompressedBlockWriter(const TCompressedBlockWriter&) = delete;
  TCompressedBlockWriter& operator=(const TCompressedBlockWriter&) = delete;

  void Write(const void* data, uint32_t count);
  // Ends the stream, writes the last chunk and the header, and leaves the file
  // at the end of the block. A block that is never finished keeps a zero header,
  // which readers reject.
  void Finish();

private:
  void Put(const void* data, size_t count);
  void FlushChunk();

  TByteStream& file_;
  std::unique_ptr<TCustomCompressor> compressor_;
  uint64_t start_;
  uint64_t storedSize_ = 0;
  uint8_t chunk_[kBlockChunkSize];
  uint32_t chunkLen_ = 0;
  bool finished_ = false;
};

}  // namespace orvo
