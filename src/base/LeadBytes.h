// Byte strings in an ANSI code page: which bytes begin a double-byte character.
#pragma once
#include <bitset>
#include <cstdint>
#include <string_view>

namespace orvo {

class TLeadByteSet {
public:
  TLeadByteSet() = default;  // single-byte code page: no lead bytes
  // The lead bytes of the common double-byte Windows code pages (932, 936, 949, 950);
  // any other code page has none.
  static TLeadByteSet ForCodePage(unsigned codePage);

  bool Contains(uint8_t b) const { return bits_.test(b); }
  void Add(uint8_t b) { bits_.set(b); }
  void AddRange(uint8_t from, uint8_t to) {
    for (unsigned b = from; b <= to; ++b) bits_.set(b);
  }
  bool Empty() const { return bits_.none(); }
  bool operator==(const TLeadByteSet&) const = default;

private:
  std::bitset<256> bits_;
};

// Length in bytes of the character starting at `index`: 2 for a lead byte that
// has a byte after it, else 1. A zero byte counts as one character.
inline size_t CharLengthAt(std::string_view s, size_t index, const TLeadByteSet& lead) {
  if (index + 1 < s.size() && lead.Contains(static_cast<uint8_t>(s[index]))) return 2;
  return 1;
}

// True when the byte at `index` is the second byte of a double-byte character
// (scans from the start, as the system's previous-character function must).
bool IsTrailByteAt(std::string_view s, size_t index, const TLeadByteSet& lead);

}  // namespace orvo
