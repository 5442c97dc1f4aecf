/*
 * Runs InstallOnThisVersion over a table of minimum versions, upper bounds and systems, and
 * compares the result codes. The first version of a bound applies to 9x systems and the second to
 * NT, chosen by the system's last field; a zero minimum means not on that platform, a zero upper
 * bound means none.
 */
#include <gtest/gtest.h>

#include "formats/InstallOnThisVersion.h"

namespace orvo {
namespace {

using R = TInstallOnThisVersionResult;
constexpr uint32_t V(unsigned a, unsigned b, unsigned c = 0) { return MakeWindowsVersion(a, b, c); }

TEST(InstallOnThisVersion, Table) {
  struct Case {
    const char* name;
    TSetupVersionData min, below;
    TWindowsVersionInfo sys;
    R expect;
  };
  // The upper bound is exclusive: below 5.0 SP2 still installs on SP1 but not on SP2. Service
  // packs count only when major and minor are equal, so a minimum of 5.0 SP4 accepts 5.1 without
  // one. On NT the bound's build is ignored, and below 5.1.2700 already refuses 5.1.2600; on 9x it
  // counts, so 4.10.2222 is under 4.10.3000.
  const Case cases[] = {
      {"nt.zero-min", {V(4, 0), 0, 0}, {}, {V(5, 1, 2600), 0, true}, R::irNotOnThisPlatform},
      {"9x.zero-min", {0, V(4, 0), 0}, {}, {V(4, 10, 2222), 0, false}, R::irNotOnThisPlatform},
      {"nt.too-low", {0, V(5, 0), 0}, {}, {V(4, 0, 1381), 0, true}, R::irVersionTooLow},
      {"nt.sp-too-low", {0, V(5, 1), 0x0200}, {}, {V(5, 1, 2600), 0x0100, true}, R::irVersionTooLow},
      {"nt.sp-other-minor", {0, V(5, 0), 0x0400}, {}, {V(5, 1, 2600), 0, true}, R::irInstall},
      {"nt.install", {0, V(4, 0), 0}, {}, {V(5, 1, 2600), 0, true}, R::irInstall},
      {"nt.below-4.0-on-4.0.1381", {0, V(4, 0), 0}, {0, V(4, 0), 0}, {V(4, 0, 1381), 0, true}, R::irVersionTooHigh},
      {"nt.below-5.0-on-5.0sp4", {0, V(4, 0), 0}, {0, V(5, 0), 0}, {V(5, 0, 2195), 0x0400, true}, R::irVersionTooHigh},
      {"nt.below-5.0sp2-on-sp1", {0, V(4, 0), 0}, {0, V(5, 0), 0x0200}, {V(5, 0, 2195), 0x0100, true}, R::irInstall},
      {"nt.below-5.0sp2-on-sp2", {0, V(4, 0), 0}, {0, V(5, 0), 0x0200}, {V(5, 0, 2195), 0x0200, true}, R::irVersionTooHigh},
      {"nt.below-6.0-on-5.1", {0, V(4, 0), 0}, {0, V(6, 0), 0}, {V(5, 1, 2600), 0, true}, R::irInstall},
      {"nt.below-with-build", {0, V(4, 0), 0}, {0, V(5, 1, 2700), 0}, {V(5, 1, 2600), 0, true}, R::irVersionTooHigh},
      {"9x.below-4.10-on-4.10", {V(4, 0), 0, 0}, {V(4, 10), 0, 0}, {V(4, 10, 2222), 0, false}, R::irVersionTooHigh},
      {"9x.below-4.90-on-4.10", {V(4, 0), 0, 0}, {V(4, 90), 0, 0}, {V(4, 10, 2222), 0, false}, R::irInstall},
      {"9x.below-build", {V(4, 0), 0, 0}, {V(4, 10, 3000), 0, 0}, {V(4, 10, 2222), 0, false}, R::irInstall},
  };
  // The loop goes on after a mismatch, and the case name tells which rows failed.
  for (const auto& c : cases) EXPECT_EQ(InstallOnThisVersion(c.min, c.below, c.sys), c.expect) << c.name;
}

}  // namespace
}  // namespace orvo
