// Binding of the package's decompression library "_ovdecmp.dll": its zlib and
// bzip2 entry points fill the decompressors' function tables, so the engine
// carries no zlib or bzip2 of its own.
#pragma once
#include <windows.h>

namespace orvo {

// Looks up "inflateInit_", "inflate", "inflateEnd" and "inflateReset". If any
// is missing, clears the whole group and returns false.
bool ZlibInitDecompressFunctions(HMODULE module);
// Looks up "BZ2_bzDecompressInit", "BZ2_bzDecompress" and "BZ2_bzDecompressEnd"
// the same way. Also gives the bzip2 decompressor its VirtualAlloc address range.
bool BZInitDecompressFunctions(HMODULE module);

}  // namespace orvo
