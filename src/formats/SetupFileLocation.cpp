/*
 * Converts a file location record between its stored form and the form used for file data, copying
 * field by field. The two functions mirror each other, so a field added to one has to be added to
 * the other or it is lost on the way back.
 */
#include "formats/SetupFileLocation.h"

#include <cstring>

namespace orvo {

TFileDataLocation ToFileDataLocation(const TSetupFileLocationEntry& e) {
  TFileDataLocation l;
  l.FirstSliceIndex = e.FirstSliceIndex;
  l.LastSliceIndex = e.LastSliceIndex;
  l.ChunkStart = e.ChunkStart;
  l.OffsetInChunk = e.OffsetInChunk;
  l.DataSize = e.DataSize;
  l.ChunkCompressedSize = e.ChunkCompressedSize;
  std::memcpy(l.MD5Digest.Bytes, e.MD5Digest.data(), 16);
  l.SourceTimeStamp = e.SourceTimeStamp;
  l.FileVersionMS = e.FileVersionMS;
  l.FileVersionLS = e.FileVersionLS;
  // The flags cross as one raw byte rather than by name, so the unnamed bits 1, 3 and 5 are passed
  // on too.
  l.LocationFlags = static_cast<uint8_t>(e.LocationFlags.Raw());
  return l;
}

TSetupFileLocationEntry ToSetupFileLocationEntry(const TFileDataLocation& l) {
  TSetupFileLocationEntry e;
  e.FirstSliceIndex = l.FirstSliceIndex;
  e.LastSliceIndex = l.LastSliceIndex;
  e.ChunkStart = l.ChunkStart;
  e.OffsetInChunk = l.OffsetInChunk;
  e.DataSize = l.DataSize;
  e.ChunkCompressedSize = l.ChunkCompressedSize;
  std::memcpy(e.MD5Digest.data(), l.MD5Digest.Bytes, 16);
  e.SourceTimeStamp = l.SourceTimeStamp;
  e.FileVersionMS = l.FileVersionMS;
  e.FileVersionLS = l.FileVersionLS;
  e.LocationFlags = decltype(e.LocationFlags)::FromRaw(l.LocationFlags);
  return e;
}

}  // namespace orvo
