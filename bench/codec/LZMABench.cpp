// LZMA decode throughput: our TLZMADecompressor reading the stream from a file
// in 64 KB pieces, against `xz -dc --format=lzma` of the same stream, in the
// same run. Prints both times and the ratio (ours / xz; lower is better).
//
//   codec_lzma_bench [--size MB] [--level N] [--runs N] [--keep DIR] [FILE...]
//   codec_lzma_bench --decode RAWFILE SIZE [RUNS]
//
// Without FILEs a mixed payload is generated: text, incompressible data and
// structured binary tables. With --keep the streams stay in DIR
// (orvo-bench.rawlzma: ours; orvo-bench.lzma: for xz). --decode only times our
// decoder over a kept stream: the Win32 build runs it under Wine.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/ByteStream.h"
#include "formats/LZMACompressor.h"
#include "formats/LZMADecompressor.h"

using namespace orvo;
using Clock = std::chrono::steady_clock;

namespace {

#if !defined(_WIN32)
std::vector<uint8_t> MixedPayload(size_t size) {
  std::vector<uint8_t> b;
  b.reserve(size);
  std::mt19937 rng(1234);
  static const char* words[] = {"install ", "the ", "setup ", "file ", "Windows ", "data ", "value\r\n", "{app}\\ "};
  while (b.size() < size) {
    size_t part = std::min<size_t>(size - b.size(), 1 << 20);
    switch (rng() % 4) {
      case 0:
      case 1:  // text
        for (size_t n = 0; n < part;) {
          const char* w = words[rng() % 8];
          size_t l = std::strlen(w);
          b.insert(b.end(), w, w + l);
          n += l;
        }
        break;
      case 2:  // already compressed: random
        for (size_t n = 0; n < part; ++n) b.push_back(static_cast<uint8_t>(rng()));
        break;
      default:  // binary tables: little-endian counters with noise
        for (size_t n = 0; n < part; n += 4) {
          uint32_t v = static_cast<uint32_t>(n / 4 * 3 + (rng() % 16 == 0 ? rng() : 0));
          for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
        }
    }
  }
  b.resize(size);
  return b;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  auto f = OpenFileStream(path, FileOpenMode::Read);
  std::vector<uint8_t> b(static_cast<size_t>(f->Size()));
  if (!b.empty()) f->ReadExact(b.data(), static_cast<uint32_t>(b.size()));
  return b;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& b) {
  auto f = OpenFileStream(path, FileOpenMode::CreateAlways);
  f->Write(b.data(), static_cast<uint32_t>(b.size()));
}

#endif

double Seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

// Decodes `size` bytes of the raw stream in `path` in 64 KB pieces; seconds taken.
double TimeDecode(const std::string& path, size_t size, std::vector<uint8_t>* keep = nullptr) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    std::exit(1);
  }
  std::vector<uint8_t> out(65536);
  auto t = Clock::now();
  {
    TLZMADecompressor d([f](void* buf, uint32_t count) { return static_cast<uint32_t>(std::fread(buf, 1, count, f)); });
    for (size_t pos = 0; pos < size;) {
      uint32_t n = static_cast<uint32_t>(std::min<size_t>(size - pos, out.size()));
      uint8_t* dest = keep ? keep->data() + pos : out.data();
      d.DecompressTo(dest, n);
      pos += n;
    }
  }
  double s = Seconds(t);
  std::fclose(f);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--decode") {
    std::string path = argv[2];
#if defined(_WIN32)
    if (!path.empty() && path[0] == '/') path = "Z:" + path;  // the host's / under Wine
#endif
    size_t size = std::strtoull(argv[3], nullptr, 10);
    int runs = argc > 4 ? std::atoi(argv[4]) : 3;
    double best = 1e30;
    for (int r = 0; r < runs; ++r) best = std::min(best, TimeDecode(path, size));
    std::printf("decode %.3f s  %.1f MB/s\n", best, size / 1048576.0 / best);
    return 0;
  }
#if defined(_WIN32)
  std::fprintf(stderr, "usage: codec_lzma_bench --decode RAWFILE SIZE [RUNS]\n");
  return 2;
#else
  size_t sizeMB = 32;
  int level = 6, runs = 3;
  std::string dir = "/tmp";
  bool keep = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--size" && i + 1 < argc) sizeMB = std::strtoul(argv[++i], nullptr, 10);
    else if (a == "--level" && i + 1 < argc) level = std::atoi(argv[++i]);
    else if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
    else if (a == "--keep" && i + 1 < argc) dir = argv[++i], keep = true;
    else files.push_back(a);
  }
  std::vector<uint8_t> data;
  if (files.empty()) {
    data = MixedPayload(sizeMB << 20);
  } else {
    for (const auto& f : files) {
      auto b = ReadFile(f);
      data.insert(data.end(), b.begin(), b.end());
    }
  }

  // Our stream: 5-byte properties, raw LZMA. The .lzma file xz reads is the
  // same with the 8-byte uncompressed size after the properties.
  std::vector<uint8_t> stream;
  auto t0 = Clock::now();
  {
    TLZMACompressorOptions o;
    o.level = level;
    TLZMACompressor c([&](const void* p, size_t n) {
      stream.insert(stream.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    }, o);
    c.Compress(data.data(), data.size());
    c.Finish();
  }
  double encodeSeconds = Seconds(t0);
  std::vector<uint8_t> lzmaFile(stream.begin(), stream.begin() + 5);
  for (int i = 0; i < 8; ++i) lzmaFile.push_back(static_cast<uint8_t>(uint64_t(data.size()) >> (8 * i)));
  lzmaFile.insert(lzmaFile.end(), stream.begin() + 5, stream.end());
  std::string rawPath = dir + "/orvo-bench.rawlzma", xzPath = dir + "/orvo-bench.lzma";
  WriteFile(rawPath, stream);
  WriteFile(xzPath, lzmaFile);

  double best = 1e30, bestXz = 1e30;
  for (int r = 0; r < runs; ++r) {
    best = std::min(best, TimeDecode(rawPath, data.size()));
    auto t = Clock::now();
    std::string cmd = "xz -dc -T1 --format=lzma '" + xzPath + "' > /dev/null";
    if (std::system(cmd.c_str()) != 0) {
      std::fprintf(stderr, "xz failed\n");
      return 1;
    }
    bestXz = std::min(bestXz, Seconds(t));
  }
  // A final check that the stream decodes to the payload.
  std::vector<uint8_t> back(data.size());
  TimeDecode(rawPath, data.size(), &back);
  if (back != data) {
    std::fprintf(stderr, "decoded data differs\n");
    return 1;
  }
  double mb = data.size() / 1048576.0;
  std::printf("payload %.1f MB, LZMA level %d: %.1f MB (%.1f%%), encode %.2f s\n", mb, level, stream.size() / 1048576.0,
              100.0 * stream.size() / data.size(), encodeSeconds);
  std::printf("decode ours   %.3f s  %.1f MB/s\n", best, mb / best);
  std::printf("decode xz -dc %.3f s  %.1f MB/s\n", bestXz, mb / bestXz);
  std::printf("ratio ours/xz %.2f (best of %d runs)\n", best / bestXz, runs);
  std::printf("stream %s %zu\n", rawPath.c_str(), data.size());
  if (!keep) {
    std::remove(rawPath.c_str());
    std::remove(xzPath.c_str());
  }
  return 0;
#endif
}
