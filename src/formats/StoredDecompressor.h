// The "no compression" decompressor: hands the input through unchanged.
#pragma once
#include "formats/Decompressor.h"

namespace orvo {

class TStoredDecompressor : public TCustomDecompressor {
public:
  using TCustomDecompressor::TCustomDecompressor;
  // An input that ends before `count` bytes raises "Unexpected end of stream".
  void DecompressTo(void* buffer, uint32_t count) override;
  void ResetStream() override {}
};

}  // namespace orvo
