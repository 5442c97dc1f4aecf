/*
 * Writes a block by collecting output in a 4096-byte buffer and emitting each chunk behind its
 * CRC. Write sends data to Put, directly or by way of the compressor, whose callback is also Put.
 * Finish must be called to complete the block, and it needs a file that can seek back to the
 * header.
 */
#include "formats/CompressedBlockWriter.h"

#include <cstring>

#include "base/Crc32.h"
#include "base/Exception.h"

namespace orvo {
namespace {

void PutLE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

TCompressedBlockWriter::TCompressedBlockWriter(TByteStream& file, const TCompressorFactory& compressor)
    : file_(file), start_(file.Position()) {
  if (compressor) compressor_ = compressor([this](const void* data, size_t count) { Put(data, count); });
  uint8_t header[kBlockHeaderSize] = {};
  file_.Write(header, kBlockHeaderSize);
}

TCompressedBlockWriter::~TCompressedBlockWriter() = default;

void TCompressedBlockWriter::FlushChunk() {
  if (chunkLen_ == 0) return;
  // The sum is 64-bit and cannot wrap here, so a total that would not fit the header's 32-bit
  // field is caught before anything is written.
  if (storedSize_ + 4 + chunkLen_ > 0xFFFFFFFFu) throw ECompressError("Compressed block is too large");
  uint8_t crc[4];
  PutLE32(crc, Crc32Of(chunk_, chunkLen_));
  file_.Write(crc, 4);
  file_.Write(chunk_, chunkLen_);
  storedSize_ += 4 + chunkLen_;
  chunkLen_ = 0;
}

void TCompressedBlockWriter::Put(const void* data, size_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (count > 0) {
    // A full chunk waits until more data comes, so exactly 4096 bytes make one chunk, with no
    // empty one after it.
    if (chunkLen_ == kBlockChunkSize) FlushChunk();
    size_t n = kBlockChunkSize - chunkLen_;
    if (n > count) n = count;
    std::memcpy(chunk_ + chunkLen_, p, n);
    chunkLen_ += static_cast<uint32_t>(n);
    p += n;
    count -= n;
  }
}

void TCompressedBlockWriter::Write(const void* data, uint32_t count) {
  if (finished_) throw ECompressError("Compressed block already finished");
  if (compressor_)
    compressor_->Compress(data, count);
  else
    Put(data, count);
}

void TCompressedBlockWriter::Finish() {
  if (finished_) return;
  finished_ = true;
  // Ending the compressor may still produce output through Put, so it precedes the last flush.
  if (compressor_) compressor_->Finish();
  FlushChunk();
  uint8_t header[kBlockHeaderSize];
  PutLE32(header + 4, static_cast<uint32_t>(storedSize_));
  header[8] = compressor_ ? 1 : 0;
  PutLE32(header, Crc32Of(header + 4, 5));
  uint64_t end = file_.Position();
  file_.Seek(start_);
  file_.Write(header, kBlockHeaderSize);
  file_.Seek(end);
}

}  // namespace orvo
