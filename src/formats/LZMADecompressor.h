// The LZMA decompressor: a stream of a 5-byte properties header (properties
// byte, 32-bit little-endian dictionary size) followed by raw LZMA data,
// decoded by the LZMA SDK decoder compiled into the engine.
#pragma once
#include <memory>

#include "formats/Decompressor.h"

namespace orvo {

// The largest dictionary a stream may ask for.
constexpr uint32_t kLZMAMaxDictionarySize = 33554432;

class TLZMADecompressor : public TCustomDecompressor {
public:
  explicit TLZMADecompressor(TDataReadProc dataReadProc);
  ~TLZMADecompressor() override;

  // Data errors raise "lzma: Compressed data is corrupted (n)":
  //   1 properties byte missing, 2 dictionary size missing or short,
  //   3 properties byte >= 225, 4 decoder initialisation reported a data error,
  //   5 decoding reported a data error, 6 fewer bytes than requested,
  //   7 dictionary size negative or above 32 MB.
  void DecompressTo(void* buffer, uint32_t count) override;
  void ResetStream() override;
  void LimitStreamSize(uint64_t bytes) override { streamLimit_ = bytes; }

private:
  struct TState;
  void SetUpDecoder();
  uint32_t ReadExactly(void* buffer, uint32_t count);

  std::unique_ptr<TState> state_;  // the SDK's decoder record and input window
  bool decoderReady_ = false;      // the "state pointer": cleared by ResetStream
  bool inputEnded_ = false;
  uint64_t streamLimit_ = 0;
  // One block holds the decoder's probability state followed by the dictionary;
  // reused across streams whose properties give the same size.
  std::unique_ptr<uint8_t[]> block_;
  size_t blockSize_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;
};

}  // namespace orvo
