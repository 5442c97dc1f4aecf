// Feeds the extractor damaged slices: the input's first 40 bytes make the
// location record and the settings (compression method included), the rest is split into two slice files.
// Every failure must be one of the engine's exceptions; nothing may crash,
// hang or allocate what the input did not pay for.
#include <cstdint>
#include <cstring>

#include "MemoryFiles.h"
#include "base/Exception.h"
#include "formats/FileExtractor.h"
#include "formats/static_codecs/StaticCodecs.h"

namespace {

using namespace orvo;

// A destination that only keeps its size: a hostile DataSize must cost nothing.
class TNullStream : public TByteStream {
public:
  uint32_t Read(void*, uint32_t) override { return 0; }
  void Write(const void*, uint32_t count) override { pos_ += count; if (pos_ > size_) size_ = pos_; }
  uint64_t Position() override { return pos_; }
  uint64_t Size() override { return size_; }
  void Seek(uint64_t p) override { pos_ = p; }
  void Truncate() override { size_ = pos_; }

private:
  uint64_t pos_ = 0, size_ = 0;
};

template <typename T>
T Take(const uint8_t*& p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  p += sizeof v;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 40) return 0;
  const uint8_t* p = data;
  TFileDataLocation l;
  l.FirstSliceIndex = Take<uint8_t>(p) % 3;
  l.LastSliceIndex = l.FirstSliceIndex + Take<uint8_t>(p) % 3;
  l.ChunkStart = Take<uint16_t>(p);
  // Offsets and sizes bounded so that one run stays short; the extractor
  // itself must cope with any value.
  l.OffsetInChunk = Take<uint32_t>(p) % 300000;
  l.DataSize = Take<uint32_t>(p) % 300000;
  l.ChunkCompressedSize = Take<int32_t>(p);
  std::memcpy(l.MD5Digest.Bytes, p, 16);
  p += 16;
  l.LocationFlags = Take<uint8_t>(p) & (TFileDataLocation::kChunkEncrypted | TFileDataLocation::kChunkCompressed);
  uint8_t mode = Take<uint8_t>(p);
  uint32_t split = Take<uint32_t>(p);
  uint8_t method = Take<uint8_t>(p) % 4;
  Take<uint8_t>(p);

  test::TMemoryFiles fs;
  size_t rest = size - size_t(p - data);
  size_t cut = rest ? split % (rest + 1) : 0;
  fs.Files["C:\\pkg\\setup-1.bin"].assign(p, p + cut);
  fs.Files["C:\\pkg\\setup-2.bin"].assign(p + cut, p + rest);
  fs.Files["C:\\pkg\\setup.exe"].assign(p, p + rest);

  TFileExtractorSettings s;
  s.SetupFilename = "C:\\pkg\\setup.exe";
  s.SourceDir = "C:\\pkg";
  s.FileDataOffset = (mode & 1) ? 1 + (mode >> 1) : 0;
  s.SliceCountPerDisk = 1;
  s.CompressionMethod = method;
  static bool bound = (BindStaticDecompressFunctions(), true);
  (void)bound;
  TFileExtractor x(s, fs);
  x.SetPassword((mode & 2) ? "pw" : "");
  TNullStream dest;
  for (int round = 0; round < 2; ++round) {
    try {
      x.SeekToFile(l, [](uint32_t) {});
      x.ExtractFileData(l, dest, [](uint32_t) {}, true);
    } catch (const Exception&) {
      // Expected: message 157, a file error, an abort at the disk prompt, an internal error.
    }
  }
  return 0;
}
