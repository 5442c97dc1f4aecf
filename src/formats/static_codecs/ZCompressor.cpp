/*
 * Pushes caller data through zlib's deflate and hands the output to Emit in pieces of at most 64
 * KB. Compress and Finish prepare the input fields, and Run loops over deflate for both. Data may
 * stay buffered inside zlib between calls, so the stream is complete only after Finish.
 */
#include "formats/static_codecs/ZCompressor.h"

#include <zlib.h>

#include <new>

#include "base/Exception.h"
#include "base/StrFormat.h"

namespace orvo {

struct TZCompressor::TState {
  z_stream strm{};
  unsigned char out[65536];
  bool finished = false;
};

TZCompressor::TZCompressor(TCompressorSink sink, int level)
    : TCustomCompressor(std::move(sink)), state_(new TState) {
  if (level < -1 || level > 9) level = -1;
  int code = deflateInit(&state_->strm, level);
  if (code == Z_MEM_ERROR) throw std::bad_alloc();
  if (code != Z_OK) throw ECompressInternalError(Format("zlib: Internal error. Code %d", code));
}

TZCompressor::~TZCompressor() { deflateEnd(&state_->strm); }

void TZCompressor::Run(int flush) {
  z_stream& s = state_->strm;
  for (;;) {
    s.next_out = state_->out;
    s.avail_out = sizeof(state_->out);
    int code = deflate(&s, flush);
    // Z_BUF_ERROR only says that no progress was possible, for example when the previous call
    // filled the buffer exactly and nothing was left, so it is no failure.
    if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR)
      throw ECompressInternalError(Format("zlib: Internal error. Code %d", code));
    Emit(state_->out, sizeof(state_->out) - s.avail_out);
    // A full output buffer may mean that more output is pending, so even with all input consumed
    // the loop runs until deflate leaves room.
    if (flush == Z_FINISH ? code == Z_STREAM_END : (s.avail_in == 0 && s.avail_out != 0)) return;
  }
}

void TZCompressor::Compress(const void* data, size_t count) {
  if (state_->finished) throw ECompressInternalError("zlib: Compressor already finished");
  const auto* p = static_cast<const unsigned char*>(data);
  while (count > 0) {
    uInt n = count > 0x40000000u ? 0x40000000u : static_cast<uInt>(count);
    state_->strm.next_in = const_cast<Bytef*>(p);
    state_->strm.avail_in = n;
    Run(Z_NO_FLUSH);
    p += n;
    count -= n;
  }
}

void TZCompressor::Finish() {
  if (state_->finished) return;
  // Set before Run, so after an exception a second Finish returns without touching the stream.
  state_->finished = true;
  state_->strm.next_in = nullptr;
  state_->strm.avail_in = 0;
  Run(Z_FINISH);
}

}  // namespace orvo
