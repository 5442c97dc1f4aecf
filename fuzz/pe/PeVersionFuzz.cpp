// Any bytes as a PE image: ReadPeFileVersion finds a fixed file version or
// nothing, never reading outside the image (the sanitizers watch), and a
// version it reports comes after a VS_FIXEDFILEINFO signature in the image.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PeVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string image(reinterpret_cast<const char*>(data), size);
  auto v = orvo::pack::ReadPeFileVersion(image);
  if (v) {
    const std::string signature("\xBD\x04\xEF\xFE", 4);
    std::string version;
    for (uint32_t x : {v->MS, v->LS})
      for (int i = 0; i < 4; ++i) version.push_back(char(x >> (8 * i)));
    size_t at = image.find(signature);
    bool found = false;
    for (; at != std::string::npos && !found; at = image.find(signature, at + 1))
      found = at + 16 <= image.size() && image.compare(at + 8, 8, version) == 0;
    if (!found) std::abort();
  }
  return 0;
}
