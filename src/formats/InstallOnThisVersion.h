// The Windows version test applied to the setup header and to every entry
// that carries version data.
#pragma once
#include <cstdint>

#include "formats/SetupVersionData.h"

namespace orvo {

enum class TInstallOnThisVersionResult { irInstall, irNotOnThisPlatform, irVersionTooLow, irVersionTooHigh };

// The running system, taken once at start-up.
struct TWindowsVersionInfo {
  uint32_t Version = 0;       // major << 24 | minor << 16 | build
  uint16_t ServicePack = 0;   // major << 8 | minor; NT platform only
  bool IsNT = true;
};

TInstallOnThisVersionResult InstallOnThisVersion(const TSetupVersionData& minVersion,
                                                 const TSetupVersionData& onlyBelowVersion,
                                                 const TWindowsVersionInfo& system);

}  // namespace orvo
