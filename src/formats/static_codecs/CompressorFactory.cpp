/*
 * Turns a method number and level into a compressor, either at once or through a closure that
 * keeps both values and builds a new compressor on each call. The sized variant differs only for
 * LZMA, whose options also receive the input size; other methods go through CreateCompressor.
 */
#include "formats/Decompressor.h"
#include "formats/LZMACompressor.h"
#include "formats/static_codecs/BZCompressor.h"
#include "formats/static_codecs/StaticCodecs.h"
#include "formats/static_codecs/ZCompressor.h"

namespace orvo {

std::unique_ptr<TCustomCompressor> CreateCompressor(uint8_t method, int level, TCompressorSink sink) {
  switch (method) {
    case kCompressionStored: return std::make_unique<TStoredCompressor>(std::move(sink));
    case kCompressionZlib: return std::make_unique<TZCompressor>(std::move(sink), level);
    case kCompressionBzip2: return std::make_unique<TBZCompressor>(std::move(sink), level);
    case kCompressionLZMA: {
      TLZMACompressorOptions options;
      // A negative level becomes 5, while 0 stays 0. The zlib and bzip2 compressors get the level
      // unchanged and handle out-of-range values in their constructors.
      options.level = level < 0 ? 5 : level;
      return std::make_unique<TLZMACompressor>(std::move(sink), options);
    }
    default: return nullptr;
  }
}

TCompressorFactory CompressorFactory(uint8_t method, int level) {
  return [method, level](TCompressorSink sink) { return CreateCompressor(method, level, std::move(sink)); };
}

TSizedCompressorFactory SizedCompressorFactory(uint8_t method, int level) {
  return [method, level](TCompressorSink sink, uint64_t inputSize) -> std::unique_ptr<TCustomCompressor> {
    if (method != kCompressionLZMA) return CreateCompressor(method, level, std::move(sink));
    TLZMACompressorOptions options;
    options.level = level < 0 ? 5 : level;
    options.expectedSize = inputSize;
    return std::make_unique<TLZMACompressor>(std::move(sink), options);
  };
}

}  // namespace orvo
