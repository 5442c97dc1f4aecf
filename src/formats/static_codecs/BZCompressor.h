// bzip2 compressor over the linked libbz2.
#pragma once
#include <memory>

#include "formats/Compressor.h"

namespace orvo {

class TBZCompressor : public TCustomCompressor {
public:
  // level 1..9: the block size in units of 100 KB; others mean 9.
  TBZCompressor(TCompressorSink sink, int level);
  ~TBZCompressor() override;
  void Compress(const void* data, size_t count) override;
  void Finish() override;

private:
  struct TState;
  void Run(int action);
  std::unique_ptr<TState> state_;
};

}  // namespace orvo
