// Creating a directory with its missing parents, each recorded for removal.
#pragma once
#include <string>

namespace orvo {

class TUninstallLog;

// Flags of CreateDirTree.
constexpr int cdNoUninstall = 1;        // not recorded for uninstall
constexpr int cdAlwaysUninstall = 2;    // recorded even when the directory exists already
constexpr int cdDeleteAfterInstall = 4; // removed at the end of setup instead of recorded
constexpr int cdNotifyChange = 8;       // the shell is told

// Creates `dir` (and its parents first), logging "Creating directory: %s";
// records each created directory as utDeletePath (extra 0x02, 0x12 with shell
// notification) in `log`. Returns whether `dir` itself was created. A failure
// raises message 96 with message 47, the code and the system's text.
bool CreateDirTree(TUninstallLog& log, const std::string& dir, int flags);

}  // namespace orvo
