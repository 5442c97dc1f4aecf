/*
 * Decodes one chunk on a worker thread and hands its bytes over in stream order. Run fills a
 * piece, has Prepare undo call transforms and hash the planned files in it, and queues it under
 * the mutex; Take copies from the queue and returns emptied buffers for refilling. A full queue
 * parks the worker and an empty one parks the taker, and while pieces are exchanged a side is
 * notified only if its waiting flag is set. A failure in the worker just ends the queue early, so
 * Take then returns fewer bytes than asked.
 */
#include "formats/ChunkReadAhead.h"

#include <cstring>

namespace orvo {
namespace {

// Each hand-over between the worker and the taker may wake a thread, which
// under Wine is a server round trip: pieces are large so there are few.
constexpr uint32_t kPieceSize = 256 * 1024;

// Raised by the worker's host where the extractor would ask for a disk.
struct TDiskPromptNeeded {};

// The package's host as a worker may use it: the file calls pass through; no
// prompt, no log line, no message text (those belong to the extractor's
// thread, and what the worker meets is dropped anyway).
class TWorkerHost : public TFileExtractorHost {
public:
  explicit TWorkerHost(TFileExtractorHost& host) : host_(host) {}
  bool FileExists(const std::string& path) override { return host_.FileExists(path); }
  std::unique_ptr<TByteStream> OpenSourceFile(const std::string& path) override { return host_.OpenSourceFile(path); }
  std::string ExpandFileName(const std::string& path) override { return host_.ExpandFileName(path); }
  bool AskForDisk(int32_t, const std::string&, std::string&) override { throw TDiskPromptNeeded{}; }

private:
  TFileExtractorHost& host_;
};

}  // namespace

// The queue limit is counted in whole pieces and is at least one: 600 KB allows two pieces of 256
// KB, and 100 KB still allows one.
TChunkReadAhead::TChunkReadAhead(const TFileExtractorSettings& settings, TFileExtractorHost& host,
                                 TDecompressorClass compressedClass, const std::string& password,
                                 const std::string& lastDiskFolder, const TFileDataLocation& chunk, int64_t end,
                                 uint32_t queueBytes, std::vector<TReadAheadFile> files)
    : chunk_(chunk), end_(end), maxPieces_(queueBytes / kPieceSize > 1 ? queueBytes / kPieceSize : 1) {
  int64_t last = 0;
  for (const auto& f : files) {
    // Skipped files leave prepared_ sorted with disjoint ranges, which the binary searches below
    // rely on. After a file at 0 of size 100, one at 50 is dropped and one at 100 is kept.
    // Subtracting from end_ avoids overflow in Offset + Size.
    if (f.Size <= 0 || f.Offset < last || f.Offset > end_ - f.Size) continue;
    prepared_.push_back(TPrepared{f, {}});
    last = f.Offset + f.Size;
  }
  // Started last, since the worker uses prepared_ at once. The settings are copied for the thread,
  // but the host is passed by reference and must outlive it.
  worker_ = std::thread(&TChunkReadAhead::Run, this, settings, std::ref(host), compressedClass, password,
                        lastDiskFolder);
}

TChunkReadAhead::~TChunkReadAhead() {
  {
    // Setting the flag under the mutex keeps the worker from missing it between testing stop_ and
    // going to sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void TChunkReadAhead::Run(TFileExtractorSettings settings, TFileExtractorHost& host,
                          TDecompressorClass compressedClass, std::string password, std::string lastDiskFolder) {
  TWorkerHost workerHost(host);
  try {
    auto x = std::make_unique<TFileExtractor>(std::move(settings), workerHost, compressedClass);
    x->SetPassword(password);
    x->lastDiskFolder_ = lastDiskFolder;
    // This stream is never asked for more than the planned files need.
    x->decompressors_[1]->LimitStreamSize(uint64_t(end_));
    TFileDataLocation start = chunk_;
    start.OffsetInChunk = 0;
    start.DataSize = 0;
    x->SeekToFile(start);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      openDone_ = opened_ = true;
    }
    changed_.notify_all();
    int64_t produced = 0;
    while (produced < end_) {
      TPiece piece;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_ && ready_.size() >= maxPieces_) {
          workerWaiting_ = true;
          changed_.wait(lock);
          workerWaiting_ = false;
        }
        if (stop_) break;
        if (!spare_.empty()) {
          piece = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      if (!piece.data) piece.data.reset(new uint8_t[kPieceSize]);
      const int64_t left = end_ - produced;
      piece.size = left < int64_t(kPieceSize) ? uint32_t(left) : kPieceSize;
      x->DecompressBytes(piece.data.get(), piece.size);
      // Runs without the lock: the taker does not read a digest at or beyond published_, and the
      // piece is not queued yet.
      const size_t finished = Prepare(piece.data.get(), piece.size, produced);
      produced += piece.size;
      bool wake;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_.push_back(std::move(piece));
        // Raised in the same locked step that queues the piece, so whoever has taken a file's last
        // byte can already get its digest.
        published_ += finished;
        wake = takerWaiting_;
      }
      if (wake) changed_.notify_all();
    }
  } catch (...) {
    // Whatever it was, the taker meets it again on its own thread.
  }
  // The extractor was destroyed on leaving the try block, so its decoder is gone before this flag
  // can be seen.
  decodingDone_.store(true, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set on failure too, otherwise WaitOpened would sleep forever; opened_ stays false if the
    // chunk could not be opened.
    openDone_ = true;
    finished_ = true;
  }
  changed_.notify_all();
}

// A file may span pieces, so md5_ and calls_ live on between calls. With a file at 262000 of size
// 1000, the first piece supplies 144 bytes and the second, starting at 262144, the other 856; only
// then is the digest stored.
size_t TChunkReadAhead::Prepare(uint8_t* data, uint32_t size, int64_t at) {
  const int64_t end = at + size;
  size_t finished = 0;
  while (preparing_ < prepared_.size()) {
    TPrepared& p = prepared_[preparing_];
    const int64_t fileEnd = p.file.Offset + p.file.Size;
    if (p.file.Offset >= end) break;
    if (!md5_) {
      md5_ = std::make_unique<TMD5Context>();
      if (p.file.CallOptimized) calls_ = std::make_unique<TCallInstructionOptimizer>(false);
    }
    const int64_t from = std::max(at, p.file.Offset), to = std::min(end, fileEnd);
    uint8_t* bytes = data + (from - at);
    const size_t n = size_t(to - from);
    if (calls_) calls_->Transform(bytes, n);
    md5_->Update(bytes, n);
    if (to < fileEnd) break;
    p.digest = md5_->Final();
    md5_.reset();
    calls_.reset();
    ++preparing_;
    ++finished;
  }
  return finished;
}

int TChunkReadAhead::PreparedFile(int64_t offset, int64_t size, bool callOptimized) const {
  auto it = std::lower_bound(prepared_.begin(), prepared_.end(), offset,
                             [](const TPrepared& p, int64_t o) { return p.file.Offset < o; });
  if (it == prepared_.end() || it->file.Offset != offset || it->file.Size != size ||
      it->file.CallOptimized != callOptimized)
    return -1;
  return int(it - prepared_.begin());
}

bool TChunkReadAhead::OverlapsPrepared(int64_t offset, int64_t size) const {
  if (size <= 0) return false;  // no bytes are taken
  // The first prepared file that ends after `offset`.
  auto it = std::upper_bound(prepared_.begin(), prepared_.end(), offset,
                             [](int64_t o, const TPrepared& p) { return o < p.file.Offset + p.file.Size; });
  // Touching ranges do not overlap: for a prepared file at 100, a query at 50 of size 50 gives 50
  // < 50, false, while size 51 gives true. An offset inside the file makes the difference zero or
  // negative.
  return it != prepared_.end() && it->file.Offset - offset < size;
}

bool TChunkReadAhead::PreparedDigest(int index, TMD5Digest& digest) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || size_t(index) >= published_) return false;
  digest = prepared_[size_t(index)].digest;
  return true;
}

bool TChunkReadAhead::WaitOpened() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return openDone_; });
  return opened_;
}

uint32_t TChunkReadAhead::Take(void* buffer, uint32_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  bool freed = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    while (done < count) {
      if (!ready_.empty()) {
        TPiece& front = ready_.front();
        const uint32_t n = std::min(front.size - frontOffset_, count - done);
        std::memcpy(out + done, front.data.get() + frontOffset_, n);
        done += n;
        frontOffset_ += n;
        if (frontOffset_ == front.size) {
          spare_.push_back(std::move(front));
          ready_.pop_front();
          frontOffset_ = 0;
          freed = true;
        }
        continue;
      }
      // Tested only once the queue is empty, so pieces queued before the worker stopped are still
      // delivered.
      if (finished_) break;
      // The worker may be asleep on a full queue that this call has just drained; without waking
      // it first, both sides would wait for each other.
      if (freed && workerWaiting_) changed_.notify_all();
      freed = false;
      takerWaiting_ = true;
      changed_.wait(lock);
      takerWaiting_ = false;
    }
    if (!workerWaiting_) freed = false;
  }
  if (freed) changed_.notify_all();
  taken_ += done;
  return done;
}

}  // namespace orvo
