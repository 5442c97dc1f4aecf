// The LZMA compressor (LZMA SDK encoder): writes the 5-byte properties header,
// then raw LZMA data without an end mark, as TLZMADecompressor reads it. The
// encoder pulls its input, so it runs on a worker thread fed by Compress; its
// output is handed to the sink on the caller's thread.
#pragma once
#include <memory>

#include "formats/Compressor.h"

namespace orvo {

struct TLZMACompressorOptions {
  int level = 5;                       // 0..9, the SDK's levels
  uint32_t dictionarySize = 0;         // 0: the level's; never above 32 MB (what readers accept)
  uint64_t expectedSize = UINT64_MAX;  // total input when known: small data gets a small dictionary
  int fastBytes = 0;                   // 5..273; 0: the level's
};

class TLZMACompressor : public TCustomCompressor {
public:
  TLZMACompressor(TCompressorSink sink, const TLZMACompressorOptions& options = {});
  ~TLZMACompressor() override;

  // Raise ECompressInternalError "lzma: LzmaEnc failed (%d)" if the encoder fails.
  void Compress(const void* data, size_t count) override;
  void Finish() override;

  // The dictionary size written in the properties header.
  uint32_t DictionarySize() const;

private:
  struct TWorker;
  void Start();
  void Drain(bool untilDone);

  std::unique_ptr<TWorker> worker_;
};

}  // namespace orvo
