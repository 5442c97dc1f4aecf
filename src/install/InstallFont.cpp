/*
 * Enters a font in the system's font list and, on request, loads it into the running session. The
 * list entry comes first, by a direct registry write on 9x and by the profile call on NT, and a
 * failure there is logged without stopping the rest. Only the loading step can put a question to
 * the user.
 */
#include "install/InstallFont.h"

#include <windows.h>

#include "base/PathFunc.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/AbortRetryIgnore.h"
#include "setup/Logging.h"
#include "setup/SetupSession.h"
#include "setup/ShellFolders.h"
#include "win/AnsiPathFunc.h"
#include "win/HandleTypes.h"
#include "win/Syscall.h"
#include "win/SystemFunc.h"

namespace orvo {

std::string FontListFileName(const std::string& fullPath) {
  const TLeadByteSet& lead = SetupData.Header.LeadBytes;
  const std::string fontsDir = GetShellFolder(false, sfFonts, false);
  // Both folders lose their trailing backslash so that a difference there can't spoil the match.
  // With the folder C:\WINDOWS\FONTS, C:\WINDOWS\FONTS\arial.ttf gives arial.ttf, while
  // D:\x\arial.ttf comes back whole, as does any path when the folder is unknown.
  if (!fontsDir.empty() && PathCompareAnsi(RemoveBackslashUnlessRoot(ExtractFilePath(fullPath, lead), lead),
                                           RemoveBackslashUnlessRoot(fontsDir, lead), lead) == 0)
    return ExtractFileName(fullPath, lead);
  return fullPath;
}

void InstallFont(const std::string& fontFile, const std::string& fontName, bool addFontResource) {
  if (!UsingWinNT()) {
    TRegKey key;
    if (sys::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts", 0,
                           KEY_SET_VALUE, key.Put()) != ERROR_SUCCESS)
      Log("Failed to open Fonts registry key.");
    else if (sys::RegSetValueExA(key.Get(), fontName.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(fontFile.c_str()),
                                 static_cast<DWORD>(fontFile.size() + 1)) != ERROR_SUCCESS)
      Log("Failed to set value in Fonts registry key.");
  } else if (!sys::WriteProfileStringA("Fonts", fontName.c_str(), fontFile.c_str())) {
    LogFmt("Failed to create [Fonts] entry in WIN.INI. (%d)", static_cast<int>(::GetLastError()));
  }
  if (!addFontResource) return;
  for (;;) {
    if (sys::AddFontResourceA(fontFile.c_str()) != 0) {
      ::SendNotifyMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
      return;
    }
    // Read at once, since a later API call could overwrite the code. A true answer below leaves
    // the font unloaded; a false one goes round the loop again.
    const DWORD code = ::GetLastError();
    if (AskAbortRetryIgnore(FmtSetupMessage(msgErrorFunctionCode, {"AddFontResource", std::to_string(code)}),
                            FmtSetupMessage(msgEntryRetryIgnoreAbort, {})))
      return;
  }
}

}  // namespace orvo
