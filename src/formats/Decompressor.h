// The decompressor family: each one is created with a read callback that
// supplies compressed input on demand and is then asked for exactly N
// decompressed bytes at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace orvo {

// Places up to `count` bytes of input in `buffer` and returns how many; 0 means
// the input has ended.
using TDataReadProc = std::function<uint32_t(void* buffer, uint32_t count)>;

// The compression method numbers of the setup header (`CompressionMethod`).
constexpr uint8_t kCompressionStored = 0;
constexpr uint8_t kCompressionZlib = 1;
constexpr uint8_t kCompressionBzip2 = 2;
constexpr uint8_t kCompressionLZMA = 3;

// Compressed input is pulled in pieces of this size by the real decoders.
constexpr uint32_t kDecompressInputBufferSize = 65536;

class TCustomDecompressor {
public:
  explicit TCustomDecompressor(TDataReadProc dataReadProc) : dataReadProc_(std::move(dataReadProc)) {}
  virtual ~TCustomDecompressor() = default;
  TCustomDecompressor(const TCustomDecompressor&) = delete;
  TCustomDecompressor& operator=(const TCustomDecompressor&) = delete;

  // Produces exactly `count` decompressed bytes into `buffer`, or raises
  // (ECompressDataError for damaged data). After a raise the stream state is
  // undefined until ResetStream.
  virtual void DecompressTo(void* buffer, uint32_t count) = 0;
  // Forgets the current stream; the next DecompressTo starts a new one.
  virtual void ResetStream() = 0;
  // A promise that no stream from now on is asked for more than `bytes`
  // decompressed bytes in all, so a decoder may keep less history than its
  // stream asks for (the LZMA dictionary is cut to it). 0: no promise.
  virtual void LimitStreamSize(uint64_t bytes) {}

protected:
  // Never more than asked, whatever the callback claims.
  uint32_t ReadData(void* buffer, uint32_t count) {
    uint32_t n = dataReadProc_(buffer, count);
    return n < count ? n : count;
  }

private:
  TDataReadProc dataReadProc_;
};

// A class reference: constructs a decompressor of one class.
using TDecompressorClass = std::unique_ptr<TCustomDecompressor> (*)(TDataReadProc dataReadProc);

template <class T>
std::unique_ptr<TCustomDecompressor> NewDecompressor(TDataReadProc dataReadProc) {
  return std::make_unique<T>(std::move(dataReadProc));
}

// The class for a compression method number: 0 TStoredDecompressor,
// 1 TZDecompressor, 2 TBZDecompressor, 3 TLZMADecompressor; null for others.
TDecompressorClass DecompressorClassOf(uint8_t method);

}  // namespace orvo
