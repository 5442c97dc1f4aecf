/*
 * Resolves the ARC4 exports of an already loaded module and passes them on as one pair, so a
 * library lacking an export never leaves half of it in use.
 */
#include "win/CryptLibrary.h"

#include "base/ArcFour.h"

namespace orvo {

bool OVCryptInitFunctions(HMODULE module) {
  using GetVersionFn = int(WINAPI*)();
  auto getVersion = reinterpret_cast<GetVersionFn>(GetProcAddress(module, "OVCryptGetVersion"));
  auto init = reinterpret_cast<ArcFourInitFn>(GetProcAddress(module, "ArcFourInit"));
  auto crypt = reinterpret_cast<ArcFourCryptFn>(GetProcAddress(module, "ArcFourCrypt"));
  if (!getVersion || !init || !crypt) {
    SetArcFourFunctions(nullptr);  // back to the built-in pair, nothing of this module kept
    return false;
  }
  // These pointers lead into the module, so it must stay loaded while they are bound.
  TArcFourFunctions functions = {init, crypt};
  SetArcFourFunctions(&functions);
  return getVersion() == 1;
}

}  // namespace orvo
