/*
 * Times two ways of consuming one benchmark package, and stores the file location records that one
 * of them needs. SaveLocations packs each record into a fixed little-endian layout, and
 * LoadLocations unpacks it in the same field order, so the two must change together. ExtractOnly
 * loads those records and drives TFileExtractor over them, with THost answering its file requests.
 * DecodeOnly skips the records and feeds same.lzma straight to the decompressor. Both start their
 * clock before opening their input, print the elapsed seconds on success, and turn a
 * std::exception into a message on stderr and exit code 1.
 */
#include "ExtractRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/ByteStream.h"
#include "base/Exception.h"
#include "formats/FileExtractor.h"
#include "formats/LZMADecompressor.h"
#include "formats/static_codecs/StaticCodecs.h"

namespace orvo::bench {
namespace {
namespace fs = std::filesystem;

struct THost : TFileExtractorHost {
  // Takes the path by value so it can be edited in place. Outside Windows each backslash becomes a
  // slash, so "a\b" is looked up as "a/b"; on Windows the path passes unchanged.
  static std::string Native(std::string p) {
#ifndef _WIN32
    for (char& c : p)
      if (c == '\\') c = '/';
#endif
    return p;
  }
  bool FileExists(const std::string& p) override { return fs::is_regular_file(Native(p)); }
  std::unique_ptr<TByteStream> OpenSourceFile(const std::string& p) override {
    return OpenFileStream(Native(p), FileOpenMode::Read);
  }
  std::string ExpandFileName(const std::string& p) override { return fs::absolute(Native(p)).lexically_normal().string(); }
  // Nobody can answer a disk prompt in a benchmark, so the request throws, and ExtractOnly's catch
  // ends the run with code 1.
  bool AskForDisk(int32_t, const std::string& name, std::string&) override { throw Exception("missing " + name); }
};

// The records as the setup data stores them: 69 bytes each, the same in both trees.
constexpr uint32_t kRecordSize = 69;

// Writes the low bytes bytes of v, lowest first, and advances the caller's pointer, so successive
// calls lay fields end to end. Put(p, 0x0102, 4) stores 02 01 00 00.
void Put(uint8_t*& p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) *p++ = uint8_t(v >> (8 * i));
}
uint64_t Get(const uint8_t*& p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(*p++) << (8 * i);
  return v;
}

double SecondsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

void SaveLocations(const std::string& path, const std::vector<TFileDataLocation>& locations) {
  auto out = OpenFileStream(path, FileOpenMode::CreateAlways);
  for (const auto& l : locations) {
    // The field widths below add up to kRecordSize: 12 + 24 + 16 + 8 + 8 + 1 = 69. A changed width
    // needs the constant and LoadLocations changed too.
    uint8_t r[kRecordSize], *p = r;
    Put(p, uint32_t(l.FirstSliceIndex), 4);
    Put(p, uint32_t(l.LastSliceIndex), 4);
    Put(p, uint32_t(l.ChunkStart), 4);
    Put(p, uint64_t(l.OffsetInChunk), 8);
    Put(p, uint64_t(l.DataSize), 8);
    Put(p, uint64_t(l.ChunkCompressedSize), 8);
    for (uint8_t b : l.MD5Digest.Bytes) *p++ = b;
    Put(p, l.SourceTimeStamp, 8);
    Put(p, l.FileVersionMS, 4);
    Put(p, l.FileVersionLS, 4);
    *p++ = l.LocationFlags;
    out->Write(r, kRecordSize);
  }
}

std::vector<TFileDataLocation> LoadLocations(const std::string& path) {
  auto in = OpenFileStream(path, FileOpenMode::Read);
  // The file has no header or count; its length gives the number of records. The division rounds
  // down, so 140 bytes would give 2 records and leave 2 bytes unread.
  std::vector<TFileDataLocation> locations(size_t(in->Size() / kRecordSize));
  for (auto& l : locations) {
    uint8_t r[kRecordSize];
    in->ReadExact(r, kRecordSize);
    const uint8_t* p = r;
    // Get returns an unsigned value, and the cast brings the sign back: -1 is stored as FF FF FF
    // FF, read as 4294967295 and narrowed to -1.
    l.FirstSliceIndex = int32_t(Get(p, 4));
    l.LastSliceIndex = int32_t(Get(p, 4));
    l.ChunkStart = int32_t(Get(p, 4));
    l.OffsetInChunk = int64_t(Get(p, 8));
    l.DataSize = int64_t(Get(p, 8));
    l.ChunkCompressedSize = int64_t(Get(p, 8));
    for (uint8_t& b : l.MD5Digest.Bytes) b = *p++;
    l.SourceTimeStamp = Get(p, 8);
    l.FileVersionMS = uint32_t(Get(p, 4));
    l.FileVersionLS = uint32_t(Get(p, 4));
    l.LocationFlags = *p++;
  }
  return locations;
}

int ExtractOnly(const std::string& work) {
  try {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<TFileDataLocation> locations = LoadLocations((fs::path(work) / "locations.bin").string());
    BindStaticDecompressFunctions();
    THost host;
    TFileExtractorSettings s;
    s.SetupFilename = (fs::path(work) / "setup.exe").string();
    s.SourceDir = work;
    s.CompressionMethod = 3;
    TFileExtractor x(s, host);
    // As the engine's file step does: the chunk decoded ahead by one worker
    // while this thread undoes the call transform, checks the digests and writes.
    x.StartReadAhead(locations, 1, 2u << 20);
    // Files are taken in the order of the records given to StartReadAhead, each one sought before
    // its data is extracted into a fresh discarding stream.
    for (const auto& l : locations) {
      TDiscardStream d;
      x.SeekToFile(l);
      x.ExtractFileData(l, d, {}, true);
    }
    // The parent benchmark scans a number from the start of this output, so nothing else may be
    // printed to stdout before it.
    std::printf("%.3f\n", SecondsSince(t0));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "extraction failed: %s\n", e.what());
    return 1;
  }
}

int DecodeOnly(const std::string& work) {
  try {
    const auto t0 = std::chrono::steady_clock::now();
    auto in = OpenFileStream((fs::path(work) / "same.lzma").string(), FileOpenMode::Read);
    // The .lzma container: 5 property bytes, the 64-bit uncompressed size, the data.
    uint8_t header[13];
    in->ReadExact(header, sizeof header);
    uint64_t left = 0;
    for (int i = 0; i < 8; ++i) left |= uint64_t(header[5 + i]) << (8 * i);
    uint32_t propsLeft = 5;
    // Splices two sources into one stream: first the 5 property bytes from header, then the file
    // from byte 13 on, so the size field never reaches the decompressor. A small request is
    // handled too: with count 2, the first call copies header[0] and header[1], propsLeft drops to
    // 3, and the next call resumes at header[2].
    TLZMADecompressor d([&](void* buffer, uint32_t count) -> uint32_t {
      if (propsLeft) {  // the decompressor's stream starts with the property bytes
        const uint32_t n = std::min(propsLeft, count);
        std::memcpy(buffer, header + 5 - propsLeft, n);
        propsLeft -= n;
        return n;
      }
      return uint32_t(in->Read(buffer, count));
    });
    // Must come before the loop, while left still holds the full uncompressed size.
    d.LimitStreamSize(left);
    // The pieces the read-ahead worker decodes.
    constexpr uint32_t kPiece = 65536;
    std::unique_ptr<uint8_t[]> out(new uint8_t[kPiece]);
    while (left) {
      // The last piece is cut to what remains: 150000 bytes decode as 65536, 65536 and 18928.
      const uint32_t n = left < kPiece ? uint32_t(left) : kPiece;
      d.DecompressTo(out.get(), n);
      left -= n;
    }
    std::printf("%.3f\n", SecondsSince(t0));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "decoding failed: %s\n", e.what());
    return 1;
  }
}

}  // namespace orvo::bench
