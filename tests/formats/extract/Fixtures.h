// Slices and chunks built by hand from their byte layout, and small helpers
// shared by the extractor and writer tests.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "MemoryFiles.h"
#include "base/ArcFour.h"
#include "base/Md5.h"

namespace orvo::test {

inline constexpr char kCorrupted[] = "The source file is corrupted.";

inline void PutLe32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A slice file: "odska32" 0x1A, the 32-bit size of the whole file, then `body`.
inline Bytes HandSlice(const Bytes& body) {
  Bytes s = {'o', 'd', 's', 'k', 'a', '3', '2', 0x1A};
  PutLe32(s, uint32_t(12 + body.size()));
  Append(s, body);
  return s;
}

// An uncompressed chunk: "zlb" 0x1A and the data.
inline Bytes HandChunk(const Bytes& data) {
  Bytes c = {'z', 'l', 'b', 0x1A};
  Append(c, data);
  return c;
}

// An encrypted uncompressed chunk: signature, salt, then the data under ARC4
// keyed with MD5(salt + password), the first 1000 key stream bytes dropped.
inline Bytes HandEncryptedChunk(const Bytes& data, const uint8_t salt[8], const std::string& password) {
  Bytes c = {'z', 'l', 'b', 0x1A};
  c.insert(c.end(), salt, salt + 8);
  Bytes keyInput(salt, salt + 8);
  Append(keyInput, ToBytes(password));
  TMD5Digest key = MD5Buf(keyInput.data(), keyInput.size());
  TArcFourContext rc4;
  ArcFourInit(&rc4, key.Bytes, 16);
  Bytes skip(1000);
  ArcFourCrypt(&rc4, skip.data(), skip.data(), 1000);
  Bytes enc(data.size());
  ArcFourCrypt(&rc4, data.data(), enc.data(), uint32_t(data.size()));
  Append(c, enc);
  return c;
}

inline TFileDataLocation Loc(int32_t chunkStart, int64_t offset, const Bytes& data, int64_t chunkSize, uint8_t flags = 0) {
  TFileDataLocation l;
  l.ChunkStart = chunkStart;
  l.OffsetInChunk = offset;
  l.DataSize = int64_t(data.size());
  l.ChunkCompressedSize = chunkSize;
  l.MD5Digest = MD5Buf(data.data(), data.size());
  l.LocationFlags = flags;
  return l;
}

inline TFileExtractorSettings SliceSettings(int32_t perDisk = 1) {
  TFileExtractorSettings s;
  s.SetupFilename = "C:\\pkg\\setup.exe";
  s.SourceDir = "C:\\pkg";
  s.SliceCountPerDisk = perDisk;
  return s;
}

inline Bytes Extract(TFileExtractor& x, const TFileDataLocation& l, bool verify = true,
              std::vector<uint32_t>* progress = nullptr) {
  Bytes out;
  TRefStream dest(out);
  TExtractorProgress p;
  if (progress) p = [progress](uint32_t n) { progress->push_back(n); };
  x.SeekToFile(l, p);
  x.ExtractFileData(l, dest, p, verify);
  return out;
}

inline std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no error)";
}

inline Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 31 + seed + (i >> 8));
  return b;
}

// Data full of call and jump instructions, for the call transform.
inline Bytes CallHeavy(size_t n) {
  Bytes b = Pattern(n, 11);
  for (size_t i = 0; i + 5 < n; i += 23) {
    b[i] = (i & 1) ? 0xE8 : 0xE9;
    uint32_t target = uint32_t(i * 3 % 5000) - uint32_t(i);
    for (int k = 0; k < 4; ++k) b[i + 1 + k] = uint8_t(target >> (8 * k));
  }
  return b;
}

}  // namespace orvo::test
