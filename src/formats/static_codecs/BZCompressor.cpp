/*
 * Pushes caller data through libbz2 and hands the compressed bytes to Emit in pieces of at most 64
 * KB. Compress and Finish only set the input fields of the shared stream record; Run makes the
 * library calls for both. Finish has to be called to get the tail of the stream, because the
 * destructor just frees the library's state.
 */
#include "formats/static_codecs/BZCompressor.h"

#include <bzlib.h>

#include <new>

#include "base/Exception.h"
#include "base/StrFormat.h"

namespace orvo {

struct TBZCompressor::TState {
  bz_stream strm{};
  char out[65536];
  bool finished = false;
};

TBZCompressor::TBZCompressor(TCompressorSink sink, int level)
    : TCustomCompressor(std::move(sink)), state_(new TState) {
  // A level of -1 also lands here and becomes 9.
  if (level < 1 || level > 9) level = 9;
  int code = BZ2_bzCompressInit(&state_->strm, level, 0, 0);
  if (code == BZ_MEM_ERROR) throw std::bad_alloc();
  if (code != BZ_OK) throw ECompressInternalError(Format("bzlib: Internal error. Code %d", code));
}

TBZCompressor::~TBZCompressor() { BZ2_bzCompressEnd(&state_->strm); }

void TBZCompressor::Run(int action) {
  bz_stream& s = state_->strm;
  for (;;) {
    s.next_out = state_->out;
    s.avail_out = sizeof(state_->out);
    int code = BZ2_bzCompress(&s, action);
    if (code != BZ_RUN_OK && code != BZ_FINISH_OK && code != BZ_STREAM_END)
      throw ECompressInternalError(Format("bzlib: Internal error. Code %d", code));
    Emit(state_->out, sizeof(state_->out) - s.avail_out);
    // BZ_RUN is done once the input is used up, BZ_FINISH only at BZ_STREAM_END, however many
    // output buffers that takes.
    if (action == BZ_FINISH ? code == BZ_STREAM_END : s.avail_in == 0) return;
  }
}

void TBZCompressor::Compress(const void* data, size_t count) {
  if (state_->finished) throw ECompressInternalError("bzlib: Compressor already finished");
  const auto* p = static_cast<const char*>(data);
  while (count > 0) {
    // avail_in is 32 bits wide, so 2.5 GB goes in as slices of 1, 1 and 0.5 GB.
    unsigned n = count > 0x40000000u ? 0x40000000u : static_cast<unsigned>(count);
    state_->strm.next_in = const_cast<char*>(p);
    state_->strm.avail_in = n;
    Run(BZ_RUN);
    p += n;
    count -= n;
  }
}

void TBZCompressor::Finish() {
  if (state_->finished) return;
  state_->finished = true;
  state_->strm.next_in = nullptr;
  state_->strm.avail_in = 0;
  Run(BZ_FINISH);
}

}  // namespace orvo
