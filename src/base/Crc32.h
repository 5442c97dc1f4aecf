// The standard zlib CRC-32 (reflected polynomial 0xEDB88320, initial and final
// XOR 0xFFFFFFFF) that guards every block, chunk and record of the formats.
#pragma once
#include <cstddef>
#include <cstdint>

namespace orvo {

// Continues a raw CRC register (no initial value, no final complement).
uint32_t Crc32Update(uint32_t crc, const void* data, size_t length);
// The finished CRC: the complement of Crc32Update started from 0xFFFFFFFF.
inline uint32_t Crc32Of(const void* data, size_t length) { return ~Crc32Update(0xFFFFFFFFu, data, length); }

}  // namespace orvo
