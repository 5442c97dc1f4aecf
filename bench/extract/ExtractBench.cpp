// Extraction speed and memory against xz.
//
// Builds a mixed payload (text, already-compressed bytes, binaries with call
// instructions, a few thousand files) of about MB megabytes, writes it as one
// solid LZMA chunk with the file data writer, then, each in a process of its
// own so that peak memory is measured per run:
//   (a) extracts every file through TFileExtractor (MD5 verified, data discarded);
//   (b) runs "xz --format=lzma -dc" over the very same LZMA stream, wrapped in
//       the .lzma container (properties, dictionary size, uncompressed size);
//   (c) when the Win32 tree is built, runs (a) as a Win32 program under Wine.
// Prints both times, their ratios (targets: at most 1.1 natively, 1.25 under
// Wine) and the extraction process's peak memory against the dictionary size
// + 16 MB. The extraction decodes on one worker thread, as the engine does.
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs a program with its output discarded; returns wall seconds and that
// process's own peak RSS in MB.
std::pair<double, double> Measure(std::vector<std::string> args) {
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  double secs = Seconds(t0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a measured run failed: %s\n", args[0].c_str());
    std::exit(1);
  }
  return {secs, double(ru.ru_maxrss) / 1024.0};
}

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
  size_t megabytes = argc > 1 ? size_t(std::atoi(argv[1])) : 150;
  fs::path work = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "orvo-bench-extract";
  fs::remove_all(work);
  fs::create_directories(work);
  BindStaticDecompressFunctions();

  // The build runs in a child of its own, so that the encoder's memory is gone
  // before the measured processes start.
  TBuildStats stats{};
  pid_t builder = fork();
  if (builder == 0) _exit(Build(work, megabytes));
  int status = 0;
  waitpid(builder, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  {
    auto in = OpenFileStream((work / "stats.bin").string(), FileOpenMode::Read);
    in->ReadExact(&stats, sizeof stats);
  }

  auto xz = Measure({"xz", "--format=lzma", "-dc", (work / "same.lzma").string()});
  fs::path self = fs::read_symlink("/proc/self/exe");
  auto native = Measure({self.string(), "--extract-only", work.string()});
  // The same run built for Win32, under Wine, when the Win32 tree has it
  // (build/native/bench/extract -> build/win32/bench/extract).
  fs::path winRun = self.parent_path() / "../../../win32/bench/extract/bench_extract_run.exe";
  fs::path wineRun = fs::path(ORVO_SOURCE_DIR) / "scripts/wine-run.sh";
  std::pair<double, double> wine{0, 0};
  bool haveWine = fs::is_regular_file(winRun);
  if (haveWine) {
    std::string winWork = "Z:" + fs::absolute(work).string();
    for (char& c : winWork) if (c == '/') c = '\\';
    Measure({wineRun.string(), fs::canonical(winRun).string(), winWork});  // starts the persistent wineserver
    wine = Measure({wineRun.string(), fs::canonical(winRun).string(), winWork});
  }

  std::printf("payload: %llu files, %.1f MB; package %.1f MB (LZMA level 7, dictionary %u KB); build %.1f s\n",
              (unsigned long long)stats.Files, double(stats.Total) / 1048576.0, double(stats.Packed) / 1048576.0,
              unsigned(stats.Dictionary >> 10), stats.Seconds);
  std::printf("native extraction: %.2f s, peak %.1f MB\n", native.first, native.second);
  std::printf("xz -dc (same LZMA data): %.2f s, peak %.1f MB\n", xz.first, xz.second);
  std::printf("ratio native / xz: %.2f (target <= 1.10)\n", native.first / xz.first);
  if (haveWine)
    std::printf("Win32 extraction under Wine: %.2f s, peak %.1f MB; ratio Wine / xz: %.2f (target <= 1.25)\n",
                wine.first, wine.second, wine.first / xz.first);
  else
    std::printf("Win32 extraction under Wine: not measured (build the Win32 tree)\n");
  std::printf("peak memory: %.1f MB, limit dictionary + 16 MB = %.1f MB\n", native.second,
              double(stats.Dictionary) / 1048576.0 + 16.0);
  fs::remove_all(work);
  return 0;
}
