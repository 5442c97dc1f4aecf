// The bit sets of the setup data records: bit k of a set lives in byte k div 8
// at bit position k mod 8, so the stored bytes are the little-endian value.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace orvo {

template <unsigned Bits, class E = unsigned>
class TOptionSet {
  static_assert(Bits > 0 && Bits <= 64);

public:
  static constexpr unsigned kBits = Bits;
  static constexpr unsigned kBytes = (Bits + 7) / 8;

  constexpr TOptionSet() = default;
  constexpr TOptionSet(std::initializer_list<E> options) {
    for (E o : options) Include(o);
  }

  constexpr bool Has(E option) const { return HasBit(static_cast<unsigned>(option)); }
  constexpr void Include(E option) { SetBit(static_cast<unsigned>(option), true); }
  constexpr void Exclude(E option) { SetBit(static_cast<unsigned>(option), false); }

  constexpr bool HasBit(unsigned bit) const { return bit < Bits && ((bits_ >> bit) & 1u); }
  constexpr void SetBit(unsigned bit, bool on) {
    if (bit >= Bits) return;
    if (on) bits_ |= uint64_t{1} << bit;
    else bits_ &= ~(uint64_t{1} << bit);
  }

  // The whole set as a number (bit k = option k), for storage and display.
  constexpr uint64_t Raw() const { return bits_; }
  static constexpr TOptionSet FromRaw(uint64_t raw) {
    TOptionSet s;
    s.bits_ = Bits == 64 ? raw : raw & ((uint64_t{1} << Bits) - 1);
    return s;
  }
  constexpr bool operator==(const TOptionSet&) const = default;

private:
  uint64_t bits_ = 0;
};

// Names of the bits of one option set, for project files and inspection;
// nullptr for a bit the system gives no meaning.
template <unsigned Bits>
using TOptionNames = std::array<const char*, Bits>;

// Index of the named bit, or -1. Names compare case-insensitively (ASCII).
template <size_t Bits>
int FindOptionBit(const std::array<const char*, Bits>& names, std::string_view name) {
  for (size_t i = 0; i < Bits; ++i) {
    const char* n = names[i];
    if (!n) continue;
    std::string_view s(n);
    if (s.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < s.size() && same; ++k) {
      char a = s[k], b = name[k];
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
      same = a == b;
    }
    if (same) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace orvo
