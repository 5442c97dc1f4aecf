// Binds the package's encryption library "_ovcrypt.dll": its ARC4 entry points
// replace the built-in ones for the file extractor.
#pragma once
#include <windows.h>

namespace orvo {

// Looks up "OVCryptGetVersion", "ArcFourInit" and "ArcFourCrypt". If one is
// missing, none is bound and the result is false; otherwise the ARC4 pair is
// bound and the result is whether the library's version is exactly 1.
bool OVCryptInitFunctions(HMODULE module);

}  // namespace orvo
