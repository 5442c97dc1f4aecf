// The decompressors on their own: the result-code rules (with stand-in library
// tables where a real library cannot be made to answer), the LZMA data errors
// and the reset of each stream.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "CodecTestSupport.h"
#include "base/Exception.h"
#include "formats/BZDecompressor.h"
#include "formats/DecompressFunctions.h"
#include "formats/LZMACompressor.h"
#include "formats/LZMADecompressor.h"
#include "formats/StoredDecompressor.h"
#include "formats/ZDecompressor.h"

namespace orvo::test {
namespace {

// Each factory gets a reader over no data, so building a decompressor must not need input; LZMA,
// for one, has to put off its header until the first DecompressTo. The dynamic_cast gives null for
// a wrong class, which turns a mixed-up table row into a failure.
TEST(Decompressor, MethodTable) {
  Bytes none;
  EXPECT_NE(dynamic_cast<TStoredDecompressor*>(DecompressorClassOf(0)(MemoryReader(none)).get()), nullptr);
  EXPECT_NE(dynamic_cast<TZDecompressor*>(DecompressorClassOf(1)(MemoryReader(none)).get()), nullptr);
  EXPECT_NE(dynamic_cast<TBZDecompressor*>(DecompressorClassOf(2)(MemoryReader(none)).get()), nullptr);
  EXPECT_NE(dynamic_cast<TLZMADecompressor*>(DecompressorClassOf(3)(MemoryReader(none)).get()), nullptr);
  // A method past 3 yields a null factory, so a caller has to test the result before calling it.
  EXPECT_EQ(DecompressorClassOf(4), nullptr);
}

// Two streams back to back in one input, with a reset between them; the input
// arrives in small pieces.
TEST(Decompressor, ResetStreamStartsTheNextStream) {
  Bytes a = TextBytes(70000, 1), b = RandomBytes(5000, 2);
  for (uint8_t method = 0; method <= 3; ++method) {
    SCOPED_TRACE(int(method));
    Bytes sa = CompressStream(method, a), sb = CompressStream(method, b);
    // The decoders read ahead, so each stream comes from its own reader call
    // sequence: the second reader takes over after the reset.
    Bytes input = sa;
    // pos and second are captured by reference, so the assignments after the reset redirect the
    // reader that the decompressor already holds.
    size_t pos = 0;
    bool second = false;
    auto d = DecompressorClassOf(method)([&](void* buf, uint32_t count) -> uint32_t {
      const Bytes& src = second ? sb : sa;
      // At most 777 bytes are served per call, so a larger request comes back short and the
      // decoder has to ask again. Once pos reaches the end, n is 0 and the reader reports that by
      // returning 0.
      size_t n = std::min<size_t>({count, 777, src.size() - pos});
      std::copy(src.begin() + pos, src.begin() + pos + n, static_cast<uint8_t*>(buf));
      pos += n;
      return uint32_t(n);
    });
    Bytes out(a.size());
    // Taking one byte and then the other 69999 shows that the decoder keeps its state between
    // calls.
    d->DecompressTo(out.data(), 1);
    d->DecompressTo(out.data() + 1, uint32_t(a.size() - 1));
    EXPECT_EQ(out, a);
    // The source changes only after ResetStream has returned, so a reset that itself asked for
    // input would still be served from sa.
    d->ResetStream();
    second = true;
    // This has to go with the switch: a pos left over from sa could exceed sb.size(), and the
    // unsigned subtraction in the reader would wrap around.
    pos = 0;
    out.assign(b.size(), 0);
    d->DecompressTo(out.data(), uint32_t(b.size()));
    EXPECT_EQ(out, b);
  }
}

TEST(Decompressor, GarbageIsCorruptedData) {
  Bytes garbage = RandomBytes(1000, 3);
  struct Case {
    uint8_t method;
    const char* text;
  } cases[] = {{kCompressionZlib, "zlib: Compressed data is corrupted"},
               {kCompressionBzip2, "bzlib: Compressed data is corrupted"}};
  for (const Case& c : cases) {
    auto d = DecompressorClassOf(c.method)(MemoryReader(garbage));
    uint8_t out[100];
    EXPECT_RAISES(d->DecompressTo(out, sizeof out), ECompressDataError, c.text);
  }
  // An empty input: zlib sees no progress, bzip2 an ended input.
  Bytes none;
  auto z = DecompressorClassOf(kCompressionZlib)(MemoryReader(none));
  auto bz = DecompressorClassOf(kCompressionBzip2)(MemoryReader(none));
  uint8_t out[1];
  EXPECT_RAISES(z->DecompressTo(out, 1), ECompressDataError, "zlib: Compressed data is corrupted");
  EXPECT_RAISES(bz->DecompressTo(out, 1), ECompressDataError, "bzlib: Compressed data is corrupted");
}

// Builds the five bytes in front of an LZMA stream: the properties byte, then the dictionary size
// with its low byte first. LZMAHeader(0x5D, 65536) gives 5D 00 00 01 00.
Bytes LZMAHeader(uint8_t props, uint32_t dictSize) {
  Bytes h{props};
  PutLE32(h, dictSize);
  return h;
}

// The number in the message tells the causes apart: 1 and 2 are a header that ends early, 3 a
// properties byte above 224, 7 a dictionary size out of range, 5 data that does not decode and 6
// input that ends too soon. Rows with a count of 0 show that the header is checked even when no
// output is wanted.
TEST(LZMADecompressor, DataErrorNumbers) {
  Bytes good = CompressStream(kCompressionLZMA, TextBytes(50000, 4));
  Bytes damaged = good;
  // The damage starts at byte 20, well behind the five header bytes, so the header still passes
  // and the failure comes from decoding (5) and not from the header checks (1, 2, 3 or 7).
  for (size_t i = 20; i < damaged.size(); i += 7) damaged[i] ^= 0x5A;
  struct Case {
    const char* name;
    Bytes input;
    uint32_t count;
    int error;
  } cases[] = {
      {"no properties byte", {}, 0, 1},
      {"dictionary size missing", {0x5D}, 0, 2},
      {"dictionary size short", {0x5D, 0, 0, 1}, 0, 2},
      {"properties byte 225", LZMAHeader(225, 65536), 0, 3},
      {"properties byte 255", LZMAHeader(255, 65536), 0, 3},
      {"dictionary negative", LZMAHeader(0x5D, 0x80000000u), 0, 7},
      {"dictionary 32 MB + 1", LZMAHeader(0x5D, 33554433), 0, 7},
      {"both bad: dictionary first", LZMAHeader(230, 0xFFFFFFFFu), 0, 7},
      {"damaged data", damaged, 50000, 5},
      {"more than the stream holds", good, 50001, 6},
      {"header only", LZMAHeader(0x5D, 65536), 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLZMADecompressor d(MemoryReader(c.input));
    Bytes out(c.count);
    EXPECT_RAISES(d.DecompressTo(out.data(), c.count), ECompressDataError,
                  "lzma: Compressed data is corrupted (" + std::to_string(c.error) + ")");
  }
}

// The properties byte packs (pb * 5 + lp) * 9 + lc, so the largest valid value is (4 * 5 + 4) * 9
// + 8 = 224; 225 is refused in the test above. The last header shows that a dictionary size of 0
// is accepted as well.
TEST(LZMADecompressor, LimitsThatAreAccepted) {
  // Properties byte 224 (lc 8, lp 4, pb 4) and a dictionary of exactly 32 MB.
  for (const Bytes& h : {LZMAHeader(224, 4096), LZMAHeader(0x5D, 33554432), LZMAHeader(0, 0)}) {
    TLZMADecompressor d(MemoryReader(h));
    uint8_t b;
    // A count of 0 parses the header and stops there; asking for one byte would fail with error 6,
    // since nothing follows the header.
    EXPECT_NO_THROW(d.DecompressTo(&b, 0));
  }
}

TEST(LZMADecompressor, ResetReadsAFreshPropertiesHeader) {
  Bytes a = TextBytes(3000, 5);
  Bytes s = CompressStream(kCompressionLZMA, a);
  Bytes twice = s;
  twice.insert(twice.end(), s.begin(), s.end());
  // A reader that serves each copy separately, ending the input after the first.
  size_t pos = 0, end = s.size();
  // The reader stops at end, not at the end of the vector, so moving end later releases the second
  // copy.
  TLZMADecompressor d([&](void* buf, uint32_t count) -> uint32_t {
    size_t n = std::min<size_t>(count, end - pos);
    std::copy(twice.begin() + pos, twice.begin() + pos + n, static_cast<uint8_t*>(buf));
    pos += n;
    return uint32_t(n);
  });
  Bytes out(a.size());
  d.DecompressTo(out.data(), uint32_t(out.size()));
  EXPECT_EQ(out, a);
  uint8_t b;
  // The extra byte makes the decoder run into the end of the first copy. That leaves it in a
  // failed state, which the following reset has to clear.
  EXPECT_RAISES(d.DecompressTo(&b, 1), ECompressDataError, "lzma: Compressed data is corrupted (6)");
  d.ResetStream();
  // Raised only now, because the second copy must not be visible while the first is decoded. pos
  // has to stand at s.size() here, or leftover bytes would be taken for the new header.
  end = twice.size();
  out.assign(a.size(), 0);
  d.DecompressTo(out.data(), uint32_t(out.size()));
  EXPECT_EQ(out, a);
}

TEST(LZMADecompressor, AStreamLimitedToItsLengthDecodesWithLessHistory) {
  // A repeat 250000 bytes back needs the history; a stream of 450000 bytes
  // with a 1 MB dictionary decodes the same with only 450000 bytes of it kept.
  const Bytes a = TextBytes(200000, 9), b = TextBytes(50000, 4);
  Bytes data = a;
  data.insert(data.end(), b.begin(), b.end());
  data.insert(data.end(), a.begin(), a.end());
  Bytes s;
  TLZMACompressorOptions o;
  o.dictionarySize = 1 << 20;
  TLZMACompressor c([&s](const void* p, size_t n) { s.insert(s.end(), (const uint8_t*)p, (const uint8_t*)p + n); }, o);
  c.Compress(data.data(), data.size());
  c.Finish();
  // The limit of 450000 can only shorten the history if the encoder really kept the 1048576 byte
  // dictionary, so a smaller one would make the test pointless.
  ASSERT_EQ(c.DictionarySize(), 1u << 20);
  // The three limits are the exact length, 0, which must not cut the history down to nothing, and
  // 1 GB, which is larger than the dictionary.
  for (uint64_t limit : {uint64_t(data.size()), uint64_t(0), uint64_t(1) << 30}) {
    Bytes twice = s;
    twice.insert(twice.end(), s.begin(), s.end());
    size_t pos = 0, end = s.size();
    TLZMADecompressor d([&](void* buf, uint32_t count) -> uint32_t {
      size_t n = std::min<size_t>(count, end - pos);
      std::copy(twice.begin() + pos, twice.begin() + pos + n, static_cast<uint8_t*>(buf));
      pos += n;
      return uint32_t(n);
    });
    d.LimitStreamSize(limit);
    for (int stream = 0; stream < 2; ++stream) {  // the promise holds for the next stream too
      Bytes out(data.size());
      // Pieces of 65536 bytes split the output into seven calls, the last for 56784 bytes, so
      // repeats reach back over data delivered by earlier calls.
      for (size_t at = 0; at < out.size(); at += 65536)
        d.DecompressTo(out.data() + at, uint32_t(std::min<size_t>(65536, out.size() - at)));
      EXPECT_EQ(out, data) << limit << " " << stream;
      d.ResetStream();
      end = twice.size();
    }
  }
}

// Stand-in library tables: swapped in for one test, the real ones put back.
template <class Table>
class TableSwap {
public:
  // The live table is copied into saved_ before the fake overwrites it. A swap must be declared
  // before the decompressors that use it: they are then destroyed first, while the fake end
  // function is still in place.
  TableSwap(Table& live, const Table& fake) : live_(live), saved_(live) { live_ = fake; }
  ~TableSwap() { live_ = saved_; }

private:
  Table& live_;
  Table saved_;
};

// The result FakeInflate and FakeInflateReset hand back. FakeInflateInit ignores it, so a
// decompressor can be built whatever code is set.
int gZResult;
int ORVO_STDCALL FakeInflateInit(TZStreamRec*, const char*, int) { return 0; }
int ORVO_STDCALL FakeInflate(TZStreamRec*, int) { return gZResult; }
int ORVO_STDCALL FakeInflateEnd(TZStreamRec*) { return 0; }
int ORVO_STDCALL FakeInflateReset(TZStreamRec*) { return gZResult; }

TEST(ZDecompressor, ResultCodes) {
  TZlibDecompressFunctions fake;
  fake.InflateInit = FakeInflateInit;
  fake.Inflate = FakeInflate;
  fake.InflateEnd = FakeInflateEnd;
  fake.InflateReset = FakeInflateReset;
  TableSwap<TZlibDecompressFunctions> swap(ZlibDecompressFunctions(), fake);
  Bytes input(10, 0);
  uint8_t out[4];
  // Codes without a meaning of their own here end up as internal errors that carry the number,
  // from ResetStream as well as from DecompressTo.
  for (int code : {2, -1, -2, -6}) {
    gZResult = code;
    TZDecompressor d(MemoryReader(input));
    EXPECT_RAISES(d.DecompressTo(out, 4), ECompressInternalError, "zlib: Internal error. Code " + std::to_string(code));
    EXPECT_RAISES(d.ResetStream(), ECompressInternalError, "zlib: Internal error. Code " + std::to_string(code));
  }
  // The two remaining codes have their own exceptions: -4 is zlib's out of memory and -3 its data
  // error. Both are raised from the same object, so the first failure must not block the next
  // call.
  gZResult = -4;
  TZDecompressor d(MemoryReader(input));
  EXPECT_THROW(d.DecompressTo(out, 4), std::bad_alloc);
  gZResult = -3;
  EXPECT_RAISES(d.DecompressTo(out, 4), ECompressDataError, "zlib: Compressed data is corrupted");
}

int gBZResult;
// Bytes to request from the allocator per FakeBZDecompress call; 0 turns the requests off and
// makes the fake return gBZResult.
size_t gBZAsk;
int ORVO_STDCALL FakeBZInit(TBZStreamRec*, int, int) { return 0; }
int ORVO_STDCALL FakeBZDecompress(TBZStreamRec* s) {
  if (gBZAsk) {
    // Asks the decompressor's allocator as the library would, in 1 MB steps,
    // and uses what it gets; then claims to have filled the output.
    for (size_t asked = 0; asked < gBZAsk; asked += 1 << 20) {
      void* p = s->bzalloc(s->opaque, 1 << 20, 1);
      // The same -3 stands for a plain out of memory in the test below and becomes std::bad_alloc
      // there. After a refused request the decompressor has to report its own limit instead.
      if (!p) return -3;
      // Writing to the whole block proves that the memory is usable and not just reserved.
      std::memset(p, 0xA5, 1 << 20);
    }
    // With no output space left the decompressor takes the request as done, so one DecompressTo
    // makes one round of requests.
    s->avail_out = 0;
    return 0;
  }
  return gBZResult;
}
// Gives nothing back through bzfree, so the second 6 MB in the test below fit only if the reset
// itself recycles the range.
int ORVO_STDCALL FakeBZEnd(TBZStreamRec*) { return 0; }

TEST(BZDecompressor, ResultCodesAndMemoryLimit) {
  TBZDecompressFunctions fake;
  fake.DecompressInit = FakeBZInit;
  fake.Decompress = FakeBZDecompress;
  fake.DecompressEnd = FakeBZEnd;
  TableSwap<TBZDecompressFunctions> swap(BZDecompressFunctions(), fake);
  Bytes input(10, 0);
  uint8_t out[4];
  gBZAsk = 0;
  // 1, 2 and 3 are bzip2's success codes for compressing, so while decompressing they count as
  // internal errors just like -1 and -2.
  for (int code : {-1, -2, 1, 2, 3}) {
    gBZResult = code;
    TBZDecompressor d(MemoryReader(input));
    EXPECT_RAISES(d.DecompressTo(out, 4), ECompressInternalError, "bzlib: Internal error. Code " + std::to_string(code));
  }
  gBZResult = -3;
  {
    TBZDecompressor d(MemoryReader(input));
    EXPECT_THROW(d.DecompressTo(out, 4), std::bad_alloc);
  }
  // 6 MB can be taken, and again after a reset (the range is recycled); 7 MB cannot.
  TBZDecompressor d([](void* buf, uint32_t count) {
    std::memset(buf, 0, count);
    return count;
  });
  gBZAsk = 6 << 20;
  gBZResult = 0;
  ASSERT_NO_THROW(d.DecompressTo(out, 4));
  d.ResetStream();
  ASSERT_NO_THROW(d.DecompressTo(out, 4));
  d.ResetStream();
  gBZAsk = 7 << 20;
  EXPECT_RAISES(d.DecompressTo(out, 4), ECompressInternalError, "bzlib: Too much memory requested");
  // The globals outlive the test, so the requests are switched off again.
  gBZAsk = 0;
}

// Stored data has no end mark of its own, so a read past the tenth byte shows up as the reader
// running dry. It raises a data error and does not return a short count.
TEST(StoredDecompressor, EndOfInput) {
  Bytes input = TextBytes(10, 6);
  TStoredDecompressor d(MemoryReader(input, 3));
  Bytes out(10);
  d.DecompressTo(out.data(), 10);
  EXPECT_EQ(out, input);
  EXPECT_RAISES(d.DecompressTo(out.data(), 1), ECompressDataError, "Unexpected end of stream");
}

}  // namespace
}  // namespace orvo::test
