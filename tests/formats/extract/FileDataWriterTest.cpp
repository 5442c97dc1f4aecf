// The writer reproduces the hand-built layouts, and everything it writes comes
// back through the extractor: solid and per-file chunks, encryption, chunks
// spanning slices, both slice namings, data appended to a setup file.
#include "formats/FileDataWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Fixtures.h"
#include "formats/Decompressor.h"
#include "formats/FileExtractor.h"
#include "formats/SliceNames.h"
#include "formats/static_codecs/StaticCodecs.h"

namespace orvo::test {
namespace {

// Runs small sets of files through the writer into memory, checks the resulting bytes and location
// records, then reads the same bytes back through the extractor. AddBytes feeds one file at a
// time, Finish completes the output, and only then do the tests look at Locations and the
// in-memory files. The location records link the two halves: the extractor finds each file only
// through them, so its settings must agree with the writer's on slices per disk, method and
// password. Where exact encrypted bytes matter, FixedSalt makes the salt predictable: an 8-byte
// request yields 1 to 8.
void FixedSalt(uint8_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i + 1);
}

// The stream lives only for this call, so AddFile has to take all it needs from it before
// returning.
size_t AddBytes(TFileDataWriter& w, const Bytes& data, TFileDataOptions o = {}) {
  TMemoryStream s(data);
  return w.AddFile(s, o);
}

TEST(FileDataWriter, ReproducesTheHandBuiltSliceAndEncryptedChunk) {
  Bytes data = ToBytes("hello, slices");
  {
    TMemoryFiles fs;
    TFileDataWriter w({}, fs, "setup");
    AddBytes(w, data);
    w.Finish();
    // The count is checked before the lookup, because indexing the map with a missing name would
    // itself add an entry.
    EXPECT_EQ(fs.Files.size(), 1u);
    EXPECT_EQ(fs.Files["C:\\pkg\\setup-1.bin"], HandSlice(HandChunk(data)));
    const auto& l = w.Locations().at(0);
    // The chunk starts right behind the slice header: 8 signature bytes plus the 4-byte size. The
    // compressed size below leaves out the chunk's own 4-byte signature, so it is just the 13 data
    // bytes.
    EXPECT_EQ(l.ChunkStart, 12);
    EXPECT_EQ(l.ChunkCompressedSize, int64_t(data.size()));
    EXPECT_EQ(l.DataSize, int64_t(data.size()));
    EXPECT_EQ(l.LocationFlags, 0);
    EXPECT_EQ(l.MD5Digest, MD5Buf(data.data(), data.size()));
  }
  TMemoryFiles fs;
  TFileDataWriterOptions o;
  o.Password = "pw";
  o.RandomBytes = FixedSalt;
  TFileDataWriter w(o, fs, "setup");
  AddBytes(w, data);
  w.Finish();
  // Must equal what FixedSalt produces for 8 bytes, since the salt is both stored in the chunk and
  // hashed into the key.
  const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(fs.Files["C:\\pkg\\setup-1.bin"], HandSlice(HandEncryptedChunk(data, salt, "pw")));
  EXPECT_EQ(w.Locations().at(0).LocationFlags, TFileDataLocation::kChunkEncrypted);
}

// One combination of writer settings. A sliceSize of 0 means no limit to check, and perDisk goes
// to writer and extractor alike because it decides the slice file names.
struct TRoundTrip {
  const char* name;
  bool solid;
  std::string password;
  uint32_t sliceSize;
  int32_t perDisk;
};

TEST(FileDataWriter, RoundTripsThroughTheExtractor) {
  // The sizes hit the extractor's edges: it works in pieces of at most 65536 bytes, so 200000
  // takes several, the last file is exactly one, and the empty file takes none.
  std::vector<Bytes> files = {Pattern(1000, 1), {}, Pattern(200000, 2), ToBytes("small"), Pattern(65536, 3)};
  TRoundTrip cases[] = {
      {"one chunk per file", false, "", 0, 1},
      {"solid", true, "", 0, 1},
      {"solid encrypted", true, "secret", 0, 1},
      {"per file, encrypted, small slices", false, "secret", 30000, 1},
      {"solid in slices of 3 per disk", true, "", 50000, 3},
  };
  for (const auto& c : cases) {
    TMemoryFiles fs;
    TFileDataWriterOptions o;
    o.SolidCompression = c.solid;
    o.Password = c.password;
    o.SliceSize = c.sliceSize;
    o.SliceCountPerDisk = c.perDisk;
    TFileDataWriter w(o, fs, "setup");
    for (const auto& f : files) AddBytes(w, f);
    w.Finish();
    EXPECT_EQ(int(fs.Files.size()), w.SliceCount()) << c.name;
    for (const auto& [path, bytes] : fs.Files) {
      if (c.sliceSize) EXPECT_LE(bytes.size(), c.sliceSize) << c.name << " " << path;
      // Bytes 8 to 11 hold the size of the whole slice file, header included, lowest byte first.
      // It must be right for the shorter last slice too.
      uint32_t header = uint32_t(bytes[8]) | uint32_t(bytes[9]) << 8 | uint32_t(bytes[10]) << 16 | uint32_t(bytes[11]) << 24;
      EXPECT_EQ(header, bytes.size()) << c.name << " " << path;
    }
    TFileExtractor x(SliceSettings(c.perDisk), fs);
    x.SetPassword(c.password);
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(Extract(x, w.Locations()[i]), files[i]) << c.name << " " << i;
    // Backwards as well: every file restarts its chunk.
    for (size_t i = files.size(); i-- > 0;) EXPECT_EQ(Extract(x, w.Locations()[i]), files[i]) << c.name << " " << i;
    // ChunkStart counts from the start of a slice, so it identifies a chunk by itself only when
    // everything lies in one slice.
    if (c.solid && c.sliceSize == 0) {
      EXPECT_TRUE(std::all_of(w.Locations().begin(), w.Locations().end(),
                              [&](const TFileDataLocation& l) { return l.ChunkStart == w.Locations()[0].ChunkStart; }));
    }
  }
}

TEST(FileDataWriter, SpansAChunkOverSlicesAndNamesThemPerDisk) {
  TMemoryFiles fs;
  TFileDataWriterOptions o;
  o.SliceSize = 4096;
  o.SliceCountPerDisk = 3;
  TFileDataWriter w(o, fs, "setup");
  // The chunk is 20004 bytes with its signature. Four slices take 4 * 4084 = 16336 and the fifth
  // the other 3668, hence slice indexes 0 to 4.
  Bytes big = Pattern(20000, 5);
  AddBytes(w, big);
  w.Finish();
  std::vector<std::string> names;
  for (const auto& [path, bytes] : fs.Files) names.push_back(path);
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\pkg\\setup-1a.bin", "C:\\pkg\\setup-1b.bin", "C:\\pkg\\setup-1c.bin",
                                             "C:\\pkg\\setup-2a.bin", "C:\\pkg\\setup-2b.bin"}));
  const auto& l = w.Locations()[0];
  EXPECT_EQ(l.FirstSliceIndex, 0);
  EXPECT_EQ(l.LastSliceIndex, 4);
  // Full slices: header + 4084 bytes of stream each, the chunk header in the first.
  EXPECT_EQ(fs.Files["C:\\pkg\\setup-1b.bin"].size(), 4096u);
  // Slice 0 spends 4 of its 4084 stream bytes on the chunk signature and holds data bytes 0 to
  // 4079, so slice 1 continues at 4080 right after its 12-byte header.
  EXPECT_EQ(Bytes(fs.Files["C:\\pkg\\setup-1b.bin"].begin() + 12, fs.Files["C:\\pkg\\setup-1b.bin"].begin() + 20),
            Bytes(big.begin() + 4080, big.begin() + 4088));
  // Disks on separate folders: disk 2's slices in ..\DISK2 are found there.
  for (const char* n : {"setup-2a.bin", "setup-2b.bin"}) {
    fs.Files[std::string("C:\\DISK2\\") + n] = fs.Files[std::string("C:\\pkg\\") + n];
    fs.Files.erase(std::string("C:\\pkg\\") + n);
  }
  TFileExtractor x(SliceSettings(3), fs);
  EXPECT_EQ(Extract(x, l), big);
  EXPECT_EQ(fs.Opened.back(), "C:\\DISK2\\setup-2b.bin");
}

TEST(FileDataWriter, MovesAChunkHeaderThatWouldNotFitToTheNextSlice) {
  TMemoryFiles fs;
  TFileDataWriterOptions o;
  o.SliceSize = 12 + 4 + 10 + 6;  // room for the first chunk and 6 more bytes
  o.Password = "x";
  o.RandomBytes = FixedSalt;
  TFileDataWriter w(o, fs, "setup");
  // The second chunk fills its slice exactly: 12 header bytes, 12 for signature and salt, and 8 of
  // data make 32.
  Bytes a = Pattern(8, 1);
  TFileDataOptions plain;
  // Without encryption the chunk has no salt, so its header stays at 4 bytes although a password
  // is set.
  plain.Encrypt = false;
  AddBytes(w, Pattern(10, 9), plain);  // 4 + 10 bytes
  AddBytes(w, a);                      // needs 12 header bytes contiguous: slice 1
  w.Finish();
  // Slice 0 ends after 12 + 14 bytes; it is not padded to the limit of 32.
  EXPECT_EQ(fs.Files["C:\\pkg\\setup-1.bin"].size(), 26u);
  EXPECT_EQ(w.Locations()[1].FirstSliceIndex, 1);
  EXPECT_EQ(w.Locations()[1].ChunkStart, 12);
  TFileExtractor x(SliceSettings(), fs);
  x.SetPassword("x");
  EXPECT_EQ(Extract(x, w.Locations()[1]), a);
  EXPECT_EQ(Extract(x, w.Locations()[0]), Pattern(10, 9));
}

TEST(FileDataWriter, AppendsToASetupFileAtItsOffset) {
  Bytes exe(3000, 'M');
  TMemoryStream out(exe);
  // The writer continues from the stream's position, here the end of the 3000 bytes already
  // present. ChunkStart counts from that point, which is why it is 0 below.
  out.Seek(exe.size());
  TFileDataWriterOptions o;
  o.SolidCompression = true;
  TFileDataWriter w(o, out);
  Bytes a = Pattern(70000, 1), b = ToBytes("b");
  AddBytes(w, a);
  AddBytes(w, b);
  w.Finish();
  EXPECT_EQ(w.SliceCount(), 0);
  EXPECT_EQ(w.Locations()[0].ChunkStart, 0);
  // No slice header is written here, and the solid chunk needs only one 4-byte signature for both
  // files.
  EXPECT_EQ(out.Size(), 3000u + 4 + a.size() + b.size());
  TMemoryFiles fs;
  fs.Files["C:\\pkg\\setup.exe"] = out.Data();
  TFileExtractorSettings s = SliceSettings();
  // Added to ChunkStart when reading, so that 0 leads to byte 3000 of the setup file.
  s.FileDataOffset = 3000;
  TFileExtractor x(s, fs);
  EXPECT_EQ(Extract(x, w.Locations()[1]), b);
  EXPECT_EQ(Extract(x, w.Locations()[0]), a);
}

TEST(FileDataWriter, RefusesSettingsItCannotHonour) {
  TMemoryFiles fs;
  TFileDataWriterOptions o;
  o.SliceSize = 20;
  EXPECT_THROW(TFileDataWriter(o, fs, "setup"), Exception);
  // Back to no slice limit, so that the second exception can come only from the count per disk.
  o.SliceSize = 0;
  o.SliceCountPerDisk = 0;
  EXPECT_THROW(TFileDataWriter(o, fs, "setup"), Exception);
}

// An x86-like file: near calls and jumps with relative targets among other bytes.
TEST(FileDataWriter, RoundTripsEveryCompressionMethod) {
  BindStaticDecompressFunctions();
  std::vector<Bytes> files = {Pattern(300000, 1), {}, ToBytes("small"), CallHeavy(90000), Bytes(200000, 'a')};
  for (uint8_t method = 0; method <= 3; ++method) {
    // Bit 0 of the variant selects solid and bit 1 encrypted, so 0 to 3 cover the four
    // combinations.
    for (int variant = 0; variant < 4; ++variant) {
      bool solid = variant & 1, encrypted = variant & 2;
      SCOPED_TRACE(testing::Message() << "method " << int(method) << (solid ? " solid" : "") << (encrypted ? " encrypted" : ""));
      TMemoryFiles fs;
      TFileDataWriterOptions o;
      o.CompressionMethod = method;
      o.Compressor = CompressorFactory(method, method == 3 ? 1 : -1);
      o.SolidCompression = solid;
      o.Password = encrypted ? "pw" : "";
      o.SliceSize = 100000;  // compressed or not, some chunk runs over a slice boundary
      TFileDataWriter w(o, fs, "setup");
      for (size_t i = 0; i < files.size(); ++i) {
        TFileDataOptions fo;
        fo.CallOptimize = i == 3;
        fo.Compress = i != 2;  // one file in an uncompressed chunk
        AddBytes(w, files[i], fo);
      }
      w.Finish();
      const auto& locs = w.Locations();
      // With method 0 the flag stays clear even for files that ask for compression.
      EXPECT_EQ(bool(locs[0].LocationFlags & TFileDataLocation::kChunkCompressed), method != 0);
      EXPECT_FALSE(locs[2].LocationFlags & TFileDataLocation::kChunkCompressed);
      EXPECT_TRUE(locs[3].CallOptimized());
      TFileExtractorSettings s = SliceSettings();
      s.CompressionMethod = method;
      TFileExtractor x(s, fs);
      x.SetPassword(o.Password);
      for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(Extract(x, locs[i]), files[i]) << i;
      for (size_t i = files.size(); i-- > 0;) EXPECT_EQ(Extract(x, locs[i]), files[i]) << i;
      // Through the setup data's own record type as well.
      TSetupFileLocationEntry e = ToSetupFileLocationEntry(locs[3]);
      Bytes out;
      TRefStream dest(out);
      // Positioning has to come first; the extractor refuses ExtractFileData without it.
      x.SeekToFile(e);
      x.ExtractFileData(e, dest, {}, true);
      EXPECT_EQ(out, files[3]);
      if (method != 0) {
        uint64_t total = 0;
        for (const auto& [path, bytes] : fs.Files) total += bytes.size();
        // The files add up to 590005 bytes, so stored data could not pass this limit.
        EXPECT_LT(total, 400000u) << "the data was compressed";
      }
    }
  }
}

// The transform really ran: the stored call-optimized stream differs from the
// file and is the encoded form.
TEST(FileDataWriter, StoresCallOptimizedFilesEncoded) {
  Bytes file = {0xE8, 0x05, 0x00, 0x00, 0x00, 0x90};
  TMemoryFiles fs;
  TFileDataWriter w({}, fs, "setup");
  TFileDataOptions fo;
  fo.CallOptimize = true;
  AddBytes(w, file, fo);
  w.Finish();
  // Encoding adds the position after the operand (5) to the target.
  EXPECT_EQ(fs.Files["C:\\pkg\\setup-1.bin"], HandSlice(HandChunk({0xE8, 0x0A, 0x00, 0x00, 0x00, 0x90})));
  TFileExtractor x(SliceSettings(), fs);
  EXPECT_EQ(Extract(x, w.Locations()[0]), file);
}


// Parallel solid compression: chunks end at the chunk size, stored and
// compressed chunks keep the files' order, and the bytes are the same for any
// thread count (salts included: they are drawn in writing order).
TEST(FileDataWriter, CompressesChunksInParallelWithTheSameBytesForAnyThreadCount) {
  BindStaticDecompressFunctions();
  std::vector<Bytes> files = {Pattern(150000, 1), Pattern(90000, 2), {}, ToBytes("stored"), Pattern(120000, 3),
                              CallHeavy(90000), Bytes(70000, 'a'), ToBytes("last, stored")};
  auto build = [&](unsigned threads, const std::string& password, TMemoryFiles& fs) {
    TFileDataWriterOptions o;
    o.CompressionMethod = 3;
    o.Compressor = CompressorFactory(3, 1);
    o.SizedCompressor = SizedCompressorFactory(3, 1);
    o.SolidCompression = true;
    o.ChunkSize = 200000;
    o.Threads = threads;
    o.Password = password;
    // The salt source keeps a reference to this local counter, so every salt must be drawn before
    // build returns; the Finish call below has to stay inside. Each salt continues the count, so
    // drawing them in another order would change the output.
    uint8_t next = 0;
    o.RandomBytes = [&next](uint8_t* b, size_t n) {
      for (size_t i = 0; i < n; ++i) b[i] = next++;
    };
    o.SliceSize = 150000;
    auto w = std::make_unique<TFileDataWriter>(o, fs, "setup");
    for (size_t i = 0; i < files.size(); ++i) {
      TFileDataOptions fo;
      fo.Compress = i != 3 && i != 7;
      fo.CallOptimize = i == 5;
      AddBytes(*w, files[i], fo);
    }
    w->Finish();
    return w;
  };
  for (const std::string password : {"", "pw"}) {
    SCOPED_TRACE(password.empty() ? "plain" : "encrypted");
    TMemoryFiles one, many;
    auto w1 = build(1, password, one);
    auto w4 = build(4, password, many);
    // Compares slice names as well as contents, so a different split into slices would fail too.
    EXPECT_EQ(one.Files, many.Files);
    const auto& locs = w4->Locations();
    // Files 0 and 1 fill the first chunk past 200000 bytes; 2 starts the next;
    // the stored file 3 has a chunk of its own between compressed ones.
    EXPECT_EQ(locs[0].ChunkStart, locs[1].ChunkStart);
    EXPECT_EQ(locs[1].OffsetInChunk, 150000);
    // Two chunks in different slices may have the same ChunkStart, so a change in either value
    // proves a new chunk.
    EXPECT_TRUE(locs[2].ChunkStart != locs[1].ChunkStart || locs[2].FirstSliceIndex != locs[1].FirstSliceIndex);
    EXPECT_EQ(locs[2].OffsetInChunk, 0);
    EXPECT_FALSE(locs[3].Compressed());
    EXPECT_TRUE(locs[4].Compressed());
    EXPECT_EQ(locs[4].OffsetInChunk, 0);
    // File 4 alone is 120000 bytes, under the chunk size of 200000, so file 5 joins its chunk
    // behind it.
    EXPECT_EQ(locs[5].OffsetInChunk, 120000);
    EXPECT_FALSE(locs[7].Compressed());
    for (size_t i = 1; i < locs.size(); ++i) {  // chunks lie in the order of their files
      // Equal pairs are allowed because files of one chunk share its position.
      EXPECT_GE(std::make_pair(locs[i].FirstSliceIndex, locs[i].ChunkStart),
                std::make_pair(locs[i - 1].FirstSliceIndex, locs[i - 1].ChunkStart)) << i;
    }
    TFileExtractorSettings s = SliceSettings();
    s.CompressionMethod = 3;
    TFileExtractor x(s, many);
    x.SetPassword(password);
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(Extract(x, locs[i]), files[i]) << i;
    for (size_t i = files.size(); i-- > 0;) EXPECT_EQ(Extract(x, locs[i]), files[i]) << i;
  }
}

TEST(FileDataWriter, ParallelCompressionFailurePassesOnFromFinish) {
  TMemoryFiles fs;
  TFileDataWriterOptions o;
  o.CompressionMethod = 3;
  o.SolidCompression = true;
  // Each 5000-byte file exceeds this by itself, so the two files make two chunks.
  o.ChunkSize = 1000;
  o.Threads = 3;
  o.SizedCompressor = [](TCompressorSink, uint64_t) -> std::unique_ptr<TCustomCompressor> {
    throw ECompressInternalError("lzma: LzmaEnc failed (2)");
  };
  TFileDataWriter w(o, fs, "setup");
  // The block covers the AddBytes calls as well, so the exception may surface there or in Finish,
  // but it must keep its type on the way to the caller. The writer is then destroyed without
  // having finished.
  EXPECT_THROW(
      {
        AddBytes(w, Pattern(5000, 1));
        AddBytes(w, Pattern(5000, 2));
        w.Finish();
      },
      ECompressInternalError);
}

}  // namespace
}  // namespace orvo::test
