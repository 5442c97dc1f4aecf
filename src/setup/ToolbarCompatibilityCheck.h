// The partner toolbar's compatibility check at setup start.
//
// The package carries the partner's "gtapi.dll"; its export
// "ToolbarCompatibilityCheck" (stdcall, one argument: the address of a 32-bit
// reasons word; returns a one-byte Boolean) decides whether the offer may be
// made, and when not, says why in the reason bits.
#pragma once
#include <cstdint>

namespace orvo {

struct TToolbarCheckResult {
  bool Offered = false;
  uint32_t Reasons = 0;
};

// Extracts "gtapi.dll" into the temporary directory (a package without it
// ends setup with the extraction's internal error), loads it, asks it and
// unloads it, logging each step. A library that does not load or lacks the
// export makes no offer.
TToolbarCheckResult ToolbarCompatibilityCheck();

}  // namespace orvo
