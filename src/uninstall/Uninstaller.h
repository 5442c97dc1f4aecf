// The uninstaller program: `unins???.exe` beside its log. It runs in two
// phases because a running program cannot delete its own file: the first
// copies itself to a temporary file, starts the copy with "/SECONDPHASE=" and
// waits; the second loads the log, asks the user, runs the package's uninstall
// events, replays the log, deletes the data files and the original program,
// and tells the first phase to end with message 1357.
#pragma once

namespace orvo {

// The private signal from the second phase to the first phase's window.
constexpr unsigned kUninstallSignalMessage = 0x0400 + 333;  // WM_USER + 333

// Runs uninstall mode and returns its exit code: 0 when the uninstallation got
// as far as deleting its data files, else 1.
int RunUninstaller();

}  // namespace orvo
