// Where the setup data stream starts in a file: at 0 in a "-0.bin" file, or
// inside a loader executable.
#pragma once
#include <cstdint>
#include <optional>

#include "base/ByteStream.h"

namespace orvo::pack {

// The offset of the setup data stream, or nullopt when the file holds none.
std::optional<uint64_t> FindSetupDataOffset(TByteStream& file);

}  // namespace orvo::pack
