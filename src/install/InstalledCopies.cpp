/*
 * Remembers one path per location index and keeps a non-empty path in at most one slot.
 */
#include "install/InstalledCopies.h"

#include "base/Crc32.h"
#include "setup/SetupSession.h"
#include "win/AnsiPathFunc.h"

namespace orvo {

void TInstalledCopies::Record(int32_t index, const std::string& path) {
  if (index < 0 || static_cast<size_t>(index) >= slots_.size()) return;
  const std::string lower = PathLowercaseAnsi(path, SetupData.Header.LeadBytes);
  const uint32_t crc = Crc32Of(lower.data(), lower.size());
  // Clearing must come before the store below, or the new slot would match itself and be wiped.
  for (auto& s : slots_)
    if (!s.Path.empty() && s.Crc == crc && s.Lower == lower) s = TSlot{};
  slots_[index] = TSlot{path, lower, crc};
}

const std::string& TInstalledCopies::Get(int32_t index) const {
  // Static, so the returned reference stays valid after the call.
  static const std::string none;
  if (index < 0 || static_cast<size_t>(index) >= slots_.size()) return none;
  return slots_[index].Path;
}

}  // namespace orvo
