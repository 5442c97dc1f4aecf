// Read-ahead: chunks decoded on other threads give the caller exactly what the
// extractor gives on its own thread (bytes, progress calls, errors at the same
// file, log lines and disk prompts on the caller's thread), whatever the
// number of workers and however the caller strays from the plan.
#include "formats/ChunkReadAhead.h"

#include <gtest/gtest.h>

#include <thread>

#include "Fixtures.h"
#include "formats/CallInstructionOptimizer.h"
#include "formats/FileExtractor.h"
#include "formats/static_codecs/StaticCodecs.h"

namespace orvo::test {
namespace {

// Records on which thread the prompt and the log lines came.
struct TThreadFiles : TMemoryFiles {
  std::vector<std::thread::id> PromptThreads, LogThreads;
  bool AskForDisk(int32_t disk, const std::string& fileName, std::string& folder) override {
    PromptThreads.push_back(std::this_thread::get_id());
    return TMemoryFiles::AskForDisk(disk, fileName, folder);
  }
  void Log(const std::string& line) override {
    LogThreads.push_back(std::this_thread::get_id());
    TMemoryFiles::Log(line);
  }
};

struct TPackage {
  std::vector<Bytes> files;
  std::vector<TFileDataLocation> locs;
  int chunks = 0;
};

// Ten files in LZMA chunks of about 200000 bytes (one file stored, one
// call-optimized), in slices of `sliceSize` bytes (0: one slice).
TPackage Build(TMemoryFiles& fs, uint32_t sliceSize = 0) {
  BindStaticDecompressFunctions();
  TPackage p;
  for (uint8_t i = 0; i < 10; ++i) p.files.push_back(i == 6 ? CallHeavy(60000) : Pattern(40000 + 23000 * (i % 4), i));
  TFileDataWriterOptions o;
  o.CompressionMethod = 3;
  o.Compressor = CompressorFactory(3, 1);
  o.SizedCompressor = SizedCompressorFactory(3, 1);
  o.SolidCompression = true;
  o.ChunkSize = 200000;
  o.SliceSize = sliceSize;
  TFileDataWriter w(o, fs, "setup");
  for (size_t i = 0; i < p.files.size(); ++i) {
    TMemoryStream s(p.files[i]);
    TFileDataOptions fo;
    fo.Compress = i != 4;
    fo.CallOptimize = i == 6;
    w.AddFile(s, fo);
  }
  w.Finish();
  p.locs = w.Locations();
  for (size_t i = 0; i < p.locs.size(); ++i)
    if (i == 0 || p.locs[i].ChunkStart != p.locs[i - 1].ChunkStart ||
        p.locs[i].FirstSliceIndex != p.locs[i - 1].FirstSliceIndex)
      ++p.chunks;
  return p;
}

TFileExtractorSettings LZMASettings() {
  TFileExtractorSettings s = SliceSettings();
  s.CompressionMethod = 3;
  return s;
}

// What the caller sees for each request of `order`: "ok", "wrong bytes" or
// the error; and every progress call in between.
struct TRun {
  std::vector<std::string> outcomes;
  std::vector<uint32_t> progress;
  int taken = 0;
};

TRun ExtractAll(TMemoryFiles& fs, const TPackage& p, const std::vector<size_t>& order, int workers,
         uint32_t queueBytes = 131072) {
  TRun r;
  TFileExtractor x(LZMASettings(), fs);
  x.StartReadAhead(p.locs, workers, queueBytes);
  for (size_t i : order) {
    try {
      r.outcomes.push_back(Extract(x, p.locs[i], true, &r.progress) == p.files[i] ? "ok" : "wrong bytes");
    } catch (const Exception& e) {
      r.outcomes.push_back(e.Message());
    }
  }
  r.taken = x.ReadAheadChunksTaken();
  return r;
}

TEST(ChunkReadAhead, GivesTheSameFilesAndProgressForAnyWorkerCountAndOrder) {
  TMemoryFiles fs;
  const TPackage p = Build(fs);
  ASSERT_GE(p.chunks, 4);
  struct Case {
    const char* name;
    std::vector<size_t> order;
  } cases[] = {
      {"in order", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"every other file", {1, 3, 5, 7, 9}},
      {"backwards", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {"a later chunk first", {7, 0, 1, 8, 9, 2}},
      {"a file twice", {0, 0, 1, 2, 2, 3}},
  };
  for (const auto& c : cases) {
    const TRun alone = ExtractAll(fs, p, c.order, 0);
    EXPECT_EQ(alone.outcomes, std::vector<std::string>(c.order.size(), "ok")) << c.name;
    EXPECT_EQ(alone.taken, 0) << c.name;
    for (int workers : {1, 3}) {
      for (uint32_t queue : {65536u, 1u << 20}) {
        const TRun ahead = ExtractAll(fs, p, c.order, workers, queue);
        EXPECT_EQ(ahead.outcomes, alone.outcomes) << c.name << ", " << workers << " workers";
        EXPECT_EQ(ahead.progress, alone.progress) << c.name << ", " << workers << " workers";
      }
    }
  }
  // In order, every chunk comes from a worker.
  EXPECT_EQ(ExtractAll(fs, p, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1).taken, p.chunks);
  EXPECT_EQ(ExtractAll(fs, p, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3).taken, p.chunks);
}

TEST(ChunkReadAhead, ADamagedChunkFailsAtTheSameFilesWithTheSameError) {
  TMemoryFiles fs;
  const TPackage p = Build(fs);
  // A byte in the middle of the compressed chunk that holds file 5.
  const TFileDataLocation& mid = p.locs[5];
  ASSERT_TRUE(mid.Compressed());
  ASSERT_NE(mid.ChunkStart, p.locs[0].ChunkStart);
  ASSERT_NE(mid.ChunkStart, p.locs[9].ChunkStart);
  Bytes& slice = fs.Files["C:\\pkg\\setup-1.bin"];
  slice[size_t(mid.ChunkStart) + 4 + size_t(mid.ChunkCompressedSize) / 2] ^= 0x55;
  // The caller ignores each failure and goes on, as the user's Ignore does.
  const std::vector<size_t> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const TRun alone = ExtractAll(fs, p, order, 0);
  int failed = 0;
  for (const auto& o : alone.outcomes) failed += o == kCorrupted;
  EXPECT_GE(failed, 1);
  EXPECT_EQ(alone.outcomes.front(), "ok");
  EXPECT_EQ(alone.outcomes.back(), "ok");
  for (int workers : {1, 3}) {
    const TRun ahead = ExtractAll(fs, p, order, workers);
    EXPECT_EQ(ahead.outcomes, alone.outcomes) << workers << " workers";
    EXPECT_EQ(ahead.progress, alone.progress) << workers << " workers";
  }
}

// A decompressor that passes its input through and finds the data damaged at
// every 0xEE byte: the bytes before it are produced, the request fails there,
// as a real decoder fails at the output position where it detects damage.
class TDamageAtMarker : public TCustomDecompressor {
public:
  using TCustomDecompressor::TCustomDecompressor;
  void DecompressTo(void* buffer, uint32_t count) override {
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint32_t done = 0; done < count;) {
      const uint32_t n = ReadData(out + done, count - done);
      if (n == 0) throw ECompressDataError("unexpected end");
      for (uint32_t i = done; i < done + n; ++i)
        if (out[i] == 0xEE) throw ECompressDataError("damaged");
      done += n;
    }
  }
  void ResetStream() override {}
};

TEST(ChunkReadAhead, DamageInAWorkersPieceFailsOnlyTheFilesThatReachIt) {
  // File a ends inside the worker's second 64 KB piece, whose damage lies in
  // file b: a still installs, b fails, and c, reached by skipping over the
  // damage after the chunk restarts, fails too.
  Bytes a(70000, 'a'), b(50000, 'b'), c(30000, 'c'), next = ToBytes("next chunk");
  b[10000] = 0xEE;
  Bytes chunk = a;
  Append(chunk, b);
  Append(chunk, c);
  Bytes body = HandChunk(chunk);
  Append(body, HandChunk(next));
  TMemoryFiles fs;
  fs.Files["C:\\pkg\\setup-1.bin"] = HandSlice(body);
  const uint8_t z = TFileDataLocation::kChunkCompressed;
  const int64_t size = int64_t(chunk.size());
  TPackage p;
  p.files = {a, b, c, next};
  p.locs = {Loc(12, 0, a, size, z), Loc(12, 70000, b, size, z), Loc(12, 120000, c, size, z),
            Loc(12 + 4 + int32_t(size), 0, next, int64_t(next.size()), z)};
  auto run = [&](int workers) {
    TRun r;
    TFileExtractor x(SliceSettings(), fs, &NewDecompressor<TDamageAtMarker>);
    x.StartReadAhead(p.locs, workers, 1u << 20);
    for (size_t i = 0; i < p.files.size(); ++i) {
      try {
        r.outcomes.push_back(Extract(x, p.locs[i]) == p.files[i] ? "ok" : "wrong bytes");
      } catch (const Exception& e) {
        r.outcomes.push_back(e.Message());
      }
    }
    r.taken = x.ReadAheadChunksTaken();
    return r;
  };
  const std::vector<std::string> expected = {"ok", kCorrupted, kCorrupted, "ok"};
  EXPECT_EQ(run(0).outcomes, expected);
  for (int workers : {1, 3}) {
    const TRun r = run(workers);
    EXPECT_EQ(r.outcomes, expected) << workers;
    EXPECT_EQ(r.taken, 2) << workers;
  }
}

// One stored chunk with a plain file and two call-optimized ones (held
// encoded, as the writer stores them), and a second chunk after it.
struct TStoredPackage : TPackage {
  Bytes chunk;  // the first chunk's stream, as stored
};

TStoredPackage BuildStored(TMemoryFiles& fs) {
  TStoredPackage p;
  p.files = {Pattern(70000, 3), CallHeavy(90000), CallHeavy(30000), ToBytes("next chunk")};
  const bool optimized[] = {false, true, true};
  std::vector<int64_t> offsets;
  for (int i = 0; i < 3; ++i) {
    Bytes stored = p.files[size_t(i)];
    if (optimized[i]) TCallInstructionOptimizer(true).Transform(stored.data(), stored.size());
    offsets.push_back(int64_t(p.chunk.size()));
    Append(p.chunk, stored);
  }
  Bytes body = HandChunk(p.chunk);
  Append(body, HandChunk(p.files[3]));
  fs.Files["C:\\pkg\\setup-1.bin"] = HandSlice(body);
  const int64_t size = int64_t(p.chunk.size());
  for (int i = 0; i < 3; ++i)
    p.locs.push_back(Loc(12, offsets[size_t(i)], p.files[size_t(i)], size,
                         optimized[i] ? TFileDataLocation::kCallInstructionOptimized : 0));
  p.locs.push_back(Loc(12 + 4 + int32_t(size), 0, p.files[3], int64_t(p.files[3].size())));
  return p;
}

TEST(ChunkReadAhead, WorkersUndoTheCallTransformAndTheirDigestsCatchDamage) {
  // A damaged byte of a stored chunk decodes fine: only the digest, computed
  // by the worker that prepared the file, can tell.
  struct Case {
    const char* name;
    int64_t damageAt;  // in the first chunk's stream; -1: none
    std::vector<std::string> expected;
  } cases[] = {
      {"no damage", -1, {"ok", "ok", "ok", "ok"}},
      {"in the plain file", 100, {kCorrupted, "ok", "ok", "ok"}},
      {"in an optimized file's first piece", 70000 + 5, {"ok", kCorrupted, "ok", "ok"}},
      {"in an optimized file's second piece", 70000 + 80000, {"ok", kCorrupted, "ok", "ok"}},
      {"in the last byte of the chunk", 70000 + 90000 + 29999, {"ok", "ok", kCorrupted, "ok"}},
  };
  for (const auto& c : cases) {
    TMemoryFiles fs;
    const TStoredPackage p = BuildStored(fs);
    if (c.damageAt >= 0) fs.Files["C:\\pkg\\setup-1.bin"][size_t(12 + 4 + c.damageAt)] ^= 0x01;
    const std::vector<size_t> order = {0, 1, 2, 3};
    const TRun alone = ExtractAll(fs, p, order, 0);
    EXPECT_EQ(alone.outcomes, c.expected) << c.name;
    for (int workers : {1, 3}) {
      TFileExtractor x(SliceSettings(), fs);
      x.StartReadAhead(p.locs, workers, 65536);
      TRun ahead;
      for (size_t i : order) {
        try {
          ahead.outcomes.push_back(Extract(x, p.locs[i], true, &ahead.progress) == p.files[i] ? "ok" : "wrong bytes");
        } catch (const Exception& e) {
          ahead.outcomes.push_back(e.Message());
        }
      }
      EXPECT_EQ(ahead.outcomes, c.expected) << c.name << ", " << workers << " workers";
      EXPECT_EQ(ahead.progress, alone.progress) << c.name << ", " << workers << " workers";
      EXPECT_EQ(x.PreparedFilesTaken(), 4) << c.name << ", " << workers << " workers";
    }
  }
}

TEST(ChunkReadAhead, RequestsIntoAPreparedFileOffThePlanGetTheBytesOfTheCallersThread) {
  TMemoryFiles fs;
  const TStoredPackage p = BuildStored(fs);
  // Parts of the first optimized file, with and without the flag: a writer
  // makes no such entry, but the bytes must still be the ones the extractor
  // gives without read-ahead, not the worker's transformed ones.
  const TFileDataLocation& whole = p.locs[1];
  struct Case {
    const char* name;
    int64_t from, size;
    uint8_t flags;
  } cases[] = {
      {"inside, optimized", 1000, 5000, TFileDataLocation::kCallInstructionOptimized},
      {"inside, plain", 1000, 5000, 0},
      {"from the file before into it", -10, 100, 0},
      {"the same start, shorter", 0, 100, TFileDataLocation::kCallInstructionOptimized},
  };
  for (const auto& c : cases) {
    TFileDataLocation part = whole;
    part.OffsetInChunk += c.from;
    part.DataSize = c.size;
    part.LocationFlags = c.flags;
    Bytes want;
    {
      TFileExtractor alone(SliceSettings(), fs);
      want = Extract(alone, part, false);
    }
    TFileExtractor x(SliceSettings(), fs);
    x.StartReadAhead(p.locs, 1, 1u << 20);
    EXPECT_EQ(Extract(x, p.locs[0]), p.files[0]) << c.name;
    EXPECT_EQ(Extract(x, part, false), want) << c.name;
    // The planned files after it still come right.
    EXPECT_EQ(Extract(x, p.locs[2]), p.files[2]) << c.name;
    EXPECT_EQ(Extract(x, p.locs[3]), p.files[3]) << c.name;
  }
}

// A package whose reads fail beyond `limit` bytes of a file on any thread
// but the test's (as a worker short of memory or meeting a read error).
struct TWorkerReadsStop : TMemoryFiles {
  std::thread::id testThread = std::this_thread::get_id();
  uint64_t limit = 0;
  class TStream : public TRefStream {
  public:
    TStream(Bytes& data, const TWorkerReadsStop& owner) : TRefStream(data), owner_(owner) {}
    uint32_t Read(void* buffer, uint32_t count) override {
      if (std::this_thread::get_id() != owner_.testThread && Position() + count > owner_.limit)
        throw EFileError(30);  // a read fault
      return TRefStream::Read(buffer, count);
    }

  private:
    const TWorkerReadsStop& owner_;
  };
  std::unique_ptr<TByteStream> OpenSourceFile(const std::string& path) override {
    TMemoryFiles::OpenSourceFile(path);  // records it, fails for a missing file
    return std::make_unique<TStream>(Files[path], *this);
  }
};

TEST(ChunkReadAhead, AWorkerThatStopsInsideAPreparedFileLeavesAllOfItToTheCaller) {
  // The worker's second piece fails after the caller has written and reported
  // the first piece of the optimized file: the caller writes the file again
  // from its start and reports only the pieces it had not reported.
  Bytes big = CallHeavy(200000), stored = big, next = ToBytes("next chunk");
  TCallInstructionOptimizer(true).Transform(stored.data(), stored.size());
  Bytes body = HandChunk(stored);
  Append(body, HandChunk(next));
  TWorkerReadsStop fs;
  fs.Files["C:\\pkg\\setup-1.bin"] = HandSlice(body);
  const std::vector<TFileDataLocation> locs = {
      Loc(12, 0, big, int64_t(stored.size()), TFileDataLocation::kCallInstructionOptimized),
      Loc(12 + 4 + int32_t(stored.size()), 0, next, int64_t(next.size()))};
  auto run = [&](int workers, uint64_t limit, std::vector<uint32_t>& progress) {
    fs.limit = limit;
    TFileExtractor x(SliceSettings(), fs);
    x.StartReadAhead(locs, workers, 1u << 20);
    EXPECT_EQ(Extract(x, locs[0], true, &progress), big) << workers;
    EXPECT_EQ(Extract(x, locs[1], true, &progress), next) << workers;
    return x.PreparedFilesTaken();
  };
  std::vector<uint32_t> alone, ahead, whole;
  EXPECT_EQ(run(0, 0, alone), 0);
  EXPECT_EQ(run(1, 100000, ahead), 0);  // the worker of the second chunk stops at once too
  EXPECT_EQ(run(1, UINT64_MAX, whole), 2);
  EXPECT_EQ(ahead, alone);
  EXPECT_EQ(whole, alone);
  EXPECT_EQ(alone, (std::vector<uint32_t>{65536, 65536, 65536, 3392, 10}));
}

TEST(ChunkReadAhead, FilesOfCompressedChunksAreLeftToTheCaller) {
  // Their worker decodes, the slower side: the caller transforms and hashes.
  TMemoryFiles fs;
  const TPackage p = Build(fs);
  TFileExtractor x(LZMASettings(), fs);
  x.StartReadAhead(p.locs, 1, 1u << 20);
  for (size_t i = 0; i < p.files.size(); ++i) EXPECT_EQ(Extract(x, p.locs[i]), p.files[i]) << i;
  EXPECT_EQ(x.ReadAheadChunksTaken(), p.chunks);
  EXPECT_EQ(x.PreparedFilesTaken(), 1);  // the stored file only
}

TEST(ChunkReadAheadDisk, PromptsAndLogsOnTheCallersThreadAsWithout) {
  const std::vector<size_t> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  auto runOnce = [&](int workers, TThreadFiles& fs) {
    const TPackage p = Build(fs, 4096);
    // The second disk's slices are elsewhere: the user points at them.
    std::vector<std::string> moved;
    for (const auto& [path, bytes] : fs.Files)
      if (path != "C:\\pkg\\setup-1.bin") moved.push_back(path);
    EXPECT_GE(moved.size(), 2u);
    for (const auto& path : moved) {
      fs.Files["E:" + path.substr(path.rfind('\\'))] = fs.Files[path];
      fs.Files.erase(path);
    }
    fs.DiskAnswers = {"E:"};
    return ExtractAll(fs, p, order, workers);
  };
  TThreadFiles aloneFs;
  const TRun alone = runOnce(0, aloneFs);
  EXPECT_EQ(alone.outcomes, std::vector<std::string>(order.size(), "ok"));
  EXPECT_EQ(aloneFs.DiskPrompts.size(), 1u);
  for (int workers : {1, 3}) {
    TThreadFiles fs;
    const TRun ahead = runOnce(workers, fs);
    EXPECT_EQ(ahead.outcomes, alone.outcomes) << workers;
    EXPECT_EQ(ahead.progress, alone.progress) << workers;
    EXPECT_EQ(fs.DiskPrompts, aloneFs.DiskPrompts) << workers;
    EXPECT_EQ(fs.LogLines, aloneFs.LogLines) << workers;
    EXPECT_GT(ahead.taken, 0) << workers;
    for (auto id : fs.PromptThreads) EXPECT_EQ(id, std::this_thread::get_id());
    for (auto id : fs.LogThreads) EXPECT_EQ(id, std::this_thread::get_id());
  }
}

TEST(ChunkReadAhead, StopsWorkersThatWaitForRoomAndCarriesOnWithoutThem) {
  TMemoryFiles fs;
  const TPackage p = Build(fs);
  TFileExtractor x(LZMASettings(), fs);
  // Small queues: every worker soon waits for the caller.
  x.StartReadAhead(p.locs, 3, 65536);
  EXPECT_EQ(Extract(x, p.locs[0]), p.files[0]);
  EXPECT_EQ(x.ReadAheadChunksTaken(), 1);
  x.StopReadAhead();
  for (size_t i = 1; i < p.files.size(); ++i) EXPECT_EQ(Extract(x, p.locs[i]), p.files[i]) << i;
  EXPECT_EQ(x.ReadAheadChunksTaken(), 1);
  // An extractor that goes with its workers still waiting stops them too.
  TFileExtractor y(LZMASettings(), fs);
  y.StartReadAhead(p.locs, 3, 65536);
}

}  // namespace
}  // namespace orvo::test
