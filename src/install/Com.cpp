/*
 * Starts COM on the calling thread and leaves its shutdown to atexit.
 */
#include "install/Com.h"

#include <windows.h>
#include <objbase.h>

#include <cstdlib>

#include "base/Exception.h"
#include "base/StrFormat.h"

namespace orvo {
namespace {

void UninitializeComAtExit() { CoUninitialize(); }

}  // namespace

void InitializeCom() {
  HRESULT hr = CoInitialize(nullptr);
  if (FAILED(hr)) throw Exception(Format("CoInitialize failed (0x%.8x)", static_cast<unsigned>(hr)));
  // Registered only after success, as a failed CoInitialize must not be balanced.
  std::atexit(&UninitializeComAtExit);
}

}  // namespace orvo
