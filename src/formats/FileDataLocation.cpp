/*
 * Converts a file location record between the setup data's form and the signed view, field by
 * field. The casts keep the bits, so a ChunkStart of 0xFFFFFFFF turns into -1 here and into
 * 0xFFFFFFFF again on the way back.
 */
#include "formats/FileDataLocation.h"

#include <cstring>

namespace orvo {

TFileDataLocation ToFileDataLocation(const TSetupFileLocationEntry& e) {
  TFileDataLocation l;
  l.FirstSliceIndex = int32_t(e.FirstSliceIndex);
  l.LastSliceIndex = int32_t(e.LastSliceIndex);
  l.ChunkStart = int32_t(e.ChunkStart);
  l.OffsetInChunk = int64_t(e.OffsetInChunk);
  l.DataSize = int64_t(e.DataSize);
  l.ChunkCompressedSize = int64_t(e.ChunkCompressedSize);
  std::memcpy(l.MD5Digest.Bytes, e.MD5Digest.data(), 16);
  l.SourceTimeStamp = e.SourceTimeStamp;
  l.FileVersionMS = e.FileVersionMS;
  l.FileVersionLS = e.FileVersionLS;
  // The view holds eight flag bits; a higher bit in the record would be dropped here and stay
  // clear after converting back.
  l.LocationFlags = uint8_t(e.LocationFlags.Raw());
  return l;
}

TSetupFileLocationEntry ToSetupFileLocationEntry(const TFileDataLocation& l) {
  TSetupFileLocationEntry e;
  e.FirstSliceIndex = uint32_t(l.FirstSliceIndex);
  e.LastSliceIndex = uint32_t(l.LastSliceIndex);
  e.ChunkStart = uint32_t(l.ChunkStart);
  e.OffsetInChunk = uint64_t(l.OffsetInChunk);
  e.DataSize = uint64_t(l.DataSize);
  e.ChunkCompressedSize = uint64_t(l.ChunkCompressedSize);
  std::memcpy(e.MD5Digest.data(), l.MD5Digest.Bytes, 16);
  e.SourceTimeStamp = l.SourceTimeStamp;
  e.FileVersionMS = l.FileVersionMS;
  e.FileVersionLS = l.FileVersionLS;
  e.LocationFlags = decltype(e.LocationFlags)::FromRaw(l.LocationFlags);
  return e;
}

}  // namespace orvo
