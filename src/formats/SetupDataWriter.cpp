/*
 * Serialises a TSetupData into the setup stream: a fixed-size identification, then two blocks,
 * each built in memory first and handed to a block writer. The list sizes go into a copy of the
 * header, which is written ahead of the records it counts. File location entries are counted in
 * block 1 but stored in block 2.
 */
#include "formats/SetupDataWriter.h"

#include <cstring>
#include <limits>

#include "formats/SetupDataBlocks.h"
#include "formats/SetupRecordIO.h"

namespace orvo {

namespace {
template <unsigned Kind>
void WriteEntries(TByteStream& out, const TSetupData& data) {
  const TSetupEntryLayout& layout = kSetupEntryLayouts[Kind];
  for (const auto& e : data.Entries<Kind>()) WriteRecord(out, e, layout.NumStrings, layout.FixedSize);
}
}  // namespace

void WriteSetupDataID(TByteStream& out) {
  // The array starts zeroed, so the 32 characters of the text, copied without their terminator,
  // are followed by 32 zero bytes.
  char id[kSetupDataIDSize] = {};
  std::memcpy(id, kSetupDataID, sizeof kSetupDataID - 1);
  out.Write(id, kSetupDataIDSize);
}

void WriteSetupBlock1(TByteStream& out, const TSetupData& data) {
  TSetupHeader header = data.Header;
  size_t sizes[kSetupEntryKindCount] = {};
  ForEachEntryKind([&](auto kind) { sizes[kind] = data.Entries<kind>().size(); });
  for (unsigned k = 0; k < kSetupEntryKindCount; ++k) {
    // The stored counts are signed 32-bit, so a longer list is refused before any of the block is
    // written.
    if (sizes[k] > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
      throw Exception("Too many entries for the setup data");
    header.EntryCount(k) = static_cast<int32_t>(sizes[k]);
  }
  WriteRecord(out, header, kSetupHeaderStrings, kSetupHeaderFixedSize);
  ForEachEntryKind([&](auto kind) {
    if constexpr (kind != seFileLocation) WriteEntries<kind>(out, data);
  });
  for (const auto& image : data.WizardImages) WriteBlob(out, image);
  // A reader has to test the same conditions in the same order to know which blobs are present.
  if (header.CompressionMethod == cmZip || header.CompressionMethod == cmBzip)
    WriteBlob(out, data.DecompressionLibrary);
  if (header.Options.Has(TSetupHeaderOption::EncryptionUsed)) WriteBlob(out, data.EncryptionLibrary);
}

void WriteFileLocationBlock(TByteStream& out, const TSetupData& data) { WriteEntries<seFileLocation>(out, data); }

void SaveSetupData(TByteStream& out, const TSetupData& data, const TBlockWriteFn& writeBlock) {
  const TBlockWriteFn write = writeBlock ? writeBlock : SetupBlockWriter();
  // This goes out before the blocks are built, so if the count check throws, the identification is
  // already in the output.
  WriteSetupDataID(out);
  TMemoryStream block1, block2;
  WriteSetupBlock1(block1, data);
  WriteFileLocationBlock(block2, data);
  write(out, block1.Data());
  write(out, block2.Data());
}

}  // namespace orvo
