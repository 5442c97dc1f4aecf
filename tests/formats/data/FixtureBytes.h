// Test-side byte builder: fixtures are assembled here from the stored layouts
// directly, never through the writer under test.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvo::test {

struct TFixtureBytes {
  std::vector<uint8_t> b;
  TFixtureBytes& U8(uint8_t v) { b.push_back(v); return *this; }
  TFixtureBytes& U16(uint16_t v) { for (int i = 0; i < 2; ++i) U8(uint8_t(v >> (8 * i))); return *this; }
  TFixtureBytes& U32(uint32_t v) { for (int i = 0; i < 4; ++i) U8(uint8_t(v >> (8 * i))); return *this; }
  TFixtureBytes& U64(uint64_t v) { for (int i = 0; i < 8; ++i) U8(uint8_t(v >> (8 * i))); return *this; }
  TFixtureBytes& Str(const std::string& s) { U32(uint32_t(s.size())); b.insert(b.end(), s.begin(), s.end()); return *this; }
  TFixtureBytes& Raw(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); return *this; }
  TFixtureBytes& Zeros(size_t n) { b.insert(b.end(), n, 0); return *this; }
  std::string AsString() const { return std::string(b.begin(), b.end()); }
};

// Little-endian value of `size` bytes at `offset` of `v`.
inline uint64_t LE(const std::vector<uint8_t>& v, size_t offset, size_t size) {
  uint64_t x = 0;
  for (size_t i = 0; i < size; ++i) x |= uint64_t(v[offset + i]) << (8 * i);
  return x;
}

}  // namespace orvo::test
