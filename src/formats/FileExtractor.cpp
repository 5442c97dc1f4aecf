#include "formats/FileExtractor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/Exception.h"
#include "base/Md5.h"
#include "base/StrFormat.h"
#include "formats/CallInstructionOptimizer.h"
#include "formats/ChunkReadAhead.h"
#include "formats/PasswordHash.h"
#include "formats/StoredDecompressor.h"
#include "formats/SliceNames.h"

namespace orvo {
namespace {

constexpr uint32_t kPieceSize = 65536;

std::string AddBackslash(const std::string& folder) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder;
  return folder + '\\';
}

bool IsAbsolutePath(const std::string& path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

}  // namespace

TFileExtractor::TFileExtractor(TFileExtractorSettings settings, TFileExtractorHost& host,
                               TDecompressorClass compressedClass)
    : settings_(std::move(settings)), host_(host), buffer_(kPieceSize) {
  if (!compressedClass) compressedClass = DecompressorClassOf(settings_.CompressionMethod);
  if (!compressedClass)
    throw ECompressInternalError(Format("Unknown compression method %u", unsigned(settings_.CompressionMethod)));
  compressedClass_ = compressedClass;
  auto read = [this](void* buffer, uint32_t count) { return ReadChunkData(buffer, count); };
  decompressors_[0] = NewDecompressor<TStoredDecompressor>(read);
  decompressors_[1] = compressedClass(read);
}

TFileExtractor::~TFileExtractor() = default;

void TFileExtractor::SourceIsCorrupted() { throw Exception(host_.SourceIsCorruptedText()); }

void TFileExtractor::InternalError(const std::string& detail) { throw Exception(host_.InternalErrorText(detail)); }

// Tries the last disk folder and the setup folder, each as it is and with the
// disk's "..\DISKn\" folder, then asks the user.
std::string TFileExtractor::FindSliceFile(int32_t sliceIndex) {
  // Slice names divide by the count per disk; only reading slices needs it.
  if (settings_.SliceCountPerDisk < 1) SourceIsCorrupted();
  int32_t disk = SliceDiskNumber(sliceIndex, settings_.SliceCountPerDisk);
  std::string name = SliceFileName(SliceBaseName(settings_.SetupFilename), sliceIndex, settings_.SliceCountPerDisk);
  std::string diskFolder = DiskFolderName(disk);
  std::vector<std::string> candidates;
  if (!lastDiskFolder_.empty()) candidates.push_back(AddBackslash(lastDiskFolder_) + name);
  candidates.push_back(AddBackslash(settings_.SourceDir) + name);
  if (!lastDiskFolder_.empty())
    candidates.push_back(host_.ExpandFileName(AddBackslash(lastDiskFolder_) + diskFolder + name));
  candidates.push_back(host_.ExpandFileName(AddBackslash(settings_.SourceDir) + diskFolder + name));
  for (const auto& path : candidates)
    if (host_.FileExists(path)) return path;

  host_.Log(Format("Asking user for new disk containing \"%s\".", name.c_str()));
  std::string folder = settings_.SourceDir;
  if (!host_.AskForDisk(disk, name, folder)) throw EAbort();
  lastDiskFolder_ = folder;
  return AddBackslash(folder) + name;
}

void TFileExtractor::OpenSlice(int32_t sliceIndex) {
  if (openSlice_ == sliceIndex && source_) return;
  openSlice_ = -1;
  source_.reset();
  bool inSetupFile = settings_.FileDataOffset != 0;
  std::string path;
  if (inSetupFile)
    path = settings_.SetupFilename;
  else if (!settings_.ExternalDataFile.empty())
    // The header names the data file itself; it is a slice like any other.
    path = IsAbsolutePath(settings_.ExternalDataFile) ? settings_.ExternalDataFile
                                                      : AddBackslash(settings_.SourceDir) + settings_.ExternalDataFile;
  else
    path = FindSliceFile(sliceIndex);
  source_ = host_.OpenSourceFile(path);
  if (!inSetupFile) {
    uint8_t header[kSliceHeaderSize];
    uint32_t got = 0;
    while (got < sizeof header) {
      uint32_t n = source_->Read(header + got, sizeof header - got);
      if (n == 0) break;
      got += n;
    }
    if (got != sizeof header || std::memcmp(header, kSliceSignature, 8) != 0) SourceIsCorrupted();
    uint32_t total = uint32_t(header[8]) | uint32_t(header[9]) << 8 | uint32_t(header[10]) << 16 |
                     uint32_t(header[11]) << 24;
    if (total != uint32_t(source_->Size())) SourceIsCorrupted();
  }
  openSlice_ = sliceIndex;
}

uint32_t TFileExtractor::ReadChunkData(void* buffer, uint32_t count) {
  if (chunk_.CompressedLeft < int64_t(count)) count = uint32_t(chunk_.CompressedLeft);
  auto p = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  for (;;) {
    uint32_t n = source_->Read(p + done, count - done);
    chunk_.CompressedLeft -= n;
    if (chunk_.Encrypted && n) ArcFourFunctions().Crypt(&cipher_, p + done, p + done, n);
    done += n;
    if (done == count) break;
    // The stream goes on in the next slice, right after its header; inside the
    // setup file there is no next slice.
    if (openSlice_ >= chunk_.LastSlice || settings_.FileDataOffset != 0) SourceIsCorrupted();
    OpenSlice(openSlice_ + 1);
  }
  return count;
}

void TFileExtractor::DecompressBytes(void* buffer, uint32_t count) {
  try {
    if (active_) TakeAhead(buffer, count);
    else ChunkDecompressor(chunk_.Compressed).DecompressTo(buffer, count);
  } catch (...) {
    needReset_ = true;
    active_.reset();
    throw;
  }
  chunk_.Produced += count;
}

void TFileExtractor::RestartChunk(const TFileDataLocation& location) {
  chunk_.FirstSlice = -1;
  ChunkDecompressor(location.Compressed()).ResetStream();
  needReset_ = false;
  OpenSlice(location.FirstSliceIndex);
  source_->Seek(uint64_t(settings_.FileDataOffset) + uint64_t(location.ChunkStart));
  char signature[4];
  if (source_->Read(signature, 4) != 4 || std::memcmp(signature, kChunkSignature, 4) != 0) SourceIsCorrupted();
  if (location.Encrypted()) {
    uint8_t salt[kChunkSaltSize];
    uint32_t got = 0;
    while (got < sizeof salt) {
      uint32_t n = source_->Read(salt + got, sizeof salt - got);
      if (n == 0) SourceIsCorrupted();
      got += n;
    }
    InitChunkCipher(&cipher_, salt, password_);
  }
  ++chunkStarts_;
  chunk_.FirstSlice = location.FirstSliceIndex;
  chunk_.LastSlice = location.LastSliceIndex;
  chunk_.Start = location.ChunkStart;
  chunk_.CompressedLeft = location.ChunkCompressedSize;
  chunk_.Produced = 0;
  chunk_.Compressed = location.Compressed();
  chunk_.Encrypted = location.Encrypted();
}

namespace {

bool SameChunk(const TFileDataLocation& a, const TFileDataLocation& b) {
  constexpr uint8_t kChunkFlags = TFileDataLocation::kChunkCompressed | TFileDataLocation::kChunkEncrypted;
  return a.FirstSliceIndex == b.FirstSliceIndex && a.ChunkStart == b.ChunkStart &&
         a.LastSliceIndex == b.LastSliceIndex && a.ChunkCompressedSize == b.ChunkCompressedSize &&
         (a.LocationFlags & kChunkFlags) == (b.LocationFlags & kChunkFlags);
}

}  // namespace

void TFileExtractor::StartReadAhead(const std::vector<TFileDataLocation>& files, int workers, uint32_t queueBytes) {
  StopReadAhead();
  if (workers <= 0) return;
  for (const auto& l : files) {
    // What the extractor would refuse, or cannot read yet, stays with it.
    if (l.FirstSliceIndex < 0 || l.LastSliceIndex < l.FirstSliceIndex || l.ChunkStart < 0 || l.OffsetInChunk < 0 ||
        l.DataSize < 0 || l.ChunkCompressedSize < 0 || l.OffsetInChunk > INT64_MAX - l.DataSize ||
        (l.Encrypted() && password_.empty()))
      continue;
    auto it = std::find_if(plan_.begin(), plan_.end(), [&](const TPlannedChunk& p) { return SameChunk(p.chunk, l); });
    if (it == plan_.end()) it = plan_.insert(plan_.end(), TPlannedChunk{l, 0, {}});
    it->end = std::max(it->end, l.OffsetInChunk + l.DataSize);
    if (l.DataSize > 0) it->files.push_back(TReadAheadFile{l.OffsetInChunk, l.DataSize, l.CallOptimized()});
  }
  for (auto& p : plan_) {
    // A file planned twice is prepared once.
    auto& f = p.files;
    std::stable_sort(f.begin(), f.end(), [](const TReadAheadFile& a, const TReadAheadFile& b) { return a.Offset < b.Offset; });
    f.erase(std::unique(f.begin(), f.end(),
                        [](const TReadAheadFile& a, const TReadAheadFile& b) {
                          return a.Offset == b.Offset && a.Size == b.Size && a.CallOptimized == b.CallOptimized;
                        }),
            f.end());
  }
  workers_ = workers;
  queueBytes_ = queueBytes;
  StartPlannedChunks();
}

void TFileExtractor::StopReadAhead() {
  // The current chunk's data came from its worker: the next request restarts it here.
  if (active_) chunk_.FirstSlice = -1;
  active_.reset();
  ahead_.clear();
  plan_.clear();
  planFront_ = planNext_ = 0;
  workers_ = 0;
}

// Keeps up to `workers_` chunks decoding, and one more whose queue waits.
void TFileExtractor::StartPlannedChunks() {
  for (;;) {
    int decoding = active_ && !active_->DecodingDone() ? 1 : 0;
    for (const auto& a : ahead_) decoding += a->DecodingDone() ? 0 : 1;
    const size_t alive = ahead_.size() + (active_ ? 1 : 0);
    if (planNext_ >= plan_.size() || decoding >= workers_ || alive > size_t(workers_)) return;
    const TPlannedChunk& p = plan_[planNext_++];
    // A compressed chunk's worker is the slow side (decoding) and this thread
    // waits for it: here its files are transformed and hashed. A stored
    // chunk's worker only reads, and this thread, which writes, is the slow
    // side: there the worker prepares them.
    ahead_.push_back(std::make_unique<TChunkReadAhead>(
        settings_, host_, compressedClass_, password_, lastDiskFolder_, p.chunk, p.end, queueBytes_,
        p.chunk.Compressed() ? std::vector<TReadAheadFile>{} : p.files));
  }
}

// Makes the planned stream of `location`'s chunk the current chunk; false
// when the chunk is not (or no longer) planned or its worker could not open it.
bool TFileExtractor::TakeReadAhead(const TFileDataLocation& location) {
  size_t i = planFront_;
  while (i < plan_.size() && !SameChunk(plan_[i].chunk, location)) ++i;
  if (i == plan_.size()) return false;
  // Chunks planned before this one are not going to be asked for in order:
  // their streams go, and this one starts now if it had not yet.
  while (planFront_ < i && !ahead_.empty()) {
    ahead_.pop_front();
    ++planFront_;
  }
  if (planFront_ < i) {
    planFront_ = planNext_ = i;
  }
  StartPlannedChunks();
  if (ahead_.empty()) return false;
  active_ = std::move(ahead_.front());
  ahead_.pop_front();
  ++planFront_;
  chunk_.FirstSlice = -1;
  needReset_ = false;
  if (!active_->WaitOpened()) {
    active_.reset();
    StartPlannedChunks();
    return false;
  }
  ++chunkStarts_;
  ++readAheadTaken_;
  chunk_.FirstSlice = location.FirstSliceIndex;
  chunk_.LastSlice = location.LastSliceIndex;
  chunk_.Start = location.ChunkStart;
  chunk_.CompressedLeft = 0;  // read by the worker
  chunk_.Produced = 0;
  chunk_.Compressed = location.Compressed();
  chunk_.Encrypted = location.Encrypted();
  StartPlannedChunks();
  return true;
}

// Takes `count` bytes from the current chunk's worker; where it stopped short,
// restarts the chunk on this thread and goes on from the same byte.
void TFileExtractor::TakeAhead(void* buffer, uint32_t count) {
  const uint32_t got = active_->Take(buffer, count);
  if (got == count) {
    if (active_->DecodingDone()) StartPlannedChunks();
    return;
  }
  const TFileDataLocation chunk = active_->Chunk();
  const int64_t at = active_->Position();
  const int64_t producedBefore = chunk_.Produced;
  active_.reset();
  StartPlannedChunks();
  RestartChunk(chunk);
  std::vector<uint8_t> scratch;
  for (int64_t done = 0; done < at;) {
    if (scratch.empty()) scratch.resize(kPieceSize);
    const uint32_t n = at - done < int64_t(kPieceSize) ? uint32_t(at - done) : kPieceSize;
    ChunkDecompressor(chunk_.Compressed).DecompressTo(scratch.data(), n);
    done += n;
  }
  ChunkDecompressor(chunk_.Compressed).DecompressTo(static_cast<uint8_t*>(buffer) + got, count - got);
  chunk_.Produced = producedBefore;  // the caller adds `count`
}

void TFileExtractor::SeekToFile(const TFileDataLocation& location, const TExtractorProgress& progress) {
  if (location.Encrypted() && password_.empty())
    InternalError("Cannot read an encrypted file before the key has been set");
  // Values no writer produces: refuse them before they are used as offsets or sizes.
  if (location.FirstSliceIndex < 0 || location.LastSliceIndex < location.FirstSliceIndex ||
      location.ChunkStart < 0 || location.OffsetInChunk < 0 || location.DataSize < 0 ||
      location.ChunkCompressedSize < 0)
    SourceIsCorrupted();

  if (chunk_.FirstSlice != location.FirstSliceIndex || chunk_.Start != location.ChunkStart ||
      location.OffsetInChunk < chunk_.Produced || needReset_) {
    active_.reset();
    if (!TakeReadAhead(location)) RestartChunk(location);
  }
  // The worker's stream holds the prepared files' bytes as they are written
  // out: any other request that reaches into them is decoded here.
  if (active_ && active_->PreparedFile(location.OffsetInChunk, location.DataSize, location.CallOptimized()) < 0 &&
      active_->OverlapsPrepared(location.OffsetInChunk, location.DataSize)) {
    active_.reset();
    StartPlannedChunks();
    RestartChunk(location);
  }

  while (chunk_.Produced < location.OffsetInChunk) {
    int64_t left = location.OffsetInChunk - chunk_.Produced;
    uint32_t n = left < int64_t(kPieceSize) ? uint32_t(left) : kPieceSize;
    try {
      DecompressBytes(buffer_.data(), n);
    } catch (const ECompressDataError&) {
      SourceIsCorrupted();
    }
    if (progress) progress(0);
  }
}

// Takes a file the worker prepared: its bytes come transformed and its digest
// computed. False when the worker stopped inside it (nothing is wrong yet:
// the caller extracts it once more on its own thread); `reported` is what the
// progress callback has been given of it.
bool TFileExtractor::TakePreparedFile(const TFileDataLocation& location, int index, TByteStream& dest,
                                      const TExtractorProgress& progress, bool verify, int64_t& reported) {
  for (int64_t remaining = location.DataSize; remaining > 0;) {
    const uint32_t n = remaining < int64_t(kPieceSize) ? uint32_t(remaining) : kPieceSize;
    if (active_->Take(buffer_.data(), n) != n) {
      active_.reset();
      StartPlannedChunks();
      return false;
    }
    chunk_.Produced += n;
    remaining -= n;
    dest.Write(buffer_.data(), n);
    reported += n;
    if (progress) progress(n);
  }
  TMD5Digest digest;
  if (!active_->PreparedDigest(index, digest)) {
    active_.reset();
    StartPlannedChunks();
    return false;
  }
  ++preparedTaken_;
  if (verify && !(digest == location.MD5Digest)) SourceIsCorrupted();
  return true;
}

void TFileExtractor::ExtractFileData(const TFileDataLocation& location, TByteStream& dest,
                                     const TExtractorProgress& progress, bool verify) {
  // Anything else would write another file's bytes.
  if (chunk_.FirstSlice == -1 || chunk_.FirstSlice != location.FirstSliceIndex ||
      chunk_.Start != location.ChunkStart || chunk_.Produced != location.OffsetInChunk || needReset_)
    InternalError("ExtractFileData called without SeekToFile");

  // Size the destination first, so that a full disk fails before any data is written.
  dest.Seek(uint64_t(location.DataSize));
  dest.Truncate();
  dest.Seek(0);

  // Pieces of this file the progress callback has already been given.
  int64_t reported = 0;
  const int prepared =
      active_ ? active_->PreparedFile(location.OffsetInChunk, location.DataSize, location.CallOptimized()) : -1;
  if (prepared >= 0) {
    if (TakePreparedFile(location, prepared, dest, progress, verify, reported)) return;
    // The worker stopped inside the file: all of it again from here, the
    // chunk restarted on this thread as without read-ahead.
    RestartChunk(location);
    try {
      while (chunk_.Produced < location.OffsetInChunk) {
        const int64_t left = location.OffsetInChunk - chunk_.Produced;
        DecompressBytes(buffer_.data(), left < int64_t(kPieceSize) ? uint32_t(left) : kPieceSize);
      }
    } catch (const ECompressDataError&) {
      SourceIsCorrupted();
    }
    dest.Seek(0);
  }

  TMD5Context md5;
  std::unique_ptr<TCallInstructionOptimizer> calls;
  if (location.CallOptimized()) calls = std::make_unique<TCallInstructionOptimizer>(false);
  int64_t remaining = location.DataSize, done = 0;
  try {
    while (remaining > 0) {
      uint32_t n = remaining < int64_t(kPieceSize) ? uint32_t(remaining) : kPieceSize;
      DecompressBytes(buffer_.data(), n);
      if (calls) calls->Transform(buffer_.data(), n);
      remaining -= n;
      md5.Update(buffer_.data(), n);
      dest.Write(buffer_.data(), n);
      done += n;
      if (progress && done > reported) progress(n);
    }
  } catch (const ECompressDataError&) {
    SourceIsCorrupted();
  }
  if (verify && !(md5.Final() == location.MD5Digest)) SourceIsCorrupted();
}

}  // namespace orvo
