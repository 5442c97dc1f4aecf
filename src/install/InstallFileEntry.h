// Installing one destination file of a file entry: the ladder of existence,
// version, time-stamp and MD5 tests that decides whether to install, each
// decision logged; the data written to a new temporary file beside the
// destination and renamed over it (or left for the next restart when the
// destination is in use); fonts, registration, shared counts and the
// uninstall records. Every failure can be retried, ignored or aborted.
#pragma once
#include <cstdint>
#include <string>

#include "formats/SetupEntries.h"
#include "install/InstallRun.h"
#include "install/InstalledCopies.h"

namespace orvo {

// `sourceFile` is empty for data in the package; `destFile` empty means the
// entry's expanded DestName (or, for FileType 1, the uninstaller's name).
// `sizeToAccount` is what the progress counter advances for a file from outside
// the package (the package's files account for their DataSize).
void InstallFileEntry(TInstallRun& run, const TSetupFileEntry& entry, const std::string& sourceFile,
                      const std::string& destFile, uint64_t sizeToAccount, TInstalledCopies& copies);

// "%.4u-%.2u-%.2u %.2u:%.2u:%.2u.%.3u" of a UTC time shown in local time, or "(invalid)".
std::string FileTimeToLogText(uint64_t utcFileTime);

}  // namespace orvo
