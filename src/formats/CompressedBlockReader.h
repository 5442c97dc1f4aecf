// Reads one compressed block: a 9-byte header followed by CRC-checked chunks.
//
//   offset 0  4 bytes  HeaderCRC   CRC-32 of the 5 bytes at offset 4
//   offset 4  4 bytes  StoredSize  bytes of chunk data after the header
//   offset 8  1 byte   Compressed  0 = the payload is the data itself,
//                                  else a stream for the block's decompressor
//   offset 9  chunks:  4-byte CRC-32 of the payload, then the payload: 4096
//                      bytes in every chunk but the last, which has 1..4096
//
// The payloads form one stream. The block ends StoredSize bytes after its
// header; the next block of the file starts there.
#pragma once
#include <cstdint>
#include <memory>

#include "base/ByteStream.h"
#include "formats/Decompressor.h"

namespace orvo {

constexpr uint32_t kBlockHeaderSize = 9;
constexpr uint32_t kBlockChunkSize = 4096;

class TCompressedBlockReader {
public:
  // Reads and checks the header at the file's position; `decompressorClass` is
  // used only if the block is compressed. Raises ECompressDataError
  // "Compressed block is corrupted" for a short or damaged header and for a
  // block longer than what the file still holds.
  TCompressedBlockReader(TByteStream& file, TDecompressorClass decompressorClass);
  // Leaves the file at the end of the block, however much was read.
  ~TCompressedBlockReader();
  TCompressedBlockReader(const TCompressedBlockReader&) = delete;
  TCompressedBlockReader& operator=(const TCompressedBlockReader&) = delete;

  // Fills exactly `count` bytes of block data (decompressed if the block is
  // compressed) or raises.
  void Read(void* buffer, uint32_t count);

  bool Compressed() const { return decompressor_ != nullptr; }

private:
  uint32_t ReadChunkStream(void* buffer, uint32_t count);
  void LoadNextChunk();

  TByteStream& file_;
  std::unique_ptr<TCustomDecompressor> decompressor_;
  uint32_t inBytesLeft_ = 0;  // bytes of the block not yet taken from the file
  bool initialized_ = false;
  uint8_t chunk_[kBlockChunkSize];
  uint32_t chunkPos_ = 0;
  uint32_t chunkLeft_ = 0;
};

}  // namespace orvo
