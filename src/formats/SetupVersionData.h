// Version data of the setup header and of most entry kinds: the lowest (or the
// first excluded) Windows version per platform. 10 bytes in the fixed parts:
// WinVersion at 0, NTVersion at 4, NTServicePack at 8.
#pragma once
#include <cstdint>

namespace orvo {

// A version value is major << 24 | minor << 16 | build (low 16 bits).
constexpr uint32_t MakeWindowsVersion(unsigned major, unsigned minor, unsigned build = 0) {
  return (uint32_t{major & 0xFF} << 24) | (uint32_t{minor & 0xFF} << 16) | (build & 0xFFFF);
}

struct TSetupVersionData {
  uint32_t WinVersion = 0;     // Windows 95/98/Me platform; 0 = not on that platform
  uint32_t NTVersion = 0;      // NT platform; 0 = not on that platform
  uint16_t NTServicePack = 0;  // NT service pack: major << 8 | minor
  bool operator==(const TSetupVersionData&) const = default;
};

constexpr uint32_t kSetupVersionDataSize = 10;

}  // namespace orvo
