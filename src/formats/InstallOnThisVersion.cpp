/*
 * Checks a system's version against a lower bound (inclusive) and an upper bound (exclusive), in
 * that order, and reports the first test that fails. The NT flag picks which number of each bound
 * counts; a zero minimum excludes that platform, a zero upper bound means no limit.
 */
#include "formats/InstallOnThisVersion.h"

namespace orvo {

TInstallOnThisVersionResult InstallOnThisVersion(const TSetupVersionData& minVersion,
                                                 const TSetupVersionData& onlyBelowVersion,
                                                 const TWindowsVersionInfo& system) {
  using R = TInstallOnThisVersionResult;
  const uint32_t v = system.Version;
  const uint32_t m = system.IsNT ? minVersion.NTVersion : minVersion.WinVersion;
  const uint32_t b = system.IsNT ? onlyBelowVersion.NTVersion : onlyBelowVersion.WinVersion;
  auto majorMinor = [](uint32_t x) { return x >> 16; };

  if (m == 0) return R::irNotOnThisPlatform;
  if (v < m) return R::irVersionTooLow;
  // Service packs matter only when major and minor are equal; the build is ignored here.
  if (system.IsNT && majorMinor(v) == majorMinor(m) && system.ServicePack < minVersion.NTServicePack)
    return R::irVersionTooLow;
  if (b == 0) return R::irInstall;
  // An upper bound without a build number ignores the system's build.
  const uint32_t vCompared = (b & 0xFFFF) ? v : (v & 0xFFFF0000u);
  // With b = 0x06010000, version 0x06011DB1 is compared as 0x06010000 and is already too high.
  if (!system.IsNT) return vCompared >= b ? R::irVersionTooHigh : R::irInstall;
  if (b < vCompared) return R::irVersionTooHigh;
  if (majorMinor(v) == majorMinor(b) && system.ServicePack >= onlyBelowVersion.NTServicePack)
    return R::irVersionTooHigh;
  return R::irInstall;
}

}  // namespace orvo
