/*
 * Computes CRC-32 four bytes per step, then the last zero to three bytes singly, using tables
 * built on first use. The register passes through unchanged between calls, so data may be fed in
 * pieces.
 */
#include "base/Crc32.h"

#include <array>

namespace orvo {
namespace {

// Slicing-by-4 tables: four bytes a step keeps CRC checks of large data cheap.
struct Tables {
  std::array<std::array<uint32_t, 256>, 4> t{};
  Tables() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    // Table k gives a byte's effect after k further zero bytes; hence the first byte of four is
    // looked up in t[3].
    for (uint32_t i = 0; i < 256; ++i)
      for (int k = 1; k < 4; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  }
};
const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

uint32_t Crc32Update(uint32_t crc, const void* data, size_t length) {
  const auto& t = GetTables().t;
  auto* p = static_cast<const uint8_t*>(data);
  uint32_t c = crc;
  while (length >= 4) {
    c ^= static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    c = t[3][c & 0xFF] ^ t[2][(c >> 8) & 0xFF] ^ t[1][(c >> 16) & 0xFF] ^ t[0][c >> 24];
    p += 4;
    length -= 4;
  }
  while (length--) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
  return c;
}

}  // namespace orvo
