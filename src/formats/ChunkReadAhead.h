// TChunkReadAhead: one chunk's stream decoded ahead on a thread of its own,
// into a bounded queue of pieces that the extractor's own thread takes in
// order. The worker runs a private TFileExtractor over the same package, so
// reading across slices, decryption and the decompressors are the ones the
// extractor itself uses; its host may not ask for a disk and logs nothing.
//
// The worker never reports anything: where its piece fails (damaged data, a
// read error, a slice that needs the disk prompt, no memory) it stops, and
// the extractor decodes from the start of that piece on its own thread, as it
// would without read-ahead. So a damaged chunk fails at the same file, with the
// same exception, the same log lines and the same prompts as ever.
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

#include "formats/FileDataLocation.h"
#include "formats/FileExtractor.h"

namespace orvo {

class TChunkReadAhead {
public:
  // Decodes the chunk of `chunk` (its slice, start, size and flags; the file
  // fields are not used) from its beginning up to `end` decompressed bytes,
  // holding at most `queueBytes` of decoded data that has not been taken.
  TChunkReadAhead(const TFileExtractorSettings& settings, TFileExtractorHost& host,
                  TDecompressorClass compressedClass, const std::string& password, const std::string& lastDiskFolder,
                  const TFileDataLocation& chunk, int64_t end, uint32_t queueBytes);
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

private:
  struct TPiece {
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
  };
  void Run(TFileExtractorSettings settings, TFileExtractorHost& host, TDecompressorClass compressedClass,
           std::string password, std::string lastDiskFolder);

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
  std::atomic<bool> decodingDone_{false};

  int64_t taken_ = 0;       // taker side only
  uint32_t frontOffset_ = 0;  // bytes of ready_.front() already taken
  std::thread worker_;
};

}  // namespace orvo
