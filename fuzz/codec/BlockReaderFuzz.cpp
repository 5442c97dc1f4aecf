// The compressed block reader over arbitrary bytes, with the decompressor of
// one method (ORVO_FUZZ_METHOD). Any input must end in data or in one of the
// reader's own exceptions: never a crash, a hang or an unbounded allocation.
//
// The first input byte picks the mode: odd = the harness rewrites the header
// and chunk CRCs to match the bytes (so mutations reach the decoder instead of
// stopping at a CRC), even = the bytes are used as they are.
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/ByteStream.h"
#include "base/Crc32.h"
#include "base/Exception.h"
#include "formats/CompressedBlockReader.h"
#include "formats/static_codecs/StaticCodecs.h"

namespace {

// Output taken from one input at most: a small stream may expand a lot.
constexpr uint32_t kMaxOutput = 8 << 20;

void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void FixCrcs(std::vector<uint8_t>& b) {
  if (b.size() < 9) return;
  PutLE32(b.data(), orvo::Crc32Of(b.data() + 4, 5));
  uint64_t stored = b[4] | b[5] << 8 | b[6] << 16 | uint64_t{b[7]} << 24;
  uint64_t end = 9 + stored < b.size() ? 9 + stored : b.size();
  for (uint64_t pos = 9; pos + 5 <= end; pos += 4 + 4096) {
    uint64_t len = end - pos - 4 < 4096 ? end - pos - 4 : 4096;
    PutLE32(b.data() + pos, orvo::Crc32Of(b.data() + pos + 4, len));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool bound = (orvo::BindStaticDecompressFunctions(), true);
  (void)bound;
  if (size == 0) return 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  if (data[0] & 1) FixCrcs(bytes);
  orvo::TMemoryStream file(std::move(bytes));
  static std::vector<uint8_t> out(65536);
  try {
    orvo::TCompressedBlockReader reader(file, orvo::DecompressorClassOf(ORVO_FUZZ_METHOD));
    // Uneven read sizes cross chunk and buffer borders.
    uint32_t total = 0, piece = 1u + data[size / 2] * 97u;
    while (total < kMaxOutput) {
      reader.Read(out.data(), piece);
      total += piece;
      piece = piece * 7 % 65536 + 1;
    }
  } catch (const orvo::ECompressError&) {
  } catch (const orvo::EFileError&) {
  }
  // std::bad_alloc is not caught: the decoders' memory is bounded by the
  // format (a 32 MB dictionary, 6 MB for bzip2), so running out is a fault.
  return 0;
}
