/*
 * Runs the ARC4 cipher and keeps the pair of function pointers through which callers reach it or
 * an installed replacement. Init has to key a context before Crypt uses it; Crypt then keeps its
 * place in X and Y, so data may be processed in pieces of any size.
 */
#include "base/ArcFour.h"

namespace orvo {

void ORVO_STDCALL ArcFourInit(TArcFourContext* context, const void* key, uint32_t keyLength) {
  auto k = static_cast<const uint8_t*>(key);
  for (int i = 0; i < 256; ++i) context->State[i] = uint8_t(i);
  uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    uint8_t t = context->State[i];
    j = uint8_t(j + t + (keyLength ? k[i % keyLength] : 0));
    context->State[i] = context->State[j];
    context->State[j] = t;
  }
  context->X = 0;
  context->Y = 0;
}

void ORVO_STDCALL ArcFourCrypt(TArcFourContext* context, const void* in, void* out, uint32_t count) {
  auto src = static_cast<const uint8_t*>(in);
  auto dst = static_cast<uint8_t*>(out);
  uint8_t x = context->X, y = context->Y;
  uint8_t* s = context->State;
  for (uint32_t n = 0; n < count; ++n) {
    x = uint8_t(x + 1);
    uint8_t a = s[x];
    y = uint8_t(y + a);
    uint8_t b = s[y];
    s[x] = b;
    s[y] = a;
    uint8_t ks = s[uint8_t(a + b)];
    // The state has already advanced here, so a null dst still consumes key stream, as
    // ArcFourDiscard needs.
    if (dst) dst[n] = uint8_t((src ? src[n] : 0) ^ ks);
  }
  context->X = x;
  context->Y = y;
}

namespace {
const TArcFourFunctions kBuiltIn = {&ArcFourInit, &ArcFourCrypt};
TArcFourFunctions g_functions = kBuiltIn;
}  // namespace

const TArcFourFunctions& ArcFourFunctions() { return g_functions; }

void SetArcFourFunctions(const TArcFourFunctions* functions) {
  // A table lacking either pointer is refused whole, so both operations have one source.
  g_functions = functions && functions->Init && functions->Crypt ? *functions : kBuiltIn;
}

}  // namespace orvo
