// The compressor family, the writing side of the decompressors: data is pushed
// in with Compress and the compressed stream comes out through a sink, in
// pieces of any size, always on the caller's thread. Finish ends the stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvo {

// Receives the next `count` bytes of the compressed stream; may raise.
using TCompressorSink = std::function<void(const void* data, size_t count)>;

class TCustomCompressor {
public:
  explicit TCustomCompressor(TCompressorSink sink) : sink_(std::move(sink)) {}
  virtual ~TCustomCompressor() = default;
  TCustomCompressor(const TCustomCompressor&) = delete;
  TCustomCompressor& operator=(const TCustomCompressor&) = delete;

  virtual void Compress(const void* data, size_t count) = 0;
  // Flushes everything; no Compress may follow.
  virtual void Finish() = 0;

protected:
  void Emit(const void* data, size_t count) {
    if (count) sink_(data, count);
  }

private:
  TCompressorSink sink_;
};

// Makes a compressor writing to the given sink: how a block or chunk writer is
// told which method and level to use.
using TCompressorFactory = std::function<std::unique_ptr<TCustomCompressor>(TCompressorSink sink)>;
// The same, told how many bytes the stream will hold, so that a compressor can
// size its window (LZMA's dictionary) to the data.
using TSizedCompressorFactory =
    std::function<std::unique_ptr<TCustomCompressor>(TCompressorSink sink, uint64_t inputSize)>;

// Method 0: the stream is the data itself.
class TStoredCompressor : public TCustomCompressor {
public:
  using TCustomCompressor::TCustomCompressor;
  void Compress(const void* data, size_t count) override { Emit(data, count); }
  void Finish() override {}
};

}  // namespace orvo
