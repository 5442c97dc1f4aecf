// Undoing an uninstall log: the records are taken newest first and each one is
// removed from the list once it was handled, so the log is empty afterwards.
// The install driver rolls a failed installation back with it (fromUninstaller
// false, no callback); the uninstaller replays the loaded log with it.
#pragma once
#include <functional>

#include "formats/UninstallLog.h"

namespace orvo {

// Runs the uninstall programs (uninstaller only), then releases shared files
// and registrations, then undoes every other record. `deleteDataFiles` (may be
// empty) runs after the last record, before directories that could not be
// removed are tried again. True when nothing failed; the log's RestartNeeded
// tells whether files are deleted at the next restart.
bool Replay(TUninstallLog& log, bool fromUninstaller, const std::function<void()>& deleteDataFiles);

}  // namespace orvo
