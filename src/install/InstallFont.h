// Registering an installed font: its entry in the system's font list and,
// unless the file waits for a restart, its font resource now.
#pragma once
#include <string>

namespace orvo {

// `fontFile` is the file's name alone when it lies in the Fonts folder, else
// its full path. The entry goes to the "Fonts" section of WIN.INI on the NT
// family, to HKLM "...\CurrentVersion\Fonts" on 9x; failures are only logged.
// A failing AddFontResource asks Abort / Retry / Ignore.
void InstallFont(const std::string& fontFile, const std::string& fontName, bool addFontResource);

// The name the font list holds for an installed font file.
std::string FontListFileName(const std::string& fullPath);

}  // namespace orvo
