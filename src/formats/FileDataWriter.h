// TFileDataWriter: the builder's side of the extractor. Lays files into chunks
// (one chunk per file, or solid chunks shared by consecutive files),
// compresses and encrypts each chunk, and writes the chunks either into disk
// slices of a given size or appended to one stream (the loader executable's
// file data). Produces each file's location record.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ArcFour.h"
#include "base/ByteStream.h"
#include "formats/Compressor.h"
#include "formats/CallInstructionOptimizer.h"
#include "formats/FileDataLocation.h"

namespace orvo {

// Creates the slice files of a package.
class TSliceSink {
public:
  virtual ~TSliceSink() = default;
  // A new, empty file named `fileName` (a slice name, no folder), open for writing.
  virtual std::unique_ptr<TByteStream> CreateSlice(const std::string& fileName) = 0;
};

struct TFileDataWriterOptions {
  uint8_t CompressionMethod = 0;  // 0 stored, 1 zlib, 2 bzip2, 3 LZMA
  // Makes the compressor of compressed chunks (CompressorFactory(method, level)
  // of the static codecs, or a TLZMACompressor); needed unless the method is 0.
  TCompressorFactory Compressor;
  // Parallel solid compression (used when ChunkSize is not 0): a compressed
  // solid chunk ends after the file that brings it to ChunkSize bytes of data,
  // and up to Threads chunks are compressed at once, each by a compressor from
  // SizedCompressor (or Compressor when it is empty) told the chunk's size.
  // Chunks are written in the order their files were added, and the layout
  // depends on ChunkSize only, so any thread count gives the same bytes.
  uint64_t ChunkSize = 0;
  unsigned Threads = 1;
  TSizedCompressorFactory SizedCompressor;
  bool SolidCompression = false;  // consecutive files with the same chunk settings share a chunk
  std::string Password;           // not empty: chunks of files with Encrypt set are encrypted
  // Fills the 8 salt bytes of each encrypted chunk; default: the system's random source.
  std::function<void(uint8_t* bytes, size_t count)> RandomBytes;
  // Slices only: the largest slice file, header included (0: the format's
  // limits, 4 GB per slice and chunk starts below 2 GB, beyond which the data
  // goes on in the next slice), and the slice count per disk, which only names
  // the files.
  uint32_t SliceSize = 0;
  int32_t SliceCountPerDisk = 1;
  // Called with the number of source bytes consumed, after each piece.
  std::function<void(uint32_t bytes)> Progress;
};

struct TFileDataOptions {
  bool Compress = true;       // false: the file goes into an uncompressed chunk
  bool Encrypt = true;        // effective only with a password
  bool CallOptimize = false;  // apply the call transform before compression
  uint64_t SourceTimeStamp = 0;
  bool TimeStampInUTC = false;
  bool VersionInfoValid = false;
  uint32_t FileVersionMS = 0, FileVersionLS = 0;
};

class TFileDataWriter {
public:
  // Writes slices named after `baseName` ("setup" gives setup-1.bin, ...) to `sink`.
  TFileDataWriter(TFileDataWriterOptions options, TSliceSink& sink, std::string baseName);
  // Appends everything to `out` from its current position, which is the file
  // data offset: no slice headers, chunk starts relative to that position.
  TFileDataWriter(TFileDataWriterOptions options, TByteStream& out);
  ~TFileDataWriter();

  // Adds a file whose data is read from `data` to its end; returns its index in Locations().
  size_t AddFile(TByteStream& data, const TFileDataOptions& options);
  // Ends the current chunk, so that the next file starts a new one.
  void EndChunk();
  // Ends the last chunk and slice. The records are complete only afterwards.
  void Finish();

  const std::vector<TFileDataLocation>& Locations() const { return locations_; }
  // Slice files written (0 when appending).
  int32_t SliceCount() const { return sliceIndex_ + 1; }
  // Bytes written in all, slice headers included.
  uint64_t BytesWritten() const { return bytesWritten_; }

private:
  struct TChunkJob;
  void BeginChunk(bool compressed, bool encrypted);
  void WriteChunkHeader(bool encrypted);
  void AddToJob(TByteStream& data, const TFileDataOptions& options, TFileDataLocation loc);
  void SubmitJob();
  void WriteOldestJob();
  void WriteAllJobs();
  void WriteChunkStream(const void* data, uint32_t count);
  void WriteOut(const void* data, uint32_t count);
  void OpenNextSlice();
  void CloseSlice();
  uint64_t SliceSpaceLeft() const;

  TFileDataWriterOptions options_;
  bool sliceMode_;
  TSliceSink* sink_ = nullptr;
  std::string baseName_;
  TByteStream* out_ = nullptr;
  uint64_t outStart_ = 0;

  std::unique_ptr<TByteStream> slice_;
  int32_t sliceIndex_ = -1;  // the slice being written; -1 before the first
  uint64_t sliceUsed_ = 0;
  uint64_t bytesWritten_ = 0;

  bool inChunk_ = false;
  int32_t chunkFirstSlice_ = 0;
  int32_t chunkStart_ = 0;
  bool chunkCompressed_ = false, chunkEncrypted_ = false;
  int64_t chunkProduced_ = 0;
  int64_t chunkStreamSize_ = 0;
  size_t chunkFirstFile_ = 0;
  std::unique_ptr<TCustomCompressor> compressor_;
  TArcFourContext cipher_{};
  std::vector<uint8_t> buffer_;  // encrypted stream pieces
  std::vector<uint8_t> input_;   // a file's data pieces

  // Parallel mode: the chunk being filled and the chunks handed to workers,
  // oldest first.
  std::unique_ptr<TChunkJob> filling_;
  std::deque<std::unique_ptr<TChunkJob>> pending_;

  std::vector<TFileDataLocation> locations_;
  bool finished_ = false;
};

}  // namespace orvo
