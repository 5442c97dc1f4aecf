// The setup data's compressed blocks as byte streams for the record reader.
#pragma once
#include <memory>

#include "base/ByteStream.h"

namespace orvo {

// A reader of the LZMA compressed block at the file's position; destroying it
// leaves the file behind the block. Reading past the block's end raises
// ECompressDataError.
std::unique_ptr<TByteStream> OpenSetupDataBlock(TByteStream& file);

}  // namespace orvo
