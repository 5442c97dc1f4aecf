// The version test scripts call as InstallOnThisVersion: two version texts,
// "non-NT version,NT version", parsed and tested like an entry's versions.
#pragma once
#include <string>

#include "formats/InstallOnThisVersion.h"

namespace orvo::scriptapi {

// "4.1,5.0sp2": each part trimmed and lower-cased; "sp" + 0..255 gives the NT
// service pack (not allowed in the first part); then major 0..255 alone, or
// major.minor[.build] with minor 0..99 (a single digit without leading zero
// counts as tens: 5.1 is 5.10, 5.01 is 5.01) and build 0..65535. False when
// the text does not parse.
bool ParseVersionPair(const std::string& text, TSetupVersionData& out);

// 0 install, 1 not on this platform, 2 version too low, 3 version too high,
// 4 a version text did not parse.
int ScriptInstallOnThisVersion(const std::string& minVersion, const std::string& onlyBelowVersion,
                               const TWindowsVersionInfo& system);

}  // namespace orvo::scriptapi
