/*
 * Packs files into chunks and writes these to slices or to one stream, keeping a location record
 * per file. Without a ChunkSize, AddFile pushes each piece through the open chunk's compressor,
 * whose sink encrypts and writes at once. With a ChunkSize, files gather in a job, whole jobs are
 * compressed in memory, and the calling thread writes the results oldest first. Both paths meet in
 * WriteChunkHeader and WriteChunkStream, which decide when a new slice starts. A chunk's extent is
 * known only after its last byte, so records are completed afterwards and Finish must run before
 * they are used.
 */
#include "formats/FileDataWriter.h"

#include <cstring>
#include <future>
#include <random>

#include "base/Exception.h"
#include "base/Md5.h"
#include "base/StrFormat.h"
#include "formats/PasswordHash.h"
#include "formats/SliceNames.h"

namespace orvo {
namespace {

// Also the size of buffer_, so WriteChunkStream must not encrypt more than this in one step.
constexpr uint32_t kPieceSize = 65536;
constexpr uint64_t kMaxSliceSize = 0xFFFFFFFFu;  // the header's 32-bit size

void SystemRandomBytes(uint8_t* bytes, size_t count) {
  std::random_device rd;
  for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(rd());
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

// No slice is created yet: the first chunk header opens it, so a writer without files leaves none.
TFileDataWriter::TFileDataWriter(TFileDataWriterOptions options, TSliceSink& sink, std::string baseName)
    : options_(std::move(options)), sliceMode_(true), sink_(&sink), baseName_(std::move(baseName)),
      buffer_(kPieceSize) {
  if (options_.SliceCountPerDisk < 1) throw Exception("SliceCountPerDisk must be at least 1");
  // A slice must hold its header and a whole chunk header (signature and salt) with room to spare.
  if (options_.SliceSize != 0 && options_.SliceSize < kSliceHeaderSize + 4 + kChunkSaltSize + 1)
    throw Exception(Format("Slice size %u is too small", unsigned(options_.SliceSize)));
}

TFileDataWriter::TFileDataWriter(TFileDataWriterOptions options, TByteStream& out)
    : options_(std::move(options)), sliceMode_(false), out_(&out), outStart_(out.Position()),
      buffer_(kPieceSize) {}

// Defined here because destroying the job pointers needs the complete TChunkJob.
TFileDataWriter::~TFileDataWriter() = default;

uint64_t TFileDataWriter::SliceSpaceLeft() const {
  uint64_t limit = options_.SliceSize ? options_.SliceSize : kMaxSliceSize;
  // The comparison keeps the unsigned subtraction from wrapping when the slice is at or past its
  // limit.
  return sliceUsed_ < limit ? limit - sliceUsed_ : 0;
}

void TFileDataWriter::OpenNextSlice() {
  CloseSlice();
  ++sliceIndex_;
  slice_ = sink_->CreateSlice(SliceFileName(baseName_, sliceIndex_, options_.SliceCountPerDisk));
  uint8_t header[kSliceHeaderSize];
  std::memcpy(header, kSliceSignature, 8);
  PutLe32(header + 8, 0);  // the real size is written when the slice is closed
  slice_->Write(header, sizeof header);
  sliceUsed_ = sizeof header;
  bytesWritten_ += sizeof header;
}

// Does nothing when no slice is open, which covers the first OpenNextSlice and the append mode.
// Otherwise the size field at offset 8 gets the final length, which the extractor compares with
// the file's real size.
void TFileDataWriter::CloseSlice() {
  if (!slice_) return;
  uint8_t size[4];
  PutLe32(size, uint32_t(sliceUsed_));
  slice_->Seek(8);
  slice_->Write(size, 4);
  slice_.reset();
}

void TFileDataWriter::WriteOut(const void* data, uint32_t count) {
  if (sliceMode_) {
    slice_->Write(data, count);
    sliceUsed_ += count;
  } else {
    out_->Write(data, count);
  }
  bytesWritten_ += count;
}

// The chunk's stream: encrypted as a whole, and continued in the next slice
// right after its header when a slice is full.
void TFileDataWriter::WriteChunkStream(const void* data, uint32_t count) {
  auto p = static_cast<const uint8_t*>(data);
  while (count) {
    uint32_t n = count < kPieceSize ? count : kPieceSize;
    if (sliceMode_) {
      // With 30 bytes of space and 100 to write, 30 go here, the next pass finds no space and
      // opens a slice, and 70 follow. A slice is opened only when bytes remain, so a stream that
      // exactly fills one does not spill over.
      uint64_t space = SliceSpaceLeft();
      if (space == 0) {
        OpenNextSlice();
        continue;
      }
      if (space < n) n = uint32_t(space);
    }
    const uint8_t* out = p;
    if (chunkEncrypted_) {
      // The caller's data is const, so the cipher writes to buffer_. Its state runs on across
      // slices; slice headers bypass it.
      ArcFourFunctions().Crypt(&cipher_, p, buffer_.data(), n);
      out = buffer_.data();
    }
    WriteOut(out, n);
    chunkStreamSize_ += n;
    p += n;
    count -= n;
  }
}

// The chunk's signature and salt, at the next position that can hold them.
void TFileDataWriter::WriteChunkHeader(bool encrypted) {
  uint32_t headerSize = 4 + (encrypted ? kChunkSaltSize : 0);
  if (sliceMode_) {
    // The signature and salt are read straight from the slice: they never span
    // slices. A chunk's start is a signed 32-bit offset.
    if (!slice_ || SliceSpaceLeft() < headerSize || sliceUsed_ > 0x7FFFFFFFu) OpenNextSlice();
    chunkFirstSlice_ = sliceIndex_;
    // Taken before the signature is written, since the extractor seeks to the signature itself.
    chunkStart_ = int32_t(sliceUsed_);
  } else {
    uint64_t at = out_->Position() - outStart_;
    if (at > 0x7FFFFFFFu) throw Exception("The file data is too large for one setup file; use slices");
    chunkFirstSlice_ = 0;
    chunkStart_ = int32_t(at);
  }
  WriteOut(kChunkSignature, 4);
  chunkEncrypted_ = encrypted;
  if (encrypted) {
    uint8_t salt[kChunkSaltSize];
    if (options_.RandomBytes) options_.RandomBytes(salt, sizeof salt);
    else SystemRandomBytes(salt, sizeof salt);
    // Written through WriteOut, not the cipher: the extractor needs the plain salt to set up its
    // own cipher.
    WriteOut(salt, sizeof salt);
    InitChunkCipher(&cipher_, salt, options_.Password);
  }
  // Counting starts after signature and salt, as ChunkCompressedSize requires.
  chunkStreamSize_ = 0;
}

void TFileDataWriter::BeginChunk(bool compressed, bool encrypted) {
  WriteChunkHeader(encrypted);
  chunkCompressed_ = compressed;
  chunkProduced_ = 0;
  // Files from this index on belong to the chunk; EndChunk completes their records.
  chunkFirstFile_ = locations_.size();
  auto write = [this](const void* data, size_t count) {
    auto p = static_cast<const uint8_t*>(data);
    // A compressor may emit pieces of any size_t length, while WriteChunkStream takes a 32-bit
    // count.
    for (; count > kPieceSize; p += kPieceSize, count -= kPieceSize) WriteChunkStream(p, kPieceSize);
    WriteChunkStream(p, uint32_t(count));
  };
  if (compressed) {
    if (!options_.Compressor) throw Exception("TFileDataWriter: no compressor for the compression method");
    compressor_ = options_.Compressor(write);
  } else {
    compressor_ = std::make_unique<TStoredCompressor>(write);
  }
  inChunk_ = true;
}

// A chunk of the parallel mode: its files' data (after the call transform),
// then the stream a worker made of it (the data itself for a stored chunk).
struct TFileDataWriter::TChunkJob {
  bool compressed = false, encrypted = false;
  std::vector<uint8_t> input;
  std::vector<size_t> files;  // indices in locations_
  std::vector<uint8_t> output;
  std::future<void> ready;  // declared last: joins the worker before the buffers go
};

void TFileDataWriter::SubmitJob() {
  if (!filling_) return;
  // At most Threads chunks compress at once; the oldest is written first, so
  // the output keeps the files' order.
  const size_t threads = options_.Threads ? options_.Threads : 1;
  while (pending_.size() >= threads) WriteOldestJob();
  // The raw pointer stays valid when filling_ moves into pending_, because only ownership moves,
  // not the job. The lambda copies the factories, so a worker does not reach into the writer.
  TChunkJob* job = filling_.get();
  auto work = [job, sized = options_.SizedCompressor, plain = options_.Compressor] {
    TCompressorSink sink = [job](const void* data, size_t count) {
      auto p = static_cast<const uint8_t*>(data);
      job->output.insert(job->output.end(), p, p + count);
    };
    std::unique_ptr<TCustomCompressor> c = sized ? sized(std::move(sink), job->input.size()) : plain(std::move(sink));
    if (!c) throw Exception("TFileDataWriter: no compressor for the compression method");
    c->Compress(job->input.data(), job->input.size());
    c->Finish();
    // Swapping with an empty vector releases the memory, which clear() need not do, while the
    // output waits its turn.
    std::vector<uint8_t>().swap(job->input);
  };
  if (!job->compressed) {  // a stored chunk: the data is the stream
    job->output.swap(job->input);
    std::promise<void> ready;
    job->ready = ready.get_future();
    ready.set_value();
  } else if (!options_.SizedCompressor && !options_.Compressor) {
    throw Exception("TFileDataWriter: no compressor for the compression method");
  } else if (threads == 1) {
    std::promise<void> ready;
    job->ready = ready.get_future();
    // With one thread the work runs here, but a failure is stored in the future, so it surfaces in
    // WriteOldestJob just as a worker's would.
    try {
      work();
      ready.set_value();
    } catch (...) {
      ready.set_exception(std::current_exception());
    }
  } else {
    job->ready = std::async(std::launch::async, work);
  }
  pending_.push_back(std::move(filling_));
}

void TFileDataWriter::WriteOldestJob() {
  std::unique_ptr<TChunkJob> job = std::move(pending_.front());
  pending_.pop_front();
  job->ready.get();  // a worker's exception passes on here
  WriteChunkHeader(job->encrypted);
  const uint8_t* p = job->output.data();
  for (size_t left = job->output.size(); left;) {
    uint32_t n = left < kPieceSize ? uint32_t(left) : kPieceSize;
    WriteChunkStream(p, n);
    p += n;
    left -= n;
  }
  // A chunk's position depends on the compressed sizes of those before it, so the values AddFile
  // put in these fields are replaced only now.
  for (size_t i : job->files) {
    TFileDataLocation& loc = locations_[i];
    loc.FirstSliceIndex = chunkFirstSlice_;
    loc.ChunkStart = chunkStart_;
    loc.LastSliceIndex = sliceMode_ ? sliceIndex_ : 0;
    loc.ChunkCompressedSize = chunkStreamSize_;
  }
}

// Submits the partly filled chunk, then drains the queue in order; without a ChunkSize there is
// nothing to do.
void TFileDataWriter::WriteAllJobs() {
  SubmitJob();
  while (!pending_.empty()) WriteOldestJob();
}

void TFileDataWriter::AddToJob(TByteStream& data, const TFileDataOptions& options, TFileDataLocation loc) {
  // A chunk has one compression and one encryption setting, so a file that differs in either
  // starts a new one.
  if (filling_ && (filling_->encrypted != loc.Encrypted() || filling_->compressed != loc.Compressed())) SubmitJob();
  if (!filling_) {
    filling_ = std::make_unique<TChunkJob>();
    filling_->compressed = loc.Compressed();
    filling_->encrypted = loc.Encrypted();
  }
  std::vector<uint8_t>& in = filling_->input;
  loc.OffsetInChunk = int64_t(in.size());
  // Only a hint for reserving memory; the loop below reads until the stream returns 0.
  const uint64_t expected = data.Size() > data.Position() ? data.Size() - data.Position() : 0;
  if (in.capacity() < in.size() + expected) in.reserve(in.size() + expected);
  TCallInstructionOptimizer calls(true);
  TMD5Context md5;
  int64_t size = 0;
  for (;;) {
    const size_t at = in.size();
    // Grows by a full piece to read in place, then shrinks to what arrived, so a short read leaves
    // no gap.
    in.resize(at + kPieceSize);
    uint32_t n = data.Read(in.data() + at, kPieceSize);
    in.resize(at + n);
    if (n == 0) break;
    md5.Update(in.data() + at, n);
    if (options.CallOptimize) calls.Transform(in.data() + at, n);
    size += n;
    if (options_.Progress) options_.Progress(n);
  }
  loc.DataSize = size;
  loc.MD5Digest = md5.Final();
  filling_->files.push_back(locations_.size());
  locations_.push_back(loc);
  // Checked after a whole file, so files are not split between chunks: with a ChunkSize of 1000,
  // files of 600, 600 and 100 bytes give one chunk of 1200 and start another with 100.
  if (!options_.SolidCompression || in.size() >= options_.ChunkSize) SubmitJob();
}

void TFileDataWriter::EndChunk() {
  SubmitJob();
  if (!inChunk_) return;
  // Finish may still emit data and open a slice, so the stream size and last slice are read only
  // after it.
  compressor_->Finish();
  compressor_.reset();
  inChunk_ = false;
  for (size_t i = chunkFirstFile_; i < locations_.size(); ++i) {
    locations_[i].ChunkCompressedSize = chunkStreamSize_;
    locations_[i].LastSliceIndex = sliceMode_ ? sliceIndex_ : 0;
  }
}

size_t TFileDataWriter::AddFile(TByteStream& data, const TFileDataOptions& options) {
  if (finished_) throw Exception("TFileDataWriter: AddFile after Finish");
  // Method 0 clears the compressed flag too, which makes the extractor pick its stored
  // decompressor.
  bool compressed = options.Compress && options_.CompressionMethod != 0;
  bool encrypted = options.Encrypt && !options_.Password.empty();
  const bool parallel = options_.ChunkSize != 0;
  if (!parallel && (!inChunk_ || !options_.SolidCompression || compressed != chunkCompressed_ || encrypted != chunkEncrypted_)) {
    EndChunk();
    BeginChunk(compressed, encrypted);
  }

  TFileDataLocation loc;
  loc.FirstSliceIndex = chunkFirstSlice_;
  loc.LastSliceIndex = chunkFirstSlice_;
  loc.ChunkStart = chunkStart_;
  loc.OffsetInChunk = chunkProduced_;
  loc.SourceTimeStamp = options.SourceTimeStamp;
  loc.FileVersionMS = options.FileVersionMS;
  loc.FileVersionLS = options.FileVersionLS;
  loc.LocationFlags = uint8_t((options.VersionInfoValid ? TFileDataLocation::kVersionInfoValid : 0) |
                              (options.TimeStampInUTC ? TFileDataLocation::kTimeStampInUTC : 0) |
                              (options.CallOptimize ? TFileDataLocation::kCallInstructionOptimized : 0) |
                              (compressed ? TFileDataLocation::kChunkCompressed : 0) |
                              (encrypted ? TFileDataLocation::kChunkEncrypted : 0));
  if (parallel) {
    AddToJob(data, options, loc);
    return locations_.size() - 1;
  }

  // Reads into a buffer of its own: the chunk stream encrypts through buffer_.
  std::vector<uint8_t>& piece = input_;
  piece.resize(kPieceSize);
  // A fresh transform per file, matching the extractor, which also creates one for each file it
  // restores.
  TCallInstructionOptimizer calls(true);
  TMD5Context md5;
  int64_t size = 0;
  for (;;) {
    uint32_t n = data.Read(piece.data(), kPieceSize);
    if (n == 0) break;
    // Hashed before the transform: the digest covers the original bytes, which the extractor
    // hashes after undoing it.
    md5.Update(piece.data(), n);
    if (options.CallOptimize) calls.Transform(piece.data(), n);
    compressor_->Compress(piece.data(), n);
    size += n;
    if (options_.Progress) options_.Progress(n);
  }
  loc.DataSize = size;
  loc.MD5Digest = md5.Final();
  chunkProduced_ += size;
  locations_.push_back(loc);
  if (!options_.SolidCompression) EndChunk();
  return locations_.size() - 1;
}

void TFileDataWriter::Finish() {
  if (finished_) return;
  // The order matters: pending jobs and the open chunk may still write or change slices, so the
  // slice is closed last.
  WriteAllJobs();
  EndChunk();
  CloseSlice();
  finished_ = true;
}

}  // namespace orvo
