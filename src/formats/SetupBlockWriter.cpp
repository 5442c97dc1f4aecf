#include <algorithm>

#include "formats/CompressedBlockWriter.h"
#include "formats/LZMACompressor.h"
#include "formats/SetupDataBlocks.h"

// Apart from the block reader: the engine only reads setup data, and a program
// that never writes a block must not link the LZMA compressor.
namespace orvo {

TBlockWriteFn SetupBlockWriter(int level) {
  return [level](TByteStream& out, const std::vector<uint8_t>& content) {
    TLZMACompressorOptions options;
    options.level = level;
    options.expectedSize = content.size();
    TCompressedBlockWriter writer(out, [options](TCompressorSink sink) {
      return std::make_unique<TLZMACompressor>(std::move(sink), options);
    });
    const uint8_t* p = content.data();
    size_t left = content.size();
    while (left > 0) {
      uint32_t n = static_cast<uint32_t>(std::min<size_t>(left, 1 << 20));
      writer.Write(p, n);
      p += n;
      left -= n;
    }
    writer.Finish();
  };
}

}  // namespace orvo
