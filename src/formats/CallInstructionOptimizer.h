// The call-instruction transform: the 32-bit relative operands of x86 near CALL
// (E8) and JMP (E9) become absolute file positions when encoding and go back
// when decoding, which makes executables compress better. It is applied
// blindly: any E8/E9 outside an operand starts one, and its next 4 bytes are
// converted whatever they are, so the two directions are exact inverses. The
// state carries across calls, so the result does not depend on how the file
// is cut into pieces.
#pragma once
#include <cstddef>
#include <cstdint>

namespace orvo {

class TCallInstructionOptimizer {
public:
  explicit TCallInstructionOptimizer(bool encode) : Encode(encode) {}

  // Converts `count` bytes in place and advances the state.
  void Transform(void* buffer, size_t count);

  const bool Encode;
  uint32_t Position = 5;  // offset of the current byte + 5, modulo 2^32
  uint32_t Accumulator = 0;
  int OperandBytesLeft = 0;
};

}  // namespace orvo
