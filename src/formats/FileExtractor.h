// TFileExtractor: finds and opens the package's data (inside the setup file or
// in disk slices, asking for another disk when one is missing), positions
// itself on a file inside its chunk, decrypts and decompresses it, undoes the
// call transform, writes it out and checks its MD5 digest.
//
// Portable: the file system and the disk prompt are reached through
// TFileExtractorHost, which the engine implements with Win32 and the tools and
// tests with their own.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ArcFour.h"
#include "base/ByteStream.h"
#include "formats/Decompressor.h"
#include "formats/FileDataLocation.h"
#include "formats/SetupEntries.h"

namespace orvo {

// With read-ahead (TFileExtractor::StartReadAhead), FileExists, OpenSourceFile
// and ExpandFileName are also called from the read-ahead threads; the other
// members only from the thread that uses the extractor.
class TFileExtractorHost {
public:
  virtual ~TFileExtractorHost() = default;
  // Whether a file (not a folder) exists at `path`.
  virtual bool FileExists(const std::string& path) = 0;
  // Opens an existing file for reading, others may read; failures raise the file class error.
  virtual std::unique_ptr<TByteStream> OpenSourceFile(const std::string& path) = 0;
  // The full path of `path`, with its ".." parts resolved.
  virtual std::string ExpandFileName(const std::string& path) = 0;
  // The disk prompt: asks for disk `diskNumber` holding `fileName`; `folder` comes
  // in as the initial folder and goes out as the chosen one. False: cancelled.
  virtual bool AskForDisk(int32_t diskNumber, const std::string& fileName, std::string& folder) = 0;
  virtual void Log(const std::string& line) {}
  // Message 157 (the source file is corrupted) of the active language.
  virtual std::string SourceIsCorruptedText() { return "The source file is corrupted."; }
  // Message 54 (internal error) of the active language with `detail` as %1.
  virtual std::string InternalErrorText(const std::string& detail) { return "Internal error: " + detail; }
};

// Session values the extractor reads.
struct TFileExtractorSettings {
  std::string SetupFilename;     // the setup file's full path
  std::string SourceDir;         // its folder, without a trailing backslash
  uint32_t FileDataOffset = 0;   // file data inside the setup file at this offset; 0 = in slices
  int32_t SliceCountPerDisk = 1;
  uint8_t CompressionMethod = 0;  // 0 stored, 1 zlib, 2 bzip2, 3 LZMA
  std::string ExternalDataFile;   // header field; see OpenSlice
};

// Called with the size of each piece written, and with 0 after each piece
// skipped while positioning.
using TExtractorProgress = std::function<void(uint32_t bytes)>;

class TChunkReadAhead;
// A planned file for a read-ahead worker to prepare.
struct TReadAheadFile {
  int64_t Offset = 0;  // in the decompressed chunk
  int64_t Size = 0;    // more than 0
  bool CallOptimized = false;
};

class TFileExtractor {
public:
  // `compressedClass` decompresses compressed chunks; null: the class of the
  // settings' CompressionMethod.
  TFileExtractor(TFileExtractorSettings settings, TFileExtractorHost& host, TDecompressorClass compressedClass = nullptr);
  ~TFileExtractor();
  TFileExtractor(const TFileExtractor&) = delete;
  TFileExtractor& operator=(const TFileExtractor&) = delete;

  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& password) { password_ = password; }
  // The folder the user last chose in the disk prompt (empty until then).
  const std::string& LastDiskFolder() const { return lastDiskFolder_; }

  // Makes the extractor ready to produce the data of `location`.
  void SeekToFile(const TFileDataLocation& location, const TExtractorProgress& progress = {});
  // Writes the file's DataSize bytes to `dest` from offset 0, after sizing it;
  // must follow SeekToFile for the same location.
  void ExtractFileData(const TFileDataLocation& location, TByteStream& dest,
                       const TExtractorProgress& progress, bool verify);
  // The same for the setup data's file location entries.
  void SeekToFile(const TSetupFileLocationEntry& location, const TExtractorProgress& progress = {}) {
    SeekToFile(ToFileDataLocation(location), progress);
  }
  void ExtractFileData(const TSetupFileLocationEntry& location, TByteStream& dest,
                       const TExtractorProgress& progress, bool verify) {
    ExtractFileData(ToFileDataLocation(location), dest, progress, verify);
  }

  // Read-ahead: `files` are the locations the caller expects to ask for, in
  // that order. Their chunks are decoded ahead, in the order they first
  // appear, by up to `workers` threads at a time, each holding its decoder
  // (with its dictionary) and at most `queueBytes` of decoded data; a chunk
  // that is done decoding keeps only its queue until it is taken. Requests
  // that follow the plan take their data from there; any other request, and
  // any piece a worker could not produce, is served on the caller's thread as
  // without read-ahead, so the files, the errors, the log lines and the disk
  // prompts are the same. The workers of stored chunks also undo the call
  // transform of the planned files and compute their digests, which
  // ExtractFileData then checks as it would its own. 0 workers: no read-ahead.
  void StartReadAhead(const std::vector<TFileDataLocation>& files, int workers, uint32_t queueBytes);
  // Stops the workers and waits for them (each notices within one piece).
  void StopReadAhead();

  // Test seams: how often a chunk was (re)started, and the slice now open.
  int ChunkStartCount() const { return chunkStarts_; }
  int32_t OpenSliceIndex() const { return openSlice_; }
  // How many read-ahead chunks were taken over from the start (test seam).
  int ReadAheadChunksTaken() const { return readAheadTaken_; }
  // How many files came prepared by a worker (test seam).
  int PreparedFilesTaken() const { return preparedTaken_; }

private:
  friend class TChunkReadAhead;
  struct TPlannedChunk {
    TFileDataLocation chunk;
    int64_t end = 0;  // decompressed bytes the planned files need
    std::vector<TReadAheadFile> files;  // for its worker to prepare, by offset
  };
  struct TChunk {
    int32_t FirstSlice = -1;  // -1: no chunk
    int32_t LastSlice = 0;
    int32_t Start = 0;
    int64_t CompressedLeft = 0;
    int64_t Produced = 0;
    bool Compressed = false;
    bool Encrypted = false;
  };

  [[noreturn]] void SourceIsCorrupted();
  [[noreturn]] void InternalError(const std::string& detail);
  std::string FindSliceFile(int32_t sliceIndex);
  void OpenSlice(int32_t sliceIndex);
  uint32_t ReadChunkData(void* buffer, uint32_t count);
  void DecompressBytes(void* buffer, uint32_t count);
  void RestartChunk(const TFileDataLocation& location);
  bool TakeReadAhead(const TFileDataLocation& location);
  void TakeAhead(void* buffer, uint32_t count);
  bool TakePreparedFile(const TFileDataLocation& location, int index, TByteStream& dest,
                        const TExtractorProgress& progress, bool verify, int64_t& reported);
  void StartPlannedChunks();
  TCustomDecompressor& ChunkDecompressor(bool compressed) { return *decompressors_[compressed ? 1 : 0]; }

  TFileExtractorSettings settings_;
  TFileExtractorHost& host_;
  std::unique_ptr<TCustomDecompressor> decompressors_[2];
  std::unique_ptr<TByteStream> source_;
  int32_t openSlice_ = -1;
  TChunk chunk_;
  bool needReset_ = false;
  TArcFourContext cipher_{};
  std::string password_;
  std::string lastDiskFolder_;
  std::vector<uint8_t> buffer_;
  int chunkStarts_ = 0;

  // Read-ahead: the plan, the streams started for plan_[planFront_, planNext_),
  // and the one serving the current chunk. Last, so they stop first.
  std::vector<TPlannedChunk> plan_;
  size_t planFront_ = 0, planNext_ = 0;
  int workers_ = 0;
  uint32_t queueBytes_ = 0;
  int readAheadTaken_ = 0;
  int preparedTaken_ = 0;
  TDecompressorClass compressedClass_ = nullptr;
  std::deque<std::unique_ptr<TChunkReadAhead>> ahead_;
  std::unique_ptr<TChunkReadAhead> active_;
};

}  // namespace orvo
