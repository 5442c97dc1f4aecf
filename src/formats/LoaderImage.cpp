/*
 * Joins the parts of a package into one output stream and later finds them again. Writing copies
 * the parts in a fixed order while a running offset records where each begins, then adds the
 * trailer. Reading starts from the last 40 bytes and gives a layout only if signature, checksum
 * and part ranges all hold. Both directions spell out the trailer's byte positions by hand, so a
 * change in one needs the same change in the other.
 */
#include "formats/LoaderImage.h"

#include <cstring>
#include <vector>

#include "base/Crc32.h"
#include "base/Exception.h"

namespace orvo {
namespace {

constexpr uint64_t kMaxFile = 0xFFFFFFFFu;

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t GetLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Copies `from` to its end; returns the bytes copied and their CRC.
uint64_t CopyAll(TByteStream& from, TByteStream& to, uint32_t* crc = nullptr) {
  std::vector<uint8_t> buf(65536);
  uint64_t total = 0;
  uint32_t reg = 0xFFFFFFFFu;
  for (;;) {
    uint32_t n = from.Read(buf.data(), uint32_t(buf.size()));
    if (n == 0) break;
    if (crc) reg = Crc32Update(reg, buf.data(), n);
    to.Write(buf.data(), n);
    total += n;
    // Tested per part, which keeps each size within 32 bits; the sum of the parts is tested by the
    // caller.
    if (total > kMaxFile) throw Exception("The loader executable would be larger than 4 GB");
  }
  if (crc) *crc = ~reg;
  return total;
}

}  // namespace

TLoaderLayout WriteLoaderExecutable(TByteStream& out, TByteStream& loaderStub, TByteStream& engineExe,
                                    TByteStream& setupData, TByteStream* fileData) {
  TLoaderLayout l;
  uint64_t at = CopyAll(loaderStub, out);
  l.EngineOffset = uint32_t(at);
  uint64_t n = CopyAll(engineExe, out, &l.EngineCRC);
  at += n;
  l.EngineSize = uint32_t(n);
  l.SetupDataOffset = uint32_t(at);
  n = CopyAll(setupData, out);
  at += n;
  l.SetupDataSize = uint32_t(n);
  if (fileData) {
    uint32_t offset = uint32_t(at);
    n = CopyAll(*fileData, out);
    at += n;
    // An empty stream leaves both fields at 0, just like a null pointer.
    if (n) {
      l.FileDataOffset = offset;
      l.FileDataSize = uint32_t(n);
    }
  }
  // Parts that fit alone may not fit together: an engine and setup data of 3 GB each pass CopyAll,
  // yet the later offsets have wrapped. This throws before such a layout is written or returned.
  if (at + kLoaderTrailerSize > kMaxFile) throw Exception("The loader executable would be larger than 4 GB");
  uint8_t t[kLoaderTrailerSize];
  PutLe32(t + 0, l.EngineOffset);
  PutLe32(t + 4, l.EngineSize);
  PutLe32(t + 8, l.EngineCRC);
  PutLe32(t + 12, l.SetupDataOffset);
  PutLe32(t + 16, l.SetupDataSize);
  PutLe32(t + 20, l.FileDataOffset);
  PutLe32(t + 24, l.FileDataSize);
  // Must follow the seven fields above, since it covers their bytes.
  PutLe32(t + 28, Crc32Of(t, 28));
  std::memcpy(t + 32, kLoaderTrailerSignature, 8);
  out.Write(t, sizeof t);
  return l;
}

std::optional<TLoaderLayout> FindLoaderData(TByteStream& file) {
  uint64_t size = file.Size();
  if (size < kLoaderTrailerSize || size > kMaxFile) return std::nullopt;
  uint8_t t[kLoaderTrailerSize];
  file.Seek(size - kLoaderTrailerSize);
  uint32_t got = 0;
  // A read may return fewer bytes than asked; only 0 means the end.
  while (got < sizeof t) {
    uint32_t n = file.Read(t + got, sizeof t - got);
    if (n == 0) return std::nullopt;
    got += n;
  }
  if (std::memcmp(t + 32, kLoaderTrailerSignature, 8) != 0 || GetLe32(t + 28) != Crc32Of(t, 28)) return std::nullopt;
  TLoaderLayout l;
  l.EngineOffset = GetLe32(t + 0);
  l.EngineSize = GetLe32(t + 4);
  l.EngineCRC = GetLe32(t + 8);
  l.SetupDataOffset = GetLe32(t + 12);
  l.SetupDataSize = GetLe32(t + 16);
  l.FileDataOffset = GetLe32(t + 20);
  l.FileDataSize = GetLe32(t + 24);
  // The parts follow each other in this order and end before the trailer.
  uint64_t end = size - kLoaderTrailerSize;
  // Added in 64 bits so that a sum cannot wrap: 0xFFFFFFF0 + 0x20 stays above any valid end
  // instead of becoming 0x10.
  uint64_t engineEnd = uint64_t(l.EngineOffset) + l.EngineSize;
  uint64_t setupEnd = uint64_t(l.SetupDataOffset) + l.SetupDataSize;
  if (engineEnd > l.SetupDataOffset || setupEnd > end) return std::nullopt;
  // Offset 0 stands for no file data and so demands size 0. Any other offset must lie at or after
  // the setup data's end.
  if (l.FileDataOffset == 0 ? l.FileDataSize != 0
                            : l.FileDataOffset < setupEnd || uint64_t(l.FileDataOffset) + l.FileDataSize > end)
    return std::nullopt;
  return l;
}

}  // namespace orvo
