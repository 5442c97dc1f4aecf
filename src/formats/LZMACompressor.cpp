/*
 * Runs the LZMA SDK encoder on its own thread and turns its pull-style reads into a push-style
 * compressor. Compress queues input that the encoder's Read callback takes; Write collects output
 * that Drain passes to the sink on the caller's thread. One mutex guards both buffers and the
 * flags, and one condition variable signals every change. Finish marks the end of input and waits
 * for the encoder, after which no more data is accepted.
 */
#include "formats/LZMACompressor.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "LzmaEnc.h"
#include "base/Exception.h"
#include "base/StrFormat.h"
#include "formats/LZMADecompressor.h"

namespace orvo {
namespace {

// Input queued for the encoder before Compress waits for it to catch up.
constexpr size_t kInputQueueLimit = 1 << 20;

void* SzAlloc(void*, size_t size) { return std::malloc(size); }
void SzFree(void*, void* address) { std::free(address); }
ISzAlloc gSzAlloc = {&SzAlloc, &SzFree};

}  // namespace

struct TLZMACompressor::TWorker {
  // The SDK's stream interfaces come first so a callback can find the worker.
  struct TIn {
    ISeqInStream s;
    TWorker* w;
  } in;
  struct TOut {
    ISeqOutStream s;
    TWorker* w;
  } out;

  CLzmaEncHandle enc = nullptr;
  uint8_t props[LZMA_PROPS_SIZE];
  uint32_t dictSize = 0;
  bool started = false, finished = false;

  std::thread thread;
  std::mutex m;
  std::condition_variable cv;  // one variable: both sides wait for any change
  std::vector<uint8_t> input;  // queued input, taken from inputPos on
  size_t inputPos = 0;
  bool inputEnded = false, abort = false, done = false;
  std::vector<uint8_t> output;  // produced, not yet given to the sink
  SRes result = SZ_OK;

  static SRes Read(void* p, void* buf, size_t* size) {
    TWorker* w = reinterpret_cast<TIn*>(p)->w;
    std::unique_lock<std::mutex> lock(w->m);
    w->cv.wait(lock, [w] { return w->abort || w->inputEnded || w->inputPos < w->input.size(); });
    // An error, unlike a size of 0, keeps the encoder from treating an abort as a normal end of
    // input.
    if (w->abort) return SZ_ERROR_READ;
    size_t n = w->input.size() - w->inputPos;
    if (n > *size) n = *size;
    if (n) std::memcpy(buf, w->input.data() + w->inputPos, n);
    w->inputPos += n;
    // Space is reclaimed only once the queue is empty; the notification wakes a Compress call
    // waiting for room.
    if (w->inputPos == w->input.size()) {
      w->input.clear();
      w->inputPos = 0;
      w->cv.notify_all();
    }
    *size = n;  // 0 only at the end of input
    return SZ_OK;
  }

  static size_t Write(void* p, const void* buf, size_t size) {
    TWorker* w = reinterpret_cast<TOut*>(p)->w;
    std::lock_guard<std::mutex> lock(w->m);
    // A count smaller than `size` tells the SDK that writing failed, which ends the encoding
    // early.
    if (w->abort) return 0;
    const auto* b = static_cast<const uint8_t*>(buf);
    w->output.insert(w->output.end(), b, b + size);
    w->cv.notify_all();
    return size;
  }

  void Run() {
    SRes res = LzmaEnc_Encode(enc, &out.s, &in.s, nullptr, &gSzAlloc, &gSzAlloc);
    std::lock_guard<std::mutex> lock(m);
    result = res;
    done = true;
    cv.notify_all();
  }
};

TLZMACompressor::TLZMACompressor(TCompressorSink sink, const TLZMACompressorOptions& options)
    : TCustomCompressor(std::move(sink)), worker_(new TWorker) {
  TWorker& w = *worker_;
  w.in = {{&TWorker::Read}, &w};
  w.out = {{&TWorker::Write}, &w};
  CLzmaEncProps p;
  LzmaEncProps_Init(&p);
  p.level = options.level < 0 ? 5 : options.level > 9 ? 9 : options.level;
  p.dictSize = options.dictionarySize;
  // The SDK field set here has 32 bits, so larger or unknown sizes keep the default.
  if (options.expectedSize < 0xFFFFFFFFu) p.reduceSize = static_cast<uint32_t>(options.expectedSize);
  if (options.fastBytes) p.fb = options.fastBytes;
  p.numThreads = 1;
  p.writeEndMark = 0;
  LzmaEncProps_Normalize(&p);
  // Capped after normalizing, because a requested size of 0 becomes the level's own size only
  // there.
  if (p.dictSize > kLZMAMaxDictionarySize) p.dictSize = kLZMAMaxDictionarySize;
  w.enc = LzmaEnc_Create(&gSzAlloc);
  if (!w.enc) throw std::bad_alloc();
  SRes res = LzmaEnc_SetProps(w.enc, &p);
  SizeT propsSize = LZMA_PROPS_SIZE;
  if (res == SZ_OK) res = LzmaEnc_WriteProperties(w.enc, w.props, &propsSize);
  if (res != SZ_OK) {
    // The destructor does not run when a constructor throws, so the encoder must be freed here.
    LzmaEnc_Destroy(w.enc, &gSzAlloc, &gSzAlloc);
    throw ECompressInternalError(Format("lzma: LzmaEnc failed (%d)", res));
  }
  // Bytes 1 to 4 hold the size in little-endian order: 00 00 80 00 gives 0x800000, 8 MB.
  w.dictSize = w.props[1] | w.props[2] << 8 | w.props[3] << 16 | uint32_t{w.props[4]} << 24;
}

TLZMACompressor::~TLZMACompressor() {
  TWorker& w = *worker_;
  // Still joinable if Finish never completed; destroying a running std::thread would terminate the
  // program.
  if (w.thread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(w.m);
      w.abort = true;
      w.cv.notify_all();
    }
    w.thread.join();
  }
  LzmaEnc_Destroy(w.enc, &gSzAlloc, &gSzAlloc);
}

uint32_t TLZMACompressor::DictionarySize() const { return worker_->dictSize; }

void TLZMACompressor::Start() {
  TWorker& w = *worker_;
  if (w.finished) throw ECompressInternalError("lzma: Compressor already finished");
  if (w.started) return;
  w.started = true;
  // Emitted before the thread exists, so the header precedes all encoded data, even when Finish is
  // called without input.
  Emit(w.props, LZMA_PROPS_SIZE);
  w.thread = std::thread([&w] { w.Run(); });
}

// Hands produced output to the sink; with `untilDone`, until the encoder ends.
void TLZMACompressor::Drain(bool untilDone) {
  TWorker& w = *worker_;
  for (;;) {
    std::vector<uint8_t> piece;
    bool done;
    {
      std::unique_lock<std::mutex> lock(w.m);
      if (untilDone) w.cv.wait(lock, [&w] { return w.done || !w.output.empty(); });
      // Swapping under the lock and emitting outside it lets the encoder go on while the sink
      // works.
      piece.swap(w.output);
      done = w.done;
    }
    Emit(piece.data(), piece.size());
    if (!untilDone || (done && piece.empty())) return;
  }
}

void TLZMACompressor::Compress(const void* data, size_t count) {
  Start();
  TWorker& w = *worker_;
  const auto* p = static_cast<const uint8_t*>(data);
  while (count > 0) {
    {
      std::unique_lock<std::mutex> lock(w.m);
      // Pending output also ends the wait; with a full queue, room and n are then 0 and the pass
      // only drains.
      w.cv.wait(lock, [&w] { return w.done || w.input.size() - w.inputPos < kInputQueueLimit || !w.output.empty(); });
      // The input has not been ended yet, so an encoder that is done has stopped early; its result
      // is checked below.
      if (w.done) break;
      size_t room = kInputQueueLimit - (w.input.size() - w.inputPos);
      size_t n = count < room ? count : room;
      w.input.insert(w.input.end(), p, p + n);
      p += n;
      count -= n;
      w.cv.notify_all();
    }
    Drain(false);
  }
  Drain(false);
  std::lock_guard<std::mutex> lock(w.m);
  if (w.done && w.result != SZ_OK) throw ECompressInternalError(Format("lzma: LzmaEnc failed (%d)", w.result));
}

void TLZMACompressor::Finish() {
  Start();
  TWorker& w = *worker_;
  {
    std::lock_guard<std::mutex> lock(w.m);
    w.inputEnded = true;
    w.cv.notify_all();
  }
  Drain(true);
  // After the join the worker can no longer change `result`, so it is read without the lock.
  w.thread.join();
  w.finished = true;
  if (w.result != SZ_OK) throw ECompressInternalError(Format("lzma: LzmaEnc failed (%d)", w.result));
}

}  // namespace orvo
