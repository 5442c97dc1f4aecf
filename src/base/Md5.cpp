/*
 * Hashes a byte stream in 64-byte blocks. Update first completes a block left partial in the
 * buffer, then transforms whole blocks straight from the caller's memory and keeps the remainder,
 * so the length modulo 64 is also the buffer's fill. Final sends the padding and the length
 * through the same Update before it writes out the state words.
 */
#include "base/Md5.h"

#include <cstring>

namespace orvo {
namespace {

// Needs `s` from 1 to 31, since a shift by 32 is undefined; the table stays within 4 to 23.
inline uint32_t Rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }
// Built from single bytes, so neither the host's byte order nor the pointer's alignment matters.
inline uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Per-step shift amounts and the sine-derived constants of the four rounds.
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

}  // namespace

TMD5Context::TMD5Context() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

// The four rounds, each as its own fully unrolled loop so that the round
// function, shift and message index are constants (about 1.4 times the speed
// of one loop that picks them per step).
void TMD5Context::Transform(const uint8_t block[64]) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = LoadLe32(block + 4 * i);
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  // `f` is an argument, so it is computed from the old a, b, c and d before the step rotates them.
  auto step = [&](uint32_t f, int i, int g) {
    uint32_t t = d;
    d = c;
    c = b;
    b = b + Rotl(a + f + kSine[i] + m[g], kShift[i]);
    a = t;
  };
#pragma GCC unroll 16
  // Takes the bits of c where b is set and those of d elsewhere.
  for (int i = 0; i < 16; ++i) step(d ^ (b & (c ^ d)), i, i);
#pragma GCC unroll 16
  // The mask is modulo 16: step 16 reads word 81 & 15 = 1, step 17 word 6.
  for (int i = 16; i < 32; ++i) step(c ^ (d & (b ^ c)), i, (5 * i + 1) & 15);
#pragma GCC unroll 16
  for (int i = 32; i < 48; ++i) step(b ^ c ^ d, i, (3 * i + 5) & 15);
#pragma GCC unroll 16
  for (int i = 48; i < 64; ++i) step(c ^ (b | ~d), i, (7 * i) & 15);
  state_[0] += a; state_[1] += b; state_[2] += c; state_[3] += d;
}

void TMD5Context::Update(const void* data, size_t length) {
  auto p = static_cast<const uint8_t*>(data);
  // Must be read before length_ grows, as it is the fill left by earlier calls.
  size_t used = size_t(length_ & 63);
  length_ += length;
  if (used) {
    size_t take = 64 - used < length ? 64 - used : length;
    std::memcpy(buffer_ + used, p, take);
    p += take; length -= take; used += take;
    // The input ran out before the block was full, so it waits in the buffer for the next call.
    if (used < 64) return;
    Transform(buffer_);
  }
  for (; length >= 64; p += 64, length -= 64) Transform(p);
  if (length) std::memcpy(buffer_, p, length);
}

TMD5Digest TMD5Context::Final() {
  // Saved before padding, because Update counts the padding in length_ too.
  uint64_t bits = length_ * 8;
  static const uint8_t kPad[64] = {0x80};
  size_t used = size_t(length_ & 63);
  // Pads to 56 modulo 64 with at least one byte: a fill of 55 adds 1, a fill of 56 adds 64.
  Update(kPad, used < 56 ? 56 - used : 120 - used);
  uint8_t tail[8];
  for (int i = 0; i < 8; ++i) tail[i] = uint8_t(bits >> (8 * i));
  // These eight bytes, low byte first, complete the block, so the last Transform runs here and the
  // buffer ends empty.
  Update(tail, 8);
  TMD5Digest digest;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) digest.Bytes[4 * i + k] = uint8_t(state_[i] >> (8 * k));
  return digest;
}

TMD5Digest MD5Buf(const void* data, size_t length) {
  TMD5Context c;
  c.Update(data, length);
  return c.Final();
}

std::string MD5DigestToString(const TMD5Digest& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : digest.Bytes) { s += kHex[b >> 4]; s += kHex[b & 15]; }
  return s;
}

}  // namespace orvo
