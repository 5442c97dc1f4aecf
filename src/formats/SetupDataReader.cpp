/*
 * Reads the setup data stream front to back into a TSetupData. LoadSetupData checks the
 * identification, then opens the two compressed blocks one after the other and passes each to its
 * reading function. The header comes first because its counts tell ReadEntries how many records of
 * each kind follow, including those in the second block. Damage found inside a block travels as
 * ECompressDataError and leaves LoadSetupData as ESetupDataError.
 */
#include "formats/SetupDataReader.h"

#include <cstring>

#include "formats/SetupDataBlocks.h"
#include "formats/SetupRecordIO.h"

namespace orvo {

const char kSetupFileCorruptText[] = "The setup files are corrupted. Please obtain a new copy of the program.";
const char kSetupFileCorruptOrWrongVerText[] =
    "The setup files are corrupted, or are incompatible with this version of Setup. Please correct the "
    "problem or obtain a new copy of the program.";

namespace {

[[noreturn]] void RaiseSetupError(const TSetupDataReadOptions& options, int id) {
  std::string text;
  if (options.MessageText) text = options.MessageText(id);
  // An empty text from the callback counts as no text, so the error always carries a readable
  // message.
  if (text.empty()) text = id == kMsgSetupFileCorrupt ? kSetupFileCorruptText : kSetupFileCorruptOrWrongVerText;
  throw ESetupDataError(id, text);
}

// Checked before ReadEntries converts the count to uint64_t, where -1 would become an enormous
// number.
int32_t CheckedCount(const TSetupHeader& h, unsigned kind) {
  int32_t n = h.EntryCount(kind);
  // A negative count cannot describe any list: the data is damaged.
  if (n < 0) throw ECompressDataError("Compressed block is corrupted");
  return n;
}

template <unsigned Kind>
void ReadEntries(TByteStream& in, TSetupData& data, const TSetupDataReadOptions& options) {
  const TSetupEntryLayout& layout = kSetupEntryLayouts[Kind];
  const int32_t count = CheckedCount(data.Header, Kind);
  auto& list = data.Entries<Kind>();
  auto& positions = data.StreamPositions[Kind];
  list.clear();
  positions.clear();
  // Every record takes at least its length fields and fixed part. A stream of
  // known size must hold that much; a decompressing one is not trusted either:
  // no reserve(count), the lists grow only with records that really arrived.
  if (!StreamCanHold(in, uint64_t(count) * (4ull * layout.NumStrings + layout.FixedSize)))
    throw ECompressDataError("Compressed block is corrupted");
  for (int32_t i = 0; i < count; ++i) {
    TSetupEntryOf<Kind> entry;
    // The record is read in full before the version test, so a dropped one still moves the stream
    // on to the next.
    ReadRecord(in, entry, layout.NumStrings, layout.FixedSize);
    // Decided at compile time: record types without a MinVersion field skip the test and are all
    // kept.
    if constexpr (requires { entry.MinVersion; }) {
      if (options.ApplyVersionTest &&
          InstallOnThisVersion(entry.MinVersion, entry.OnlyBelowVersion, options.System) !=
              TInstallOnThisVersionResult::irInstall)
        continue;
    }
    list.push_back(std::move(entry));
    // Stores the position in the stream, not in the list: if the second of three records is
    // dropped, the positions are 0 and 2.
    positions.push_back(static_cast<uint32_t>(i));
  }
}

}  // namespace

void ReadSetupDataID(TByteStream& file, const TSetupDataReadOptions& options) {
  char id[kSetupDataIDSize] = {};
  uint32_t got = 0;
  // Read may deliver less than asked, so the loop goes on until all 64 bytes are there or the file
  // ends.
  while (got < kSetupDataIDSize) {
    uint32_t n = file.Read(id + got, kSetupDataIDSize - got);
    if (n == 0) break;
    got += n;
  }
  char expected[kSetupDataIDSize] = {};
  // Bytes after the copied text stay zero and are compared too, so the stored identification must
  // be padded with zeros.
  std::memcpy(expected, kSetupDataID, sizeof kSetupDataID - 1);
  if (got < kSetupDataIDSize || std::memcmp(id, expected, kSetupDataIDSize) != 0)
    RaiseSetupError(options, kMsgSetupFileCorruptOrWrongVer);
}

// The calls follow the stored order and cannot be rearranged, since the stream has no markers
// between the lists.
void ReadSetupBlock1(TByteStream& block, TSetupData& data, const TSetupDataReadOptions& options) {
  ReadRecord(block, data.Header, kSetupHeaderStrings, kSetupHeaderFixedSize);
  ReadEntries<seLanguage>(block, data, options);
  ReadEntries<seCustomMessage>(block, data, options);
  ReadEntries<sePermission>(block, data, options);
  ReadEntries<seType>(block, data, options);
  // At this point the header and the first four lists are filled; the counts of later kinds are
  // taken from data.Header after the hook returns.
  if (options.AfterTypeEntries) options.AfterTypeEntries(data);
  ReadEntries<seComponent>(block, data, options);
  ReadEntries<seTask>(block, data, options);
  ReadEntries<seDir>(block, data, options);
  ReadEntries<seFile>(block, data, options);
  ReadEntries<seIcon>(block, data, options);
  ReadEntries<seIni>(block, data, options);
  ReadEntries<seRegistry>(block, data, options);
  ReadEntries<seInstallDelete>(block, data, options);
  ReadEntries<seUninstallDelete>(block, data, options);
  ReadEntries<seRun>(block, data, options);
  ReadEntries<seUninstallRun>(block, data, options);
  for (auto& image : data.WizardImages) image = ReadBlob(block);
  // Cleared first so that a reused TSetupData does not keep a library the new header does not call
  // for.
  data.DecompressionLibrary.clear();
  data.EncryptionLibrary.clear();
  if (data.Header.CompressionMethod == cmZip || data.Header.CompressionMethod == cmBzip)
    data.DecompressionLibrary = ReadBlob(block);
  if (data.Header.Options.Has(TSetupHeaderOption::EncryptionUsed)) data.EncryptionLibrary = ReadBlob(block);
}

// Needs the header from block 1 already in data, because the record count comes from there.
void ReadFileLocationBlock(TByteStream& block, TSetupData& data) {
  ReadEntries<seFileLocation>(block, data, TSetupDataReadOptions{});
}

void LoadSetupData(TByteStream& file, uint64_t offset, TSetupData& data, const TSetupDataReadOptions& options) {
  file.Seek(offset);
  ReadSetupDataID(file, options);
  const TBlockReaderFactory open = options.OpenBlock ? options.OpenBlock : SetupBlockReader();
  try {
    {
      // The inner scope destroys the first reader before the second opens, which leaves the file
      // behind block 1, where block 2 begins.
      auto block = open(file);
      ReadSetupBlock1(*block, data, options);
    }
    auto block = open(file);
    ReadFileLocationBlock(*block, data);
  } catch (const ECompressDataError&) {
    // By now data may be partly filled, so the caller must not use it after a failure.
    RaiseSetupError(options, kMsgSetupFileCorrupt);
  }
}

}  // namespace orvo
