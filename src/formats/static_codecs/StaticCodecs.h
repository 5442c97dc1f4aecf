// zlib and bzip2 linked into the program (native tools, tests, orvo-pack).
#pragma once
#include <cstdint>
#include <memory>

#include "formats/Compressor.h"

namespace orvo {

// Fills the zlib and bzip2 decompressor tables with the linked libraries.
// Call once before creating a TZDecompressor or TBZDecompressor.
void BindStaticDecompressFunctions();

// A compressor for a method number (0 stored, 1 zlib, 2 bzip2, 3 LZMA) at a
// level (zlib 0..9, bzip2 1..9 = block size in 100 KB, LZMA 0..9; -1 = the
// method's default); null for an unknown method.
std::unique_ptr<TCustomCompressor> CreateCompressor(uint8_t method, int level, TCompressorSink sink);
// The same, as a factory for TCompressedBlockWriter and chunk writers.
TCompressorFactory CompressorFactory(uint8_t method, int level);
// The same, sizing LZMA's dictionary to the stream it is given.
TSizedCompressorFactory SizedCompressorFactory(uint8_t method, int level);

}  // namespace orvo
