// TChunkReadAhead: one chunk's stream decoded ahead on a thread of its own,
// into a bounded queue of pieces that the extractor's own thread takes in
// order. The worker runs a private TFileExtractor over the same package, so
// reading across slices, decryption and the decompressors are the ones the
// extractor itself uses; its host may not ask for a disk and logs nothing.
//
// The worker also prepares the files it is given: it undoes their call
// transform in the queued data and computes their MD5 digests, so that the
// extractor's thread only writes. Their ranges are taken as given when they
// do not overlap; a file that overlaps an earlier one is not prepared.
//
// The worker never reports anything: where its piece fails (damaged data, a
// read error, a slice that needs the disk prompt, no memory) it stops, and
// the extractor decodes from the start of that piece (of a prepared file:
// from the start of that file) on its own thread, as it would without
// read-ahead. So a damaged chunk fails at the same file, with the same
// exception, the same log lines and the same prompts as ever.
#pragma once
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Md5.h"
#include "formats/CallInstructionOptimizer.h"
#include "formats/FileDataLocation.h"
#include "formats/FileExtractor.h"

namespace orvo {

class TChunkReadAhead {
public:
  // Decodes the chunk of `chunk` (its slice, start, size and flags; the file
  // fields are not used) from its beginning up to `end` decompressed bytes,
  // holding at most `queueBytes` of decoded data that has not been taken, and
  // prepares those of `files` (in increasing offset order, inside `end`) that
  // do not overlap the one before.
  TChunkReadAhead(const TFileExtractorSettings& settings, TFileExtractorHost& host,
                  TDecompressorClass compressedClass, const std::string& password, const std::string& lastDiskFolder,
                  const TFileDataLocation& chunk, int64_t end, uint32_t queueBytes,
                  std::vector<TReadAheadFile> files = {});
  // Stops the worker (it notices within one piece) and waits for it.
  ~TChunkReadAhead();
  TChunkReadAhead(const TChunkReadAhead&) = delete;
  TChunkReadAhead& operator=(const TChunkReadAhead&) = delete;

  // Waits until the worker has opened the chunk (slice, signature, salt);
  // false when it could not.
  bool WaitOpened();
  // Copies up to `count` bytes of the stream at the taker's position into
  // `buffer` and returns how many: fewer only where the worker stopped (the
  // end it was given, or a piece it could not produce).
  uint32_t Take(void* buffer, uint32_t count);
  // Whether the worker has finished decoding (its decoder is freed then).
  bool DecodingDone() const { return decodingDone_.load(std::memory_order_acquire); }
  // The taker's position in the decompressed stream.
  int64_t Position() const { return taken_; }
  const TFileDataLocation& Chunk() const { return chunk_; }

  // The prepared file with exactly this range and flag, or -1.
  int PreparedFile(int64_t offset, int64_t size, bool callOptimized) const;
  // Whether the range touches the data of any prepared file (whose bytes in
  // the stream are transformed).
  bool OverlapsPrepared(int64_t offset, int64_t size) const;
  // The digest of prepared file `index`, known once the last of its bytes has
  // been queued; false before (or when the worker stopped short of it).
  bool PreparedDigest(int index, TMD5Digest& digest);

private:
  struct TPiece {
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
  };
  struct TPrepared {
    TReadAheadFile file;
    TMD5Digest digest;  // valid once counted in `published_`
  };
  void Run(TFileExtractorSettings settings, TFileExtractorHost& host, TDecompressorClass compressedClass,
           std::string password, std::string lastDiskFolder);
  // Worker side: transforms and hashes the prepared files' bytes in the
  // piece at stream offset `at`; returns how many files it finished.
  size_t Prepare(uint8_t* data, uint32_t size, int64_t at);

  const TFileDataLocation chunk_;
  const int64_t end_;
  const size_t maxPieces_;

  std::mutex mutex_;
  std::condition_variable changed_;  // both sides wait on it: pieces, space, stop
  std::deque<TPiece> ready_;         // decoded, in stream order
  std::vector<TPiece> spare_;        // taken pieces for the worker to refill
  bool openDone_ = false;            // opening the chunk ended ...
  bool opened_ = false;              // ... and succeeded
  bool finished_ = false;            // the worker delivers nothing more
  bool stop_ = false;
  // Which side waits on `changed_`: the other one wakes it only then.
  bool workerWaiting_ = false;
  bool takerWaiting_ = false;
  std::atomic<bool> decodingDone_{false};

  // Written by the worker only before it publishes them under `mutex_`.
  std::vector<TPrepared> prepared_;
  size_t preparing_ = 0;  // worker side: the file whose bytes come next
  size_t published_ = 0;  // files whose digest is known (under mutex_)
  std::unique_ptr<TMD5Context> md5_;
  std::unique_ptr<TCallInstructionOptimizer> calls_;

  int64_t taken_ = 0;       // taker side only
  uint32_t frontOffset_ = 0;  // bytes of ready_.front() already taken
  std::thread worker_;
};

}  // namespace orvo
