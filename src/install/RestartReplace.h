// Replacing or deleting files at the next restart: the system's delayed move
// list on the NT family, the "[rename]" section of WININIT.INI on Windows 9x.
#pragma once
#include <functional>
#include <string>

namespace orvo {

// At the next restart `tempFile` replaces `destFile`, or is deleted when
// `destFile` is empty. Raises message 52 naming the failed call.
void RestartReplace(const std::string& tempFile, const std::string& destFile);

// The two forms, for callers (and tests) that choose themselves.
void RestartReplaceNT(const std::string& tempFile, const std::string& destFile);
// Edits WININIT.INI in `windowsDir`: the new line goes at the end of its rename
// section; the file is rewritten through a new file so a failure loses nothing.
void RestartReplace9x(const std::string& windowsDir, const std::string& tempFile, const std::string& destFile);

}  // namespace orvo
