/*
 * Inflates a zlib stream through functions bound at run time, pulling compressed input from the
 * read callback in pieces of at most one buffer. The constructor starts the library's stream
 * state, DecompressTo() resumes it on each call, ResetStream() restarts it and the destructor
 * releases it. The functions must be bound before an object is built.
 */
#include "formats/ZDecompressor.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "base/Exception.h"
#include "base/StrFormat.h"

namespace orvo {
namespace {

// zlib's result codes as the decoder loop sees them.
constexpr int kZOk = 0, kZStreamEnd = 1, kZDataError = -3, kZMemError = -4, kZBufError = -5;

// The record size inflateInit_ is told: zlib checks it against its own.
constexpr int kZStreamRecSize = sizeof(TZStreamRec);
static_assert(sizeof(void*) != 4 || kZStreamRecSize == 56, "z_stream is 56 bytes on 32-bit");

void* ZAlloc(void*, unsigned items, unsigned size) {
  // Null instead of an exception: the library reports its out-of-memory code.
  uint64_t n = static_cast<uint64_t>(items) * size;
  // The product is formed in 64 bits so that it cannot wrap where size_t has 32.
  if (n == 0 || n > SIZE_MAX) return nullptr;
  return std::malloc(static_cast<size_t>(n));
}

void ZFree(void*, void* address) { std::free(address); }

int Check(int code, std::initializer_list<int> acceptable) {
  if (code == kZMemError) throw std::bad_alloc();
  for (int c : acceptable)
    if (code == c) return code;
  throw ECompressInternalError(Format("zlib: Internal error. Code %d", code));
}

const TZlibDecompressFunctions& Functions() {
  const TZlibDecompressFunctions& f = ZlibDecompressFunctions();
  if (!f.Bound()) throw ECompressInternalError("zlib: Decompression functions are not bound");
  return f;
}

[[noreturn]] void Corrupted() { throw ECompressDataError("zlib: Compressed data is corrupted"); }

}  // namespace

TZDecompressor::TZDecompressor(TDataReadProc dataReadProc)
    : TCustomDecompressor(std::move(dataReadProc)), buffer_(new uint8_t[kDecompressInputBufferSize]) {
  std::memset(&strm_, 0, sizeof(strm_));
  strm_.zalloc = ZAlloc;
  strm_.zfree = ZFree;
  strm_.next_in = buffer_.get();
  strm_.avail_in = 0;
  Check(Functions().InflateInit(&strm_, "1.2.1", kZStreamRecSize), {kZOk});
  initialized_ = true;
}

TZDecompressor::~TZDecompressor() {
  if (initialized_) ZlibDecompressFunctions().InflateEnd(&strm_);
}

void TZDecompressor::DecompressTo(void* buffer, uint32_t count) {
  const TZlibDecompressFunctions& f = Functions();
  strm_.next_out = static_cast<uint8_t*>(buffer);
  strm_.avail_out = count;
  while (strm_.avail_out > 0) {
    // A stream may end exactly at the last byte asked for; wanting more after that is an error.
    if (reachedEnd_) Corrupted();
    if (strm_.avail_in == 0) {
      strm_.next_in = buffer_.get();
      // With no input left, avail_in stays 0 and Inflate, once it can make no progress, answers
      // kZBufError; this is how truncated input shows.
      strm_.avail_in = ReadData(buffer_.get(), kDecompressInputBufferSize);
    }
    // Data and buffer errors pass Check() so that they raise ECompressDataError below, not the
    // internal error.
    int code = Check(f.Inflate(&strm_, 0), {kZOk, kZStreamEnd, kZDataError, kZBufError});
    if (code == kZStreamEnd) reachedEnd_ = true;
    if (code == kZDataError || code == kZBufError) Corrupted();
  }
}

void TZDecompressor::ResetStream() {
  // Input still buffered is dropped, so the next DecompressTo() begins with a fresh ReadData().
  strm_.next_in = buffer_.get();
  strm_.avail_in = 0;
  Check(Functions().InflateReset(&strm_), {kZOk});
  reachedEnd_ = false;
}

}  // namespace orvo
