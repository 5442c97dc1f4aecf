/*
 * Makes repeatable inputs for the codec tests and lays out blocks without using the block writer,
 * so reader and writer can each be compared with something independent. HandBuiltBlock relies on
 * PutLE32 and BitwiseCrc32 for its fields, and takes its compressed streams from CompressStream.
 * The decompressors are bound during static initialization, before a test body runs.
 */
#include "CodecTestSupport.h"

#include <memory>
#include <random>

#include "formats/static_codecs/StaticCodecs.h"

namespace orvo::test {
namespace {
// Every codec test binary decodes zlib and bzip2 through the linked libraries
// unless a test binds something else.
const bool gBound = (BindStaticDecompressFunctions(), true);
}  // namespace

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& c : b) c = static_cast<uint8_t>(rng());
  return b;
}

Bytes TextBytes(size_t n, uint32_t seed) {
  static const char* words[] = {"setup ", "install ", "file ", "the ", "Orvo ", "data\r\n", "0123 ", "slice "};
  std::mt19937 rng(seed);
  Bytes b;
  b.reserve(n + 16);
  while (b.size() < n) {
    const char* w = words[rng() % 8];
    b.insert(b.end(), w, w + std::char_traits<char>::length(w));
  }
  // The loop stops at or past n, so the last word may be cut to give exactly n bytes.
  b.resize(n);
  return b;
}

uint32_t BitwiseCrc32(const uint8_t* data, size_t n) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    // The mask is all ones when the low bit is set and zero otherwise, so the constant is applied
    // without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutLE32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The chunks are built first because the header stores their total size: 4097 bytes give 4 + 4096
// + 4 + 1 = 4105. The flag is merely recorded, so the caller must pass data that is already
// compressed. An empty stream gives the 9 header bytes alone.
Bytes HandBuiltBlock(const Bytes& stream, bool compressed) {
  Bytes chunks;
  for (size_t pos = 0; pos < stream.size(); pos += 4096) {
    size_t len = std::min<size_t>(4096, stream.size() - pos);
    PutLE32(chunks, BitwiseCrc32(stream.data() + pos, len));
    chunks.insert(chunks.end(), stream.begin() + pos, stream.begin() + pos + len);
  }
  Bytes fields;
  PutLE32(fields, static_cast<uint32_t>(chunks.size()));
  fields.push_back(compressed ? 1 : 0);
  Bytes block;
  PutLE32(block, BitwiseCrc32(fields.data(), fields.size()));
  block.insert(block.end(), fields.begin(), fields.end());
  block.insert(block.end(), chunks.begin(), chunks.end());
  return block;
}

Bytes CompressStream(uint8_t method, const Bytes& data, int level) {
  Bytes out;
  auto c = CreateCompressor(method, level, [&out](const void* p, size_t n) {
    out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  });
  c->Compress(data.data(), data.size());
  c->Finish();
  return out;
}

// Holds data by reference, so the vector must outlive the callback. The position is shared, so
// copies of the callback continue one another. At the end it returns 0.
TDataReadProc MemoryReader(const Bytes& data, uint32_t piece) {
  auto pos = std::make_shared<size_t>(0);
  return [&data, pos, piece](void* buffer, uint32_t count) -> uint32_t {
    size_t n = std::min<size_t>({count, piece, data.size() - *pos});
    std::copy(data.begin() + *pos, data.begin() + *pos + n, static_cast<uint8_t*>(buffer));
    *pos += n;
    return static_cast<uint32_t>(n);
  };
}

}  // namespace orvo::test
