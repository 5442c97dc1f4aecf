// The zlib decompressor: a zlib-format stream (header and Adler-32 trailer)
// inflated through the bound zlib entry points (DecompressFunctions.h).
#pragma once
#include <memory>

#include "formats/DecompressFunctions.h"
#include "formats/Decompressor.h"

namespace orvo {

class TZDecompressor : public TCustomDecompressor {
public:
  explicit TZDecompressor(TDataReadProc dataReadProc);
  ~TZDecompressor() override;

  void DecompressTo(void* buffer, uint32_t count) override;
  void ResetStream() override;

private:
  bool initialized_ = false;
  TZStreamRec strm_{};
  bool reachedEnd_ = false;
  std::unique_ptr<uint8_t[]> buffer_;
};

}  // namespace orvo
