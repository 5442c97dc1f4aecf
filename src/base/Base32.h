// The five-character base-32 part of the engine's generated file names
// ("ov-14D2M.tmp", "_ou14D2N.tmp").
#pragma once
#include <cstdint>
#include <string>

namespace orvo {

// The low 25 bits of `n`, most significant group first, 5 bits per character,
// alphabet "0123456789ABCDEFGHIJKLMNOPQRSTUV".
std::string IntToBase32(uint32_t n);

// Name numbers run 0 .. kMaxNameNumber and wrap.
constexpr uint32_t kMaxNameNumber = 0x1FFFFFF;

}  // namespace orvo
