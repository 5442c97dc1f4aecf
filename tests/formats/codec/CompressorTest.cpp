// The compressors: output independent of how the input is pushed, the LZMA
// dictionary limits, and a failing sink.
#include <gtest/gtest.h>

#include "CodecTestSupport.h"
#include "base/Exception.h"
#include "formats/LZMACompressor.h"
#include "formats/LZMADecompressor.h"
#include "formats/static_codecs/StaticCodecs.h"

namespace orvo::test {
namespace {

Bytes Push(uint8_t method, const Bytes& data, size_t piece) {
  Bytes out;
  auto c = CreateCompressor(method, 6, [&out](const void* p, size_t n) {
    out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  });
  for (size_t pos = 0; pos < data.size(); pos += piece) c->Compress(data.data() + pos, std::min(piece, data.size() - pos));
  c->Finish();
  return out;
}

TEST(Compressor, OutputDoesNotDependOnPieces) {
  // Larger than the LZMA encoder's input queue, so Compress has to wait for it.
  Bytes data = TextBytes(3 << 20, 1);
  for (uint8_t method = 0; method <= 3; ++method) {
    SCOPED_TRACE(int(method));
    Bytes whole = Push(method, data, data.size());
    EXPECT_EQ(Push(method, data, 4099), whole);
    auto d = DecompressorClassOf(method)(MemoryReader(whole));
    Bytes back(data.size());
    d->DecompressTo(back.data(), uint32_t(back.size()));
    EXPECT_TRUE(back == data);
  }
  EXPECT_EQ(CreateCompressor(4, 0, [](const void*, size_t) {}), nullptr);
}

uint32_t HeaderDictionary(const Bytes& s) { return s[1] | s[2] << 8 | s[3] << 16 | uint32_t(s[4]) << 24; }

TEST(LZMACompressor, DictionaryStaysWithinWhatReadersAccept) {
  Bytes out;
  auto sink = [&out](const void* p, size_t n) {
    out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  };
  TLZMACompressorOptions big;
  big.level = 9;  // the SDK's level 9 alone would ask for 64 MB
  TLZMACompressor c9(sink, big);
  EXPECT_EQ(c9.DictionarySize(), kLZMAMaxDictionarySize);
  c9.Finish();
  EXPECT_EQ(out.size(), 5u + 5u);  // header and an empty stream's flush
  EXPECT_EQ(HeaderDictionary(out), kLZMAMaxDictionarySize);
  TLZMACompressorOptions small;
  small.level = 9;
  small.expectedSize = 10000;
  EXPECT_EQ(TLZMACompressor(sink, small).DictionarySize(), 65536u);  // the encoder's smallest
}

TEST(LZMACompressor, FailingSinkRaisesAndStopsTheEncoder) {
  Bytes data = RandomBytes(4 << 20, 2);
  size_t calls = 0;
  TLZMACompressor c([&calls](const void*, size_t) {
    if (++calls == 3) throw Exception("disk full");
  });
  EXPECT_RAISES(
      {
        for (size_t pos = 0; pos < data.size(); pos += 65536) c.Compress(data.data() + pos, 65536);
        c.Finish();
      },
      Exception, "disk full");
  // Destruction must not hang on the encoder thread (the test would time out).
}

TEST(LZMACompressor, DestroyedUnfinished) {
  Bytes data = TextBytes(2 << 20, 3);
  TLZMACompressor c([](const void*, size_t) {});
  c.Compress(data.data(), data.size());
}

}  // namespace
}  // namespace orvo::test
