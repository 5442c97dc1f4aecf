/*
 * Decompresses a bzip2 stream through the bound library functions, fetching input with ReadData
 * and filling exactly the output size asked for. strm_ keeps unused input between calls, so
 * successive DecompressTo calls continue one stream until ResetStream begins another. The
 * library's memory comes from one reserved region that Alloc hands out upwards.
 */
#include "formats/BZDecompressor.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "base/Exception.h"
#include "base/StrFormat.h"

namespace orvo {
namespace {

// bzip2's result codes as the decoder loop sees them.
constexpr int kBZOk = 0, kBZStreamEnd = 4, kBZMemError = -3, kBZDataError = -4, kBZDataErrorMagic = -5;

const TBZDecompressFunctions& Functions() {
  const TBZDecompressFunctions& f = BZDecompressFunctions();
  if (!f.Bound()) throw ECompressInternalError("bzlib: Decompression functions are not bound");
  return f;
}

[[noreturn]] void Corrupted() { throw ECompressDataError("bzlib: Compressed data is corrupted"); }

}  // namespace

void* TBZDecompressor::Alloc(void* opaque, int items, int size) {
  auto* self = static_cast<TBZDecompressor*>(opaque);
  if (items < 0 || size < 0) return nullptr;
  // Sizes are rounded up to a multiple of 4, so 10 bytes take 12. The product is formed in 64
  // bits, where two non-negative ints cannot overflow.
  uint64_t n = (static_cast<uint64_t>(items) * static_cast<uint64_t>(size) + 3) & ~uint64_t{3};
  if (self->nextFree_ + n > kBZReservedSize) {
    // The library only sees a null pointer; the flag lets Check tell an exhausted region from a
    // failed commit.
    self->tooMuchRequested_ = true;
    return nullptr;
  }
  if (!self->memory_->Commit(self->nextFree_, static_cast<size_t>(n))) return nullptr;
  void* p = self->memory_->Base() + self->nextFree_;
  self->nextFree_ += static_cast<size_t>(n);
  return p;
}

// Memory comes back only with ResetStream and destruction.
void TBZDecompressor::Free(void*, void*) {}

int TBZDecompressor::Check(int code, std::initializer_list<int> acceptable) {
  // Tested before the code, or the library's memory error would hide the cause behind bad_alloc.
  if (tooMuchRequested_) {
    tooMuchRequested_ = false;
    throw ECompressInternalError("bzlib: Too much memory requested");
  }
  if (code == kBZMemError) throw std::bad_alloc();
  for (int c : acceptable)
    if (code == c) return code;
  throw ECompressInternalError(Format("bzlib: Internal error. Code %d", code));
}

TBZDecompressor::TBZDecompressor(TDataReadProc dataReadProc)
    : TCustomDecompressor(std::move(dataReadProc)),
      buffer_(new uint8_t[kDecompressInputBufferSize]),
      memory_(ReserveMemory(kBZReservedSize)) {
  std::memset(&strm_, 0, sizeof(strm_));
  strm_.bzalloc = &TBZDecompressor::Alloc;
  strm_.bzfree = &TBZDecompressor::Free;
  // Alloc gets this pointer back, so the object must stay at its address while the stream is open.
  strm_.opaque = this;
  strm_.next_in = reinterpret_cast<char*>(buffer_.get());
  strm_.avail_in = 0;
  Check(Functions().DecompressInit(&strm_, 0, 0), {kBZOk});
  initialized_ = true;
}

TBZDecompressor::~TBZDecompressor() {
  // Functions() is avoided here because it can throw, which a destructor must not do.
  if (initialized_) BZDecompressFunctions().DecompressEnd(&strm_);
}

void TBZDecompressor::DecompressTo(void* buffer, uint32_t count) {
  const TBZDecompressFunctions& f = Functions();
  strm_.next_out = static_cast<char*>(buffer);
  strm_.avail_out = count;
  while (static_cast<int32_t>(strm_.avail_out) > 0) {
    // Output is still wanted although the stream has ended, so the data is shorter than the caller
    // expects.
    if (reachedEnd_) Corrupted();
    if (strm_.avail_in == 0) {
      strm_.next_in = reinterpret_cast<char*>(buffer_.get());
      strm_.avail_in = ReadData(buffer_.get(), kDecompressInputBufferSize);
      if (strm_.avail_in == 0) Corrupted();
    }
    // Data errors are let through Check so that they are raised as corrupted data, not as an
    // internal error.
    int code = Check(f.Decompress(&strm_), {kBZOk, kBZStreamEnd, kBZDataError, kBZDataErrorMagic});
    if (code == kBZDataError || code == kBZDataErrorMagic) Corrupted();
    if (code == kBZStreamEnd) reachedEnd_ = true;
  }
}

void TBZDecompressor::ResetStream() {
  const TBZDecompressFunctions& f = Functions();
  strm_.next_in = reinterpret_cast<char*>(buffer_.get());
  strm_.avail_in = 0;
  f.DecompressEnd(&strm_);
  // Cleared until the new init succeeds; if that throws, the destructor does not end the stream a
  // second time.
  initialized_ = false;
  // Must follow DecompressEnd, which may still use the blocks being given up.
  nextFree_ = 0;  // committed pages stay committed and are reused
  tooMuchRequested_ = false;
  Check(f.DecompressInit(&strm_, 0, 0), {kBZOk});
  initialized_ = true;
  reachedEnd_ = false;
}

}  // namespace orvo
