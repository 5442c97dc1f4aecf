// The call transform: the worked examples, and the same result however the
// stream is cut.
#include <gtest/gtest.h>

#include <random>

#include "CodecTestSupport.h"
#include "formats/CallInstructionOptimizer.h"

namespace orvo::test {
namespace {

// Runs one transformer over a copy of the data, first in the given piece sizes and then with
// whatever is left. The same object must see all pieces in order, as it carries the stream offset
// and any unfinished operand across calls. The sizes must not add up to more than the data; if
// they cover it fully, the last call gets 0 bytes.
Bytes Transformed(bool encode, Bytes data, const std::vector<size_t>& pieces = {}) {
  TCallInstructionOptimizer t(encode);
  size_t pos = 0;
  for (size_t n : pieces) {
    t.Transform(data.data() + pos, n);
    pos += n;
  }
  t.Transform(data.data() + pos, data.size() - pos);
  return data;
}

// Decoding subtracts the offset just after the 5-byte instruction from its little-endian operand,
// and encoding adds it. For the JMP at offset 2 that is 2 + 5 = 7, so 0x10 becomes 0x09. When the
// data stops inside an operand, the bytes present are still converted: 07 - 6 gives 01.
TEST(CallInstructionOptimizer, WorkedExamples) {
  struct Case {
    const char* name;
    bool encode;
    std::vector<size_t> pieces;
    Bytes in, out;
  } cases[] = {
      {"decode at offset 0", false, {}, {0xE8, 5, 0, 0, 0}, {0xE8, 0, 0, 0, 0}},
      {"encode at offset 0", true, {}, {0xE8, 0, 0, 0, 0}, {0xE8, 5, 0, 0, 0}},
      {"decode zero operand", false, {}, {0xE8, 0, 0, 0, 0}, {0xE8, 0xFB, 0xFF, 0xFF, 0xFF}},
      {"E8 inside an operand starts nothing", false, {}, {0xE8, 0xE8, 1, 2, 3, 4}, {0xE8, 0xE3, 1, 2, 3, 4}},
      {"JMP at offset 2", false, {}, {0x90, 0x90, 0xE9, 0x10, 0, 0, 0}, {0x90, 0x90, 0xE9, 0x09, 0, 0, 0}},
      {"E9 at a piece's end", false, {3}, {0x90, 0x90, 0xE9, 0x10, 0, 0, 0}, {0x90, 0x90, 0xE9, 0x09, 0, 0, 0}},
      {"ends 2 bytes after E8", false, {}, {0x00, 0xE8, 0x07, 0x00}, {0x00, 0xE8, 0x01, 0x00}},
      {"carry across bytes", true, {}, {0xE8, 0xFF, 0xFF, 0, 0}, {0xE8, 0x04, 0x00, 0x01, 0x00}},
      {"wraps modulo 2^32", true, {}, {0xE8, 0xFF, 0xFF, 0xFF, 0xFF}, {0xE8, 0x04, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Transformed(c.encode, c.in, c.pieces), c.out);
  }
}

TEST(CallInstructionOptimizer, SameResultHoweverCut) {
  std::mt19937 rng(7);
  // Data dense in E8/E9 so operands straddle many cuts.
  Bytes data = RandomBytes(20000, 8);
  for (size_t i = 0; i < data.size(); i += 1 + rng() % 6) data[i] = (rng() & 1) ? 0xE8 : 0xE9;
  for (bool encode : {false, true}) {
    Bytes whole = Transformed(encode, data);
    // Guards the comparisons below, which a transform that changes nothing would also pass.
    EXPECT_NE(whole, data);
    for (size_t pieceSize : {1, 2, 3}) {
      // One piece fewer than would fit, so the final call in Transformed gets real data: with size
      // 3 there are 6665 pieces, 19995 bytes, and 5 remain.
      std::vector<size_t> pieces(data.size() / pieceSize - 1, pieceSize);
      EXPECT_EQ(Transformed(encode, data, pieces), whole) << pieceSize;
    }
    for (int round = 0; round < 50; ++round) {
      std::vector<size_t> pieces;
      for (size_t left = data.size(); left > 0;) {
        size_t n = std::min<size_t>(left, rng() % 12);  // 0-byte pieces too
        pieces.push_back(n);
        left -= n;
      }
      EXPECT_EQ(Transformed(encode, data, pieces), whole);
    }
    // The other direction undoes it exactly.
    EXPECT_EQ(Transformed(!encode, whole), data);
  }
}

}  // namespace
}  // namespace orvo::test
