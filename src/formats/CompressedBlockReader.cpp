/*
 * Reads one block as a continuous byte stream. The constructor verifies the header, LoadNextChunk
 * brings in one chunk and checks its CRC, and ReadChunkStream joins the payloads, feeding either
 * Read directly or the decompressor through a callback. inBytesLeft_ tracks what remains in the
 * file, so the destructor can skip it; the file's position must therefore not be moved by others
 * while a reader exists.
 */
#include "formats/CompressedBlockReader.h"

#include <cstring>

#include "base/Crc32.h"
#include "base/Exception.h"

namespace orvo {
namespace {

[[noreturn]] void Corrupted() { throw ECompressDataError("Compressed block is corrupted"); }

// The top byte is widened to unsigned first, because shifting a value of 128 or more by 24 would
// reach the sign bit of int.
uint32_t GetLE32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

}  // namespace

TCompressedBlockReader::TCompressedBlockReader(TByteStream& file, TDecompressorClass decompressorClass)
    : file_(file) {
  uint8_t crc[4], header[5];
  if (file_.Read(crc, 4) != 4) Corrupted();
  if (file_.Read(header, 5) != 5) Corrupted();
  if (Crc32Of(header, 5) != GetLE32(crc)) Corrupted();
  uint32_t storedSize = GetLE32(header);
  if (file_.Position() + storedSize > file_.Size()) Corrupted();
  if (header[4] != 0) {
    if (!decompressorClass) throw ECompressInternalError("Compressed block has no decompressor");
    decompressor_ = decompressorClass([this](void* buffer, uint32_t count) { return ReadChunkStream(buffer, count); });
  }
  inBytesLeft_ = storedSize;
  initialized_ = true;
}

TCompressedBlockReader::~TCompressedBlockReader() {
  // Destroyed first, as its read callback points into this object.
  decompressor_.reset();
  if (!initialized_) return;
  try {
    file_.Seek(file_.Position() + inBytesLeft_);
  } catch (...) {
    // A failed seek surfaces at the next read of the file.
  }
}

void TCompressedBlockReader::LoadNextChunk() {
  if (inBytesLeft_ < 5) Corrupted();  // a chunk has its CRC and at least one byte
  uint8_t crc[4];
  file_.ReadExact(crc, 4);
  inBytesLeft_ -= 4;
  // StoredSize includes the chunk CRCs: 5000 is read as 4 + 4096 and then 4 + 896 bytes.
  uint32_t length = inBytesLeft_ < kBlockChunkSize ? inBytesLeft_ : kBlockChunkSize;
  file_.ReadExact(chunk_, length);
  inBytesLeft_ -= length;
  chunkPos_ = 0;
  chunkLeft_ = length;
  if (Crc32Of(chunk_, length) != GetLE32(crc)) Corrupted();
}

uint32_t TCompressedBlockReader::ReadChunkStream(void* buffer, uint32_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (count > 0) {
    if (chunkLeft_ == 0) {
      if (inBytesLeft_ == 0) break;
      LoadNextChunk();
    }
    uint32_t n = chunkLeft_ < count ? chunkLeft_ : count;
    std::memcpy(p + done, chunk_ + chunkPos_, n);
    chunkPos_ += n;
    chunkLeft_ -= n;
    done += n;
    count -= n;
  }
  return done;
}

void TCompressedBlockReader::Read(void* buffer, uint32_t count) {
  if (decompressor_) {
    decompressor_->DecompressTo(buffer, count);
  } else if (ReadChunkStream(buffer, count) != count) {
    Corrupted();
  }
}

}  // namespace orvo
