// The file version of a PE file (.exe, .dll, ...) from its version resource,
// read without the system's version API, for the builder's file locations.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace orvo::pack {

struct TPeFileVersion {
  uint32_t MS = 0;  // major << 16 | minor
  uint32_t LS = 0;  // release << 16 | build
};

// The fixed file version of the image's first version resource, or nullopt
// when the bytes are not a PE image or carry none. Never reads outside `image`.
std::optional<TPeFileVersion> ReadPeFileVersion(const std::string& image);

}  // namespace orvo::pack
