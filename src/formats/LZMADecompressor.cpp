#include "formats/LZMADecompressor.h"

#include <cstring>
#include <new>

#include "LzmaDec.h"
#include "base/Exception.h"
#include "base/StrFormat.h"

namespace orvo {
namespace {

[[noreturn]] void DataError(int n) { throw ECompressDataError(Format("lzma: Compressed data is corrupted (%d)", n)); }

// The SDK asks for its probability array through an allocator; it is handed the
// front of the decompressor's block, which was sized for it.
struct TCarveAlloc {
  ISzAlloc alloc;
  uint8_t* area;
  size_t size;
};

void* CarveAlloc(void* p, size_t size) {
  auto* a = static_cast<TCarveAlloc*>(p);
  return size <= a->size ? a->area : nullptr;
}

void CarveFree(void*, void*) {}

}  // namespace

struct TLZMADecompressor::TState {
  CLzmaDec dec;
  uint32_t inPos = 0;  // unread input is buffer_[inPos, inLen)
  uint32_t inLen = 0;
};

TLZMADecompressor::TLZMADecompressor(TDataReadProc dataReadProc)
    : TCustomDecompressor(std::move(dataReadProc)),
      state_(new TState),
      buffer_(new uint8_t[kDecompressInputBufferSize]) {}

TLZMADecompressor::~TLZMADecompressor() = default;

uint32_t TLZMADecompressor::ReadExactly(void* buffer, uint32_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    uint32_t n = ReadData(p + done, count - done);
    if (n == 0) break;
    done += n;
  }
  return done;
}

void TLZMADecompressor::SetUpDecoder() {
  uint8_t props[LZMA_PROPS_SIZE];
  if (ReadExactly(props, 1) != 1) DataError(1);
  if (ReadExactly(props + 1, 4) != 4) DataError(2);
  int32_t dictSize = static_cast<int32_t>(props[1] | props[2] << 8 | props[3] << 16 | uint32_t{props[4]} << 24);
  if (dictSize < 0 || static_cast<uint32_t>(dictSize) > kLZMAMaxDictionarySize) DataError(7);
  if (props[0] >= 225) DataError(3);
  unsigned pb = props[0] / 45, r = props[0] % 45, lp = r / 9, lc = r % 9;
  (void)pb;
  size_t stateSize = (2 * (1846 + (size_t{768} << (lc + lp))) + 100 + 3) & ~size_t{3};
  // The decoder never keeps less history than 4 KB, whatever the header says.
  size_t dictBytes = dictSize < 4096 ? 4096 : static_cast<size_t>(dictSize);
  // A stream that never produces more than the dictionary holds needs no more
  // history than its length: nothing before its first byte can be referred to.
  if (streamLimit_ != 0 && streamLimit_ < dictBytes) dictBytes = streamLimit_ < 4096 ? 4096 : size_t(streamLimit_);
  size_t blockSize = stateSize + dictBytes;
  if (blockSize != blockSize_) {
    block_.reset();
    blockSize_ = 0;
    block_.reset(new uint8_t[blockSize]);  // std::bad_alloc when memory runs out
    blockSize_ = blockSize;
  }
  TCarveAlloc carve{{&CarveAlloc, &CarveFree}, block_.get(), stateSize};
  LzmaDec_Construct(&state_->dec);
  SRes res = LzmaDec_AllocateProbs(&state_->dec, props, LZMA_PROPS_SIZE, &carve.alloc);
  if (res == SZ_ERROR_DATA) DataError(4);
  if (res != SZ_OK) throw ECompressInternalError("lzma: " + Format("LzmaDecoderInit failed (%d)", res));
  state_->dec.dic = block_.get() + stateSize;
  state_->dec.dicBufSize = dictBytes;
  LzmaDec_Init(&state_->dec);
  state_->inPos = state_->inLen = 0;
  decoderReady_ = true;
}

void TLZMADecompressor::DecompressTo(void* buffer, uint32_t count) {
  if (!decoderReady_) SetUpDecoder();
  TState& s = *state_;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t left = count;
  while (left > 0) {
    if (s.inPos == s.inLen && !inputEnded_) {
      s.inPos = 0;
      s.inLen = ReadData(buffer_.get(), kDecompressInputBufferSize);
      if (s.inLen == 0) inputEnded_ = true;
    }
    SizeT outDone = left, inDone = s.inLen - s.inPos;
    ELzmaStatus status;
    SRes res = LzmaDec_DecodeToBuf(&s.dec, out, &outDone, buffer_.get() + s.inPos, &inDone, LZMA_FINISH_ANY, &status);
    s.inPos += static_cast<uint32_t>(inDone);
    out += outDone;
    left -= static_cast<uint32_t>(outDone);
    if (res == SZ_ERROR_DATA) DataError(5);
    if (res != SZ_OK) throw ECompressInternalError("lzma: " + Format("LzmaDecode failed (%d)", res));
    // No progress: the stream has ended (end mark, or no more input) short of the request.
    if (outDone == 0 && inDone == 0 && (inputEnded_ || s.inPos < s.inLen)) DataError(6);
  }
}

void TLZMADecompressor::ResetStream() {
  decoderReady_ = false;
  inputEnded_ = false;
}

}  // namespace orvo
