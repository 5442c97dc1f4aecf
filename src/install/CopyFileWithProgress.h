// Copying an open file into another while the progress bar and the Cancel
// button stay alive.
#pragma once
#include <cstdint>

#include "base/ByteStream.h"

namespace orvo {

// Sizes `dest` to the source's size, copies in pieces of at most 64 KB,
// advancing the progress counter by each piece but never beyond
// `sizeToAccount` for the whole copy, with ProcessInstallEvents after each;
// finally the counter stands at its start value plus `sizeToAccount`.
void CopyFileWithProgress(TByteStream& source, TByteStream& dest, uint64_t sizeToAccount);

}  // namespace orvo
