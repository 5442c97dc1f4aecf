// Shared helpers of the codec tests: sample data, an independent CRC-32, a
// block built byte by byte, and the message check.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/Decompressor.h"

namespace orvo::test {

using Bytes = std::vector<uint8_t>;

// Random bytes (incompressible) from a fixed seed.
Bytes RandomBytes(size_t n, uint32_t seed);
// Text-like bytes that compress well.
Bytes TextBytes(size_t n, uint32_t seed);
// CRC-32 computed bit by bit, independently of the table-driven one.
uint32_t BitwiseCrc32(const uint8_t* data, size_t n);
void PutLE32(Bytes& out, uint32_t v);
// A block laid out by hand: header, then 4096-byte chunks each led by its CRC.
Bytes HandBuiltBlock(const Bytes& stream, bool compressed);
// The stream `method` makes of `data` (the library compressors).
Bytes CompressStream(uint8_t method, const Bytes& data, int level = -1);
// A read callback over bytes in memory, giving at most `piece` bytes per call.
TDataReadProc MemoryReader(const Bytes& data, uint32_t piece = 0xFFFFFFFF);

}  // namespace orvo::test

// Runs `stmt` and checks that it raises `type` with exactly `text`.
#define EXPECT_RAISES(stmt, type, text)                                  \
  do {                                                                   \
    try {                                                                \
      stmt;                                                              \
      ADD_FAILURE() << "no exception from " #stmt;                       \
    } catch (const type& e_) {                                           \
      EXPECT_EQ(std::string(text), std::string(e_.what())) << #stmt;    \
    } catch (const std::exception& e_) {                                 \
      ADD_FAILURE() << "wrong exception from " #stmt ": " << e_.what();  \
    }                                                                    \
  } while (0)
