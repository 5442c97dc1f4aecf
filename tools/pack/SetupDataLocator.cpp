/*
 * Tests offset 0 for the identification first, and only then asks the loader layout for another
 * offset, which must pass the same test before it is returned.
 */
#include "SetupDataLocator.h"

#include <cstring>

#include "formats/LoaderImage.h"
#include "formats/SetupHeader.h"

namespace orvo::pack {

namespace {
bool IdentificationAt(TByteStream& file, uint64_t offset) {
  if (offset + kSetupDataIDSize > file.Size()) return false;
  uint8_t buf[kSetupDataIDSize];
  file.Seek(offset);
  uint32_t got = 0;
  while (got < sizeof buf) {
    uint32_t n = file.Read(buf + got, sizeof buf - got);
    if (!n) return false;
    got += n;
  }
  // Zero-filled so that any bytes after the identification text, copied without its terminator,
  // must be zero in the file as well.
  uint8_t id[kSetupDataIDSize] = {};
  std::memcpy(id, kSetupDataID, sizeof kSetupDataID - 1);
  return std::memcmp(buf, id, kSetupDataIDSize) == 0;
}
}  // namespace

std::optional<uint64_t> FindSetupDataOffset(TByteStream& file) {
  if (IdentificationAt(file, 0)) return 0;
  // A loader executable: its trailer says where the setup data lies.
  if (auto layout = FindLoaderData(file); layout && IdentificationAt(file, layout->SetupDataOffset))
    return layout->SetupDataOffset;
  return std::nullopt;
}

}  // namespace orvo::pack
