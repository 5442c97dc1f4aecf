// Writing shortcuts through the shell's link objects.
#pragma once
#include <cstdint>
#include <string>

namespace orvo {

// Writes `fileName` (a ".lnk" name): target, parameters, working folder (when
// not empty), icon (when the icon file is not empty), show command,
// description (when not empty), hot key (when not 0). With `folderShortcut`
// the shell's folder-shortcut object is tried first (saved without extension
// on Windows XP and later). On the NT family the texts are UTF-8, the file name
// ANSI; on 9x everything is ANSI. Returns the name actually written (the shell
// writes ".pif" files for MS-DOS programs). A failing save raises message 52
// with "IPersistFile::Save".
std::string CreateShellLink(const std::string& fileName, const std::string& description, const std::string& target,
                            const std::string& params, const std::string& workingDir, const std::string& iconFile,
                            int iconIndex, int showCmd, uint16_t hotKey, bool folderShortcut);

}  // namespace orvo
