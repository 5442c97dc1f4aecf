// zlib-format (RFC 1950) compressor over the linked zlib.
#pragma once
#include <memory>

#include "formats/Compressor.h"

namespace orvo {

class TZCompressor : public TCustomCompressor {
public:
  // level 0..9, -1 = zlib's default.
  TZCompressor(TCompressorSink sink, int level);
  ~TZCompressor() override;
  void Compress(const void* data, size_t count) override;
  void Finish() override;

private:
  struct TState;
  void Run(int flush);
  std::unique_ptr<TState> state_;
};

}  // namespace orvo
