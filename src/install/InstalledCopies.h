// Which file holds the data of each file location entry installed so far, so
// that a later entry with the same data copies that file instead of
// extracting the data again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvo {

class TInstalledCopies {
public:
  explicit TInstalledCopies(size_t locationCount) : slots_(locationCount) {}
  // Records that `path` holds location `index`'s data; any other slot naming
  // the same file (same lower-cased path) is cleared, since that file no
  // longer holds the other entry's data.
  void Record(int32_t index, const std::string& path);
  // The recorded file for location `index`, empty when none.
  const std::string& Get(int32_t index) const;

private:
  struct TSlot {
    std::string Path;
    std::string Lower;
    uint32_t Crc = 0;  // CRC-32 of the lower-cased path, to compare quickly
  };
  std::vector<TSlot> slots_;
};

}  // namespace orvo
