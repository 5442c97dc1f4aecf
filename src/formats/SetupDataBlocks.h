// The two compressed blocks of the setup data stream are LZMA-compressed
// blocks: the block reader with the LZMA decompressor, the block writer with
// the LZMA compressor.
#pragma once
#include "formats/SetupDataReader.h"
#include "formats/SetupDataWriter.h"

namespace orvo {

// A block reader at the file's position, seen as a stream of the block's data.
TBlockReaderFactory SetupBlockReader();
// Writes a block compressed with LZMA at `level` (0..9).
TBlockWriteFn SetupBlockWriter(int level = 7);

}  // namespace orvo
