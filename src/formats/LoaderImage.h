// The single-file package: the loader program with the engine, the setup data
// and the file data appended to it, and a fixed-size trailer at the very end
// that says where each part lies. The loader reads the trailer to find the
// engine and hands the two data offsets to it ("/SL4"); the tools read it to
// find the setup data.
//
// Trailer (the file's last 40 bytes, integers little-endian):
//   0  u32 EngineOffset      4  u32 EngineSize       8  u32 EngineCRC (CRC-32 of the engine)
//  12  u32 SetupDataOffset  16  u32 SetupDataSize
//  20  u32 FileDataOffset   24  u32 FileDataSize     (both 0: the file data is in slices)
//  28  u32 TrailerCRC (CRC-32 of bytes 0..27)
//  32  8   signature "OrvoLdr" 0x1A
#pragma once
#include <cstdint>
#include <optional>

#include "base/ByteStream.h"

namespace orvo {

constexpr char kLoaderTrailerSignature[8] = {'O', 'r', 'v', 'o', 'L', 'd', 'r', 0x1A};
constexpr uint32_t kLoaderTrailerSize = 40;

struct TLoaderLayout {
  uint32_t EngineOffset = 0, EngineSize = 0, EngineCRC = 0;
  uint32_t SetupDataOffset = 0, SetupDataSize = 0;
  uint32_t FileDataOffset = 0, FileDataSize = 0;
};

// Writes the loader stub, the engine, the setup data, the file data (none when
// `fileData` is null or empty) and the trailer to `out` from its current
// position, which must be 0. Raises when the whole would not fit in 4 GB.
TLoaderLayout WriteLoaderExecutable(TByteStream& out, TByteStream& loaderStub, TByteStream& engineExe,
                                    TByteStream& setupData, TByteStream* fileData);

// The layout of a loader executable, or nothing when `file` has no valid
// trailer (a wrong signature or CRC, or parts outside the file).
std::optional<TLoaderLayout> FindLoaderData(TByteStream& file);

}  // namespace orvo
