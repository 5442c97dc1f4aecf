// ARC4 stream cipher of encrypted file data chunks. The engine takes the two
// operations from the package's "_ovcrypt.dll" (bound by OVCryptInitFunctions);
// everywhere else the built-in code below serves. Callers always go through
// ArcFourFunctions(), so one code path covers both.
#pragma once
#include <cstdint>

// The same definition as the decompression library's tables use.
#ifndef ORVO_STDCALL
#if defined(_WIN32) && defined(__i386__)
#define ORVO_STDCALL __attribute__((__stdcall__))
#else
#define ORVO_STDCALL
#endif
#endif

namespace orvo {

// The cipher state. The library's entry points treat it as an opaque buffer of
// this size, allocated by the caller.
struct TArcFourContext {
  uint8_t State[256];
  uint8_t X, Y;
};

// The built-in cipher, with the calling convention of the library's exports.
// ArcFourCrypt may work in place (in == out); with both buffers null it only
// advances the key stream by count bytes.
void ORVO_STDCALL ArcFourInit(TArcFourContext* context, const void* key, uint32_t keyLength);
void ORVO_STDCALL ArcFourCrypt(TArcFourContext* context, const void* in, void* out, uint32_t count);

using ArcFourInitFn = void(ORVO_STDCALL*)(TArcFourContext* context, const void* key, uint32_t keyLength);
using ArcFourCryptFn = void(ORVO_STDCALL*)(TArcFourContext* context, const void* in, void* out, uint32_t count);

struct TArcFourFunctions {
  ArcFourInitFn Init;
  ArcFourCryptFn Crypt;
};

// The operations in use: the built-in ones until SetArcFourFunctions installs
// others; passing null goes back to the built-in ones.
const TArcFourFunctions& ArcFourFunctions();
void SetArcFourFunctions(const TArcFourFunctions* functions);

// Advances the key stream by count bytes ("ArcFourCrypt" without buffers).
inline void ArcFourDiscard(TArcFourContext* context, uint32_t count) {
  ArcFourFunctions().Crypt(context, nullptr, nullptr, count);
}

// Key stream bytes thrown away after keying an encrypted chunk's cipher: the
// first bytes of ARC4 output are the weak ones.
constexpr uint32_t kArcFourDiscardCount = 1000;

}  // namespace orvo
