/*
 * Withdraws a font in two independent steps, first its lasting registration and then the loaded
 * resource; a failure in one does not stop the other, and neither is reported to the caller.
 */
#include "install/Fonts.h"

#include <windows.h>

#include "base/PathFunc.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/SystemFunc.h"
#include "win/Syscall.h"

namespace orvo {

void UnregisterFont(const std::string& fontName, const std::string& fontFileName) {
  if (!!UsingWinNT()) {
    // A null value makes the profile function delete the key.
    sys::WriteProfileStringA("Fonts", fontName.c_str(), nullptr);
  } else {
    TRegKey key;
    if (sys::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts", 0, KEY_SET_VALUE,
                      key.Put()) == ERROR_SUCCESS)
      sys::RegDeleteValueA(key.Get(), fontName.c_str());
  }
  if (sys::RemoveFontResourceA(fontFileName.c_str())) SendNotifyMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
}

}  // namespace orvo
