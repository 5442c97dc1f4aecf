/*
 * Writes five base-32 digits from the last one backwards: 33 gives "00011".
 */
#include "base/Base32.h"

namespace orvo {

std::string IntToBase32(uint32_t n) {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  std::string s(5, '0');
  for (int i = 4; i >= 0; --i) {
    s[static_cast<size_t>(i)] = kDigits[n & 31];
    n >>= 5;
  }
  return s;
}

}  // namespace orvo
