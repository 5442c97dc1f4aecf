// Writing the setup data stream, for the package builder: the identification,
// block 1 and block 2, byte for byte what the reader reads.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "base/ByteStream.h"
#include "formats/SetupData.h"

namespace orvo {

void WriteSetupDataID(TByteStream& out);
// Block 1's content. The header is written with its sixteen counts taken from
// the lists; the library blobs follow CompressionMethod and option 41.
void WriteSetupBlock1(TByteStream& out, const TSetupData& data);
// Block 2's content: the file location entries.
void WriteFileLocationBlock(TByteStream& out, const TSetupData& data);

// Writes `content` as one compressed block at the stream's position.
using TBlockWriteFn = std::function<void(TByteStream& out, const std::vector<uint8_t>& content)>;

// The whole stream; `writeBlock` empty: LZMA compressed blocks.
void SaveSetupData(TByteStream& out, const TSetupData& data, const TBlockWriteFn& writeBlock = {});

}  // namespace orvo
