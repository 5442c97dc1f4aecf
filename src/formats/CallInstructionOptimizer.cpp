#include "formats/CallInstructionOptimizer.h"

namespace orvo {

void TCallInstructionOptimizer::Transform(void* buffer, size_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  // Locals keep the loop in registers; the fields are stored once at the end.
  uint32_t position = Position, acc = Accumulator;
  int left = OperandBytesLeft;
  for (size_t i = 0; i < count; ++i, ++position) {
    uint8_t b = p[i];
    if (left == 0) {
      if (b == 0xE8 || b == 0xE9) {
        acc = Encode ? position : 0u - position;
        left = 4;
      }
    } else {
      acc += b;
      p[i] = static_cast<uint8_t>(acc);
      acc >>= 8;
      --left;
    }
  }
  Position = position;
  Accumulator = acc;
  OperandBytesLeft = left;
}

}  // namespace orvo
