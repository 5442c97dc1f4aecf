// The encryption library's entry points over the built-in ARC4, exported by
// ovcrypt.def under their plain names only. The context is
// the caller's buffer of sizeof(orvo::TArcFourContext) bytes, opaque to it.
#include <windows.h>

#include "base/ArcFour.h"

extern "C" {

int WINAPI OVCryptGetVersion() { return 1; }

void WINAPI ArcFourInit(void* context, const void* key, DWORD keyLength) {
  orvo::ArcFourInit(static_cast<orvo::TArcFourContext*>(context), key, keyLength);
}

// `in` and `out` may be the same buffer; with both null the key stream only advances.
void WINAPI ArcFourCrypt(void* context, const void* in, void* out, DWORD count) {
  orvo::ArcFourCrypt(static_cast<orvo::TArcFourContext*>(context), in, out, count);
}

}  // extern "C"
