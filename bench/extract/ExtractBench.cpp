// Extraction speed and memory against xz.
//
// Builds a mixed payload (text, already-compressed bytes, binaries with call
// instructions, a few thousand files) of about MB megabytes, writes it as one
// solid LZMA chunk with the file data writer, then runs, each in a process of
// its own so that peak memory is measured per run:
//   (a) "xz --format=lzma -dc" over the very same LZMA stream, wrapped in the
//       .lzma container (properties, dictionary size, uncompressed size);
//   (b) TLZMADecompressor alone over that stream, on one thread;
//   (c) the extraction of every file through TFileExtractor (MD5 verified,
//       data discarded), the chunk decoded ahead on one worker thread as the
//       engine's file step does;
//   (d) when the Win32 tree is built, (b) and (c) as a Win32 program under Wine.
// Every output is discarded. After a warm-up round the programs take turns for
// ROUNDS rounds (at least 5); it prints each one's median, minimum and maximum
// wall time, the time it measured itself (without its process start and
// exit), the median of its ratios against xz in the same round (targets for
// the extraction: at most 1.1 natively, 1.25 under Wine) and the native
// extraction's peak memory against the dictionary size + 16 MB.
// Run: bench_extract [MB] [WORKDIR] [ROUNDS]; a WORKDIR given is kept, and a
// later run of the same MB measures the package it holds again.
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ExtractRun.h"
#include "base/ByteStream.h"
#include "base/Exception.h"
#include "formats/FileDataWriter.h"
#include "formats/FileExtractor.h"
#include "formats/LZMACompressor.h"
#include "formats/SliceNames.h"
#include "formats/static_codecs/StaticCodecs.h"

namespace {
using namespace orvo;
namespace fs = std::filesystem;

struct TFolderSink : TSliceSink {
  fs::path Dir;
  std::unique_ptr<TByteStream> CreateSlice(const std::string& name) override {
    return OpenFileStream((Dir / name).string(), FileOpenMode::CreateAlways);
  }
};

// One payload file of a given kind.
std::string MakeFile(std::mt19937_64& rng, int kind, size_t size) {
  static const char* words[] = {"setup", "install", "the", "file", "of", "window", "registry", "program",
                                "folder", "and", "data", "to", "user", "system", "version", "a"};
  std::string s;
  s.reserve(size);
  if (kind == 0) {  // text
    while (s.size() < size) {
      s += words[rng() % 16];
      s += (rng() % 12 == 0) ? "\n" : " ";
    }
  } else if (kind == 1) {  // already compressed: random bytes
    while (s.size() < size) {
      uint64_t v = rng();
      s.append(reinterpret_cast<const char*>(&v), 8);
    }
  } else {  // binary: repeated code-like records with calls and small tables
    std::vector<uint8_t> block(4096);
    for (auto& b : block) b = uint8_t(rng() % 64);
    while (s.size() < size) {
      for (size_t i = 0; i < block.size(); i += 16) {
        block[i] = 0xE8;
        uint32_t target = uint32_t(rng() % 4096);
        std::memcpy(&block[i + 1], &target, 4);
      }
      s.append(reinterpret_cast<const char*>(block.data()), block.size());
    }
  }
  s.resize(size);
  return s;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct TRun {
  double Wall = 0;    // the whole process, its start and exit included
  double Work = 0;    // what the program itself timed (0 for xz)
  double PeakMB = 0;  // that process's own peak RSS
};

// Runs a program with its output going to `out` (xz's decoded data goes to
// /dev/null; the extraction programs print their own elapsed seconds there).
TRun Measure(const std::vector<std::string>& args, const fs::path& out) {
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!freopen(out.c_str(), "w", stdout)) _exit(127);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  TRun r;
  r.Wall = Seconds(t0);
  r.PeakMB = double(ru.ru_maxrss) / 1024.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a measured run failed: %s\n", args[0].c_str());
    std::exit(1);
  }
  if (out != "/dev/null") {
    FILE* f = std::fopen(out.c_str(), "r");
    if (!f || std::fscanf(f, "%lf", &r.Work) != 1) {
      std::fprintf(stderr, "a measured run printed no time: %s\n", args[0].c_str());
      std::exit(1);
    }
    std::fclose(f);
  }
  return r;
}

struct TStat {
  double Median, Min, Max;
};

TStat Stat(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {median, v.front(), v.back()};
}

// One measured program: its runs, one per round.
struct TSeries {
  std::string Name;
  std::vector<std::string> Args;
  fs::path Out;
  std::vector<TRun> Runs;
};

struct TBuildStats {
  uint64_t Files, Total, Packed;
  uint32_t Dictionary;
  double Seconds;
};

// Writes the package, the same stream as .lzma, the location records and the stats to WORK.
int Build(const fs::path& work, size_t megabytes) {
  // The package: one solid LZMA chunk in a single slice.
  std::mt19937_64 rng(42);
  TFileDataWriterOptions o;
  o.CompressionMethod = 3;
  o.SolidCompression = true;
  uint32_t dictionary = 0;
  o.Compressor = [&dictionary](TCompressorSink sink) {
    TLZMACompressorOptions lo;
    lo.level = 7;
    auto c = std::make_unique<TLZMACompressor>(std::move(sink), lo);
    dictionary = c->DictionarySize();
    return c;
  };
  TFolderSink sink;
  sink.Dir = work;
  TFileDataWriter w(o, sink, "setup");
  size_t total = 0, target = megabytes << 20;
  auto t0 = std::chrono::steady_clock::now();
  int count = 0;
  while (total < target) {
    int kind = count % 10 < 5 ? 0 : count % 10 < 7 ? 1 : 2;
    // Mostly small files, now and then a large one.
    size_t size = count % 200 == 7 ? (4u << 20) + rng() % (4u << 20) : 1000 + rng() % 60000;
    if (total + size > target) size = target - total;
    TMemoryStream s(MakeFile(rng, kind, size));
    TFileDataOptions fo;
    fo.CallOptimize = kind == 2;
    w.AddFile(s, fo);
    total += size;
    ++count;
  }
  w.Finish();
  double buildSecs = Seconds(t0);
  fs::path slice = work / "setup-1.bin";
  uint64_t packed = fs::file_size(slice);
  const auto locations = w.Locations();

  // The same LZMA data for xz: the chunk's stream starts with the 5 property
  // bytes; the .lzma container adds the 8-byte uncompressed size after them.
  const TFileDataLocation& first = locations.front();
  {
    auto in = OpenFileStream(slice.string(), FileOpenMode::Read);
    auto out = OpenFileStream((work / "same.lzma").string(), FileOpenMode::CreateAlways);
    in->Seek(uint64_t(first.ChunkStart) + 4);
    std::vector<uint8_t> buf(1 << 20);
    in->ReadExact(buf.data(), 5);
    out->Write(buf.data(), 5);
    uint64_t usize = uint64_t(total);
    out->Write(&usize, 8);
    uint64_t left = uint64_t(first.ChunkCompressedSize) - 5;
    while (left) {
      uint32_t n = uint32_t(std::min<uint64_t>(left, buf.size()));
      in->ReadExact(buf.data(), n);
      out->Write(buf.data(), n);
      left -= n;
    }
  }

  {
    bench::SaveLocations((work / "locations.bin").string(), locations);
    TBuildStats st{locations.size(), total, packed, dictionary, buildSecs};
    auto so = OpenFileStream((work / "stats.bin").string(), FileOpenMode::CreateAlways);
    so->Write(&st, sizeof st);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--extract-only") == 0) return bench::ExtractOnly(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--decode-only") == 0) return bench::DecodeOnly(argv[2]);
  size_t megabytes = argc > 1 ? size_t(std::atoi(argv[1])) : 150;
  // A WORKDIR given is kept, and its package is used again by a later run of
  // the same size (the build takes minutes); the default one is removed.
  const bool keepWork = argc > 2;
  fs::path work = keepWork ? fs::path(argv[2]) : fs::temp_directory_path() / "orvo-bench-extract";
  const int rounds = std::max(5, argc > 3 ? std::atoi(argv[3]) : 5);
  BindStaticDecompressFunctions();

  auto readStats = [&work] {
    TBuildStats st{};
    auto in = OpenFileStream((work / "stats.bin").string(), FileOpenMode::Read);
    in->ReadExact(&st, sizeof st);
    return st;
  };
  TBuildStats stats{};
  if (keepWork && fs::is_regular_file(work / "stats.bin") && (stats = readStats()).Total == uint64_t(megabytes) << 20) {
    work = fs::canonical(work);
  } else {
    fs::remove_all(work);
    fs::create_directories(work);
    work = fs::canonical(work);
    // The build runs in a child of its own, so that the encoder's memory is
    // gone before the measured processes start.
    pid_t builder = fork();
    if (builder == 0) _exit(Build(work, megabytes));
    int status = 0;
    waitpid(builder, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    stats = readStats();
  }

  const fs::path self = fs::read_symlink("/proc/self/exe");
  std::vector<TSeries> series = {
      {"xz -dc (same LZMA data)", {"xz", "--format=lzma", "-dc", (work / "same.lzma").string()}, "/dev/null", {}},
      {"native decoder alone", {self.string(), "--decode-only", work.string()}, work / "time.txt", {}},
      {"native extraction", {self.string(), "--extract-only", work.string()}, work / "time.txt", {}},
  };
  // The same runs built for Win32, under Wine, when the Win32 tree has them
  // (build/native/bench/extract -> build/win32/bench/extract). They start
  // through wine itself in the tree's prefix: wine-run.sh also starts a
  // throwaway program each time (half a second), which is no part of the
  // extraction; it runs once first to start the persistent server.
  const fs::path winRun = self.parent_path() / "../../../win32/bench/extract/bench_extract_run.exe";
  const bool haveWine = fs::is_regular_file(winRun);
  if (haveWine) {
    const fs::path exe = fs::canonical(winRun);
    const fs::path winBuild = exe.parent_path().parent_path().parent_path();
    std::string winWork = "Z:" + work.string();
    for (char& c : winWork) if (c == '/') c = '\\';
    Measure({(fs::path(ORVO_SOURCE_DIR) / "scripts/wine-run.sh").string(), exe.string(), "--decode-only", winWork},
            work / "time.txt");
    auto wine = [&](std::vector<std::string> args) {
      std::vector<std::string> a = {"bash", "-c", ". \"$1\" \"$2\" && shift 2 && exec wine \"$@\"", "bash",
                                    (fs::path(ORVO_SOURCE_DIR) / "scripts/wine-env.sh").string(), winBuild.string(),
                                    exe.string()};
      a.insert(a.end(), args.begin(), args.end());
      return a;
    };
    series.push_back({"Wine decoder alone", wine({"--decode-only", winWork}), work / "time.txt", {}});
    series.push_back({"Wine extraction", wine({winWork}), work / "time.txt", {}});
  }
  // A first round warms the page cache and is not counted; then the programs
  // take turns, so that a change in the machine's load meets all of them.
  for (int round = 0; round <= rounds; ++round)
    for (auto& s : series) {
      TRun r = Measure(s.Args, s.Out);
      if (round > 0) s.Runs.push_back(r);
    }

  std::printf("payload: %llu files, %.1f MB; package %.1f MB (LZMA level 7, dictionary %u KB); build %.1f s\n",
              (unsigned long long)stats.Files, double(stats.Total) / 1048576.0, double(stats.Packed) / 1048576.0,
              unsigned(stats.Dictionary >> 10), stats.Seconds);
  std::printf("%d rounds; seconds as median [min - max]; a ratio is the median of the rounds' ratios against xz "
              "in the same round\n", rounds);
  const TSeries& xz = series[0];
  for (const auto& s : series) {
    std::vector<double> wall, work, ratio, peak;
    for (size_t i = 0; i < s.Runs.size(); ++i) {
      wall.push_back(s.Runs[i].Wall);
      work.push_back(s.Runs[i].Work);
      ratio.push_back(s.Runs[i].Wall / xz.Runs[i].Wall);
      peak.push_back(s.Runs[i].PeakMB);
    }
    const TStat w = Stat(wall), k = Stat(work), r = Stat(ratio);
    std::printf("%-24s %6.2f s [%.2f - %.2f]", s.Name.c_str(), w.Median, w.Min, w.Max);
    if (&s != &xz)
      std::printf("  in-process %.2f s [%.2f - %.2f]  ratio %.2f [%.2f - %.2f]", k.Median, k.Min, k.Max, r.Median,
                  r.Min, r.Max);
    std::printf("  peak %.1f MB\n", Stat(peak).Max);
  }
  std::printf("targets: extraction / xz at most 1.10 natively, 1.25 under Wine\n");
  if (!haveWine) std::printf("Win32 extraction under Wine: not measured (build the Win32 tree)\n");
  std::printf("peak memory of the native extraction: %.1f MB, limit dictionary + 16 MB = %.1f MB\n",
              Stat([&] {
                std::vector<double> v;
                for (const auto& r : series[2].Runs) v.push_back(r.PeakMB);
                return v;
              }()).Max,
              double(stats.Dictionary) / 1048576.0 + 16.0);
  if (!keepWork) fs::remove_all(work);
  return 0;
}
