// The compressed block: hand-built layouts the reader accepts and the writer
// reproduces, round trips for every method, and each damage with its message.
#include <gtest/gtest.h>

#include "CodecTestSupport.h"
#include "base/ByteStream.h"
#include "base/Exception.h"
#include "formats/BZDecompressor.h"
#include "formats/CompressedBlockReader.h"
#include "formats/CompressedBlockWriter.h"
#include "formats/LZMADecompressor.h"
#include "formats/StoredDecompressor.h"
#include "formats/ZDecompressor.h"
#include "formats/static_codecs/StaticCodecs.h"

namespace orvo::test {
namespace {

// The message for faults in the block layer itself. The decompressors use other texts, so a test
// can tell which layer noticed the damage.
constexpr const char* kCorrupted = "Compressed block is corrupted";

// Reads one block from the file's current position in pieces of at most the given size; a null
// class is for uncompressed blocks. With size 0 the reader is constructed but Read is never
// called.
Bytes ReadAll(TByteStream& file, TDecompressorClass cls, size_t size, uint32_t piece) {
  TCompressedBlockReader reader(file, cls);
  Bytes out(size);
  for (size_t pos = 0; pos < size;) {
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(piece, size - pos));
    reader.Read(out.data() + pos, n);
    pos += n;
  }
  return out;
}

Bytes WriteBlock(const Bytes& data, const TCompressorFactory& factory, uint32_t piece = 1000) {
  TMemoryStream file;
  TCompressedBlockWriter writer(file, factory);
  for (size_t pos = 0; pos < data.size(); pos += piece)
    writer.Write(data.data() + pos, static_cast<uint32_t>(std::min<size_t>(piece, data.size() - pos)));
  writer.Finish();
  // The header comes before the chunks yet depends on their total size, so this makes sure that
  // Finish leaves the stream at its end and not just behind the header.
  EXPECT_EQ(file.Position(), file.Size());
  return file.Data();
}

// The expected bytes are written out in full, 9 of header and 7 of chunk, so reader, writer and
// HandBuiltBlock are each checked against a fixed layout and not just against each other.
TEST(CompressedBlock, LiteralBlockOfThreeBytes) {
  // "abc" uncompressed: HeaderCRC, StoredSize 7, Compressed 0, chunk CRC 0x352441C2, "abc".
  const Bytes block = {0x0D, 0x2B, 0x02, 0x74, 0x07, 0x00, 0x00, 0x00, 0x00,
                       0xC2, 0x41, 0x24, 0x35, 0x61, 0x62, 0x63};
  TMemoryStream file(block);
  EXPECT_EQ(ReadAll(file, nullptr, 3, 2), (Bytes{'a', 'b', 'c'}));
  EXPECT_EQ(WriteBlock({'a', 'b', 'c'}, {}), block);
  EXPECT_EQ(HandBuiltBlock({'a', 'b', 'c'}, false), block);  // the helper the other fixtures use
}

TEST(CompressedBlock, HandBuiltUncompressedBlockReadsAndIsReproduced) {
  // 5000 bytes: one full chunk and one of 904; StoredSize = 4+4096+4+904.
  Bytes data = TextBytes(5000, 1);
  Bytes block = HandBuiltBlock(data, false);
  ASSERT_EQ(block.size(), 9u + 5008u);
  // Puts the low two bytes of StoredSize together: 0x90 and 0x13 give 0x1390, which is 5008.
  EXPECT_EQ(block[4] | block[5] << 8, 5008);
  EXPECT_EQ(block[8], 0);

  TMemoryStream file(block);
  // 777 doesn't divide 4096, so the sixth read, bytes 3885 to 4661, takes data from both chunks.
  EXPECT_EQ(ReadAll(file, nullptr, data.size(), 777), data);
  EXPECT_EQ(file.Position(), block.size());
  EXPECT_EQ(WriteBlock(data, {}), block);
}

// WriteBlock passes the data on in pieces of 1000 while CompressStream passes it whole, so equal
// blocks also show that the cuts don't affect the compressed bytes. Both must use the same level,
// 9, or the streams could differ.
TEST(CompressedBlock, HandBuiltCompressedBlocksReadAndAreReproduced) {
  Bytes data = TextBytes(30000, 2);
  struct Case {
    uint8_t method;
    TDecompressorClass cls;
  } cases[] = {{kCompressionZlib, &NewDecompressor<TZDecompressor>},
               {kCompressionBzip2, &NewDecompressor<TBZDecompressor>},
               {kCompressionLZMA, &NewDecompressor<TLZMADecompressor>},
               {kCompressionStored, &NewDecompressor<TStoredDecompressor>}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.method));
    Bytes stream = CompressStream(c.method, data, 9);
    Bytes block = HandBuiltBlock(stream, true);
    EXPECT_EQ(block[8], 1);
    TMemoryStream file(block);
    EXPECT_EQ(ReadAll(file, c.cls, data.size(), 4096), data);
    EXPECT_EQ(WriteBlock(data, CompressorFactory(c.method, 9)), block);
  }
}

TEST(CompressedBlock, EmptyBlocks) {
  // Uncompressed, StoredSize 0: reading 0 bytes works, reading 1 does not.
  Bytes empty = HandBuiltBlock({}, false);
  ASSERT_EQ(empty.size(), 9u);
  EXPECT_EQ(WriteBlock({}, {}), empty);
  {
    TMemoryStream file(empty);
    TCompressedBlockReader reader(file, nullptr);
    uint8_t b;
    reader.Read(&b, 0);
    EXPECT_RAISES(reader.Read(&b, 1), ECompressDataError, kCorrupted);
  }
  // Compressed with LZMA and no data: even the first read of 0 bytes needs
  // the properties header.
  Bytes lzmaEmpty = HandBuiltBlock({}, true);
  TMemoryStream file(lzmaEmpty);
  TCompressedBlockReader reader(file, &NewDecompressor<TLZMADecompressor>);
  uint8_t b;
  EXPECT_RAISES(reader.Read(&b, 0), ECompressDataError, "lzma: Compressed data is corrupted (1)");
}

TEST(CompressedBlock, RoundTripsEveryMethodAndSize) {
  // 4095, 4096 and 4097 lie around the chunk size, where an off-by-one would add or lose a chunk.
  // Note that these are sizes before compression, so they meet the chunk edge exactly just when
  // the stream is as long as the data.
  const size_t sizes[] = {0, 1, 4095, 4096, 4097, 65537, 300000};
  for (uint8_t method = 0; method <= 3; ++method) {
    for (size_t size : sizes) {
      for (bool random : {false, true}) {
        SCOPED_TRACE(testing::Message() << "method " << int(method) << " size " << size << " random " << random);
        Bytes data = random ? RandomBytes(size, uint32_t(size)) : TextBytes(size, uint32_t(size));
        Bytes block = WriteBlock(data, CompressorFactory(method, -1), 3001);
        // The block is followed by another one; each is read in turn.
        Bytes tail = WriteBlock(TextBytes(100, 9), {});
        block.insert(block.end(), tail.begin(), tail.end());
        TMemoryStream file(block);
        // Must leave the file at the start of the tail block. With size 0 nothing is read, so the
        // reader has to get past the block without any Read call.
        EXPECT_EQ(ReadAll(file, DecompressorClassOf(method), size, 5000), data);
        EXPECT_EQ(ReadAll(file, nullptr, 100, 100), TextBytes(100, 9));
        EXPECT_EQ(file.Position(), file.Size());
      }
    }
  }
}

// Just 10 of 20000 bytes are taken, yet the file must end up behind the whole first block. Code
// that reads several blocks in a row can therefore stop early in one and still find the next.
TEST(CompressedBlock, PartialReadLeavesFileAtBlockEnd) {
  Bytes first = WriteBlock(TextBytes(20000, 3), CompressorFactory(kCompressionLZMA, 5));
  Bytes second = WriteBlock(TextBytes(50, 4), {});
  Bytes all = first;
  all.insert(all.end(), second.begin(), second.end());
  TMemoryStream file(all);
  {
    // The inner scope ends the reader's life before the position is checked and the file is handed
    // to another reader.
    TCompressedBlockReader reader(file, &NewDecompressor<TLZMADecompressor>);
    uint8_t buf[10];
    reader.Read(buf, sizeof buf);
  }
  EXPECT_EQ(file.Position(), first.size());
  EXPECT_EQ(ReadAll(file, nullptr, 50, 50), TextBytes(50, 4));
}

// Replaces StoredSize and recomputes the header CRC over the 5 bytes of size and flag. The header
// then passes its own check, and the wrong size is the one fault left to find. The block must hold
// at least the 9 header bytes.
Bytes WithStoredSize(Bytes block, uint32_t storedSize) {
  Bytes fields(block.begin() + 4, block.begin() + 9);
  for (int i = 0; i < 4; ++i) fields[i] = static_cast<uint8_t>(storedSize >> (8 * i));
  uint32_t crc = BitwiseCrc32(fields.data(), 5);
  for (int i = 0; i < 4; ++i) block[i] = static_cast<uint8_t>(crc >> (8 * i));
  std::copy(fields.begin(), fields.end(), block.begin() + 4);
  return block;
}

// Each row damages one thing in a valid block. Header faults, and a StoredSize that runs past the
// file, must be reported by the constructor; faults inside chunks appear when the data is read.
// All of them share one message.
TEST(CompressedBlock, DamageGivesTheBlockMessage) {
  Bytes data = TextBytes(9000, 5);  // chunks of 4096, 4096, 808
  Bytes good = HandBuiltBlock(data, false);
  struct Case {
    const char* name;
    Bytes block;
    bool atConstruction;
    // Needed for the stray bytes: the 9000 data bytes are intact, so the reader has to be asked
    // for one more before it meets the 3 extra bytes, too few for a chunk CRC.
    size_t extraRead = 0;  // bytes asked for beyond the data
  };
  Bytes headerCrc = good;
  headerCrc[0] ^= 1;
  Bytes compressedFlag = good;
  compressedFlag[8] = 1;  // the flag is covered by the header CRC
  Bytes chunkCrc = good;
  // 9 header bytes, 4 of CRC and 4096 of data put the second chunk's CRC at offset 4109.
  chunkCrc[9 + 4 + 4096] ^= 0x80;  // second chunk's CRC
  Bytes payload = good;
  payload[9 + 4 + 100] ^= 1;
  Bytes strayBytes = good;  // 3 bytes after the last chunk, inside StoredSize
  for (int i = 0; i < 3; ++i) strayBytes.push_back(0);
  // The size has to include the added bytes, or they would simply lie after the block and be
  // ignored.
  strayBytes = WithStoredSize(strayBytes, static_cast<uint32_t>(strayBytes.size() - 9));
  Case cases[] = {
      {"short header", Bytes(good.begin(), good.begin() + 8), true},
      {"no header", {}, true},
      {"header CRC", headerCrc, true},
      {"Compressed flag changed", compressedFlag, true},
      {"StoredSize beyond the file", WithStoredSize(good, uint32_t(good.size() - 9 + 1)), true},
      {"StoredSize 4 GB", WithStoredSize(good, 0xFFFFFFFF), true},
      {"truncated file", Bytes(good.begin(), good.end() - 1), true},
      {"chunk CRC", chunkCrc, false},
      {"payload byte", payload, false},
      {"stray bytes after last chunk", strayBytes, false, 1},
      {"StoredSize short of the data", WithStoredSize(good, uint32_t(good.size() - 9 - 10)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream file(c.block);
    if (c.atConstruction) {
      EXPECT_RAISES(TCompressedBlockReader(file, nullptr), ECompressDataError, kCorrupted);
      // Construction was the whole test here; there is no reader left to read from.
      continue;
    }
    TCompressedBlockReader reader(file, nullptr);
    Bytes out(data.size() + c.extraRead);
    EXPECT_RAISES(reader.Read(out.data(), uint32_t(out.size())), ECompressDataError, kCorrupted);
  }
}

TEST(CompressedBlock, DamagedCompressedBlockGivesTheBlockMessage) {
  // A chunk CRC fault inside a compressed block surfaces through the decompressor.
  Bytes data = TextBytes(100000, 6);
  for (uint8_t method = 1; method <= 3; ++method) {
    SCOPED_TRACE(int(method));
    Bytes block = WriteBlock(data, CompressorFactory(method, -1));
    // The second-last byte belongs to the last chunk, so the decompressor has to work through the
    // earlier ones first. The block's message must come through unchanged instead of being
    // replaced by the decompressor's own.
    block[block.size() - 2] ^= 0x10;
    TMemoryStream file(block);
    TCompressedBlockReader reader(file, DecompressorClassOf(method));
    Bytes out(data.size());
    EXPECT_RAISES(reader.Read(out.data(), uint32_t(out.size())), ECompressDataError, kCorrupted);
  }
}

// The block is intact here and one byte too many is requested, so the error comes from the
// decompressor and its text depends on the method.
TEST(CompressedBlock, ReadingPastTheDataGivesTheDecompressorMessage) {
  Bytes data = TextBytes(5000, 7);
  struct Case {
    uint8_t method;
    const char* text;
  } cases[] = {{kCompressionStored, "Unexpected end of stream"},
               {kCompressionZlib, "zlib: Compressed data is corrupted"},
               {kCompressionBzip2, "bzlib: Compressed data is corrupted"},
               {kCompressionLZMA, "lzma: Compressed data is corrupted (6)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.method));
    Bytes block = WriteBlock(data, CompressorFactory(c.method, -1));
    TMemoryStream file(block);
    TCompressedBlockReader reader(file, DecompressorClassOf(c.method));
    // One byte more than the 5000 that the block holds.
    Bytes out(data.size() + 1);
    EXPECT_RAISES(reader.Read(out.data(), uint32_t(out.size())), ECompressDataError, c.text);
  }
}

}  // namespace
}  // namespace orvo::test
