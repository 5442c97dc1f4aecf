// The owner of a WinInet handle (session, connection or request), closed with
// InternetCloseHandle.
#pragma once
#include <windows.h>
#include <wininet.h>

#include "vendor/WinInetFunctions.h"
#include "win/HandleTypes.h"

namespace orvo {

struct InternetHandleTraits {
  using Type = HINTERNET;
  static Type Empty() noexcept { return nullptr; }
  static void Close(Type h) noexcept { inet::InternetCloseHandle(h); }
};
using TInternetHandle = TUniqueHandle<InternetHandleTraits>;

}  // namespace orvo
