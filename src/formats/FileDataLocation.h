// Where one stored file's data lies in the package's file data: the fields of
// a file location record that the extractor and the file data writer use.
#pragma once
#include <cstdint>

#include "base/Md5.h"
#include "formats/SetupEntries.h"

namespace orvo {

struct TFileDataLocation {
  // LocationFlags bits.
  static constexpr uint8_t kVersionInfoValid = 0x01;
  static constexpr uint8_t kTimeStampInUTC = 0x04;
  static constexpr uint8_t kCallInstructionOptimized = 0x10;
  static constexpr uint8_t kChunkEncrypted = 0x40;
  static constexpr uint8_t kChunkCompressed = 0x80;

  int32_t FirstSliceIndex = 0;      // slice in which the chunk starts
  int32_t LastSliceIndex = 0;       // slice in which the chunk ends
  int32_t ChunkStart = 0;           // offset of the chunk's "zlb" signature in its first slice,
                                    // or from the file data offset inside the setup file
  int64_t OffsetInChunk = 0;        // offset of this file's data in the decompressed chunk
  int64_t DataSize = 0;             // size of this file's data
  int64_t ChunkCompressedSize = 0;  // length of the chunk's stream after signature and salt
  TMD5Digest MD5Digest;             // of the data as finally written
  uint64_t SourceTimeStamp = 0;     // FILETIME; local time unless kTimeStampInUTC
  uint32_t FileVersionMS = 0;
  uint32_t FileVersionLS = 0;
  uint8_t LocationFlags = 0;

  bool Encrypted() const { return LocationFlags & kChunkEncrypted; }
  bool Compressed() const { return LocationFlags & kChunkCompressed; }
  bool CallOptimized() const { return LocationFlags & kCallInstructionOptimized; }
};

// The setup data's record and this view of it carry the same fields; values
// beyond the signed ranges come out negative, which the extractor refuses.
TFileDataLocation ToFileDataLocation(const TSetupFileLocationEntry& entry);
TSetupFileLocationEntry ToSetupFileLocationEntry(const TFileDataLocation& location);

}  // namespace orvo
