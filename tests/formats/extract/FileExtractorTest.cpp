// The extractor against slices and chunks built by hand from their byte layout,
// and against the writer's output: positioning, slices, encryption, errors.
#include "formats/FileExtractor.h"

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "base/ArcFour.h"
#include "base/Md5.h"
#include "formats/PasswordHash.h"
#include "formats/SliceNames.h"

namespace orvo::test {
namespace {

TEST(FileExtractor, ReadsTwoFilesOfAHandBuiltChunkInOrderWithoutRestarting) {
  Bytes a = ToBytes("first file"), b = ToBytes("second");
  Bytes both = a;
  Append(both, b);
  TMemoryFiles fs;
  fs.Files["C:\\pkg\\setup-1.bin"] = HandSlice(HandChunk(both));
  TFileExtractor x(SliceSettings(), fs);
  auto la = Loc(12, 0, a, int64_t(both.size())), lb = Loc(12, int64_t(a.size()), b, int64_t(both.size()));
  EXPECT_EQ(Extract(x, la), a);
  EXPECT_EQ(Extract(x, lb), b);
  EXPECT_EQ(x.ChunkStartCount(), 1);
  EXPECT_EQ(fs.Opened.size(), 1u);
  // Going back restarts the chunk and lands on offset 0 again.
  EXPECT_EQ(Extract(x, la), a);
  EXPECT_EQ(x.ChunkStartCount(), 2);
}

TEST(FileExtractor, SkipsToALaterFileInPiecesReportingZero) {
  Bytes first = Pattern(150000, 1), second = ToBytes("after the skip");
  Bytes both = first;
  Append(both, second);
  TMemoryFiles fs;
  fs.Files["C:\\pkg\\setup-1.bin"] = HandSlice(HandChunk(both));
  TFileExtractor x(SliceSettings(), fs);
  std::vector<uint32_t> progress;
  EXPECT_EQ(Extract(x, Loc(12, int64_t(first.size()), second, int64_t(both.size())), true, &progress), second);
  // 150000 bytes skipped in pieces of at most 65536: three calls with 0, then the write.
  EXPECT_EQ(progress, (std::vector<uint32_t>{0, 0, 0, uint32_t(second.size())}));
}

TEST(FileExtractor, WritesLargeFilesInPiecesAndSizesTheDestinationFirst) {
  Bytes data = Pattern(140000, 7);
  TMemoryFiles fs;
  fs.Files["C:\\pkg\\setup-1.bin"] = HandSlice(HandChunk(data));
  TFileExtractor x(SliceSettings(), fs);
  auto l = Loc(12, 0, data, int64_t(data.size()));
  Bytes out(500000, 0xEE);  // a longer old file is cut to the new size
  TRefStream dest(out);
  std::vector<uint32_t> progress;
  x.SeekToFile(l);
  x.ExtractFileData(l, dest, [&](uint32_t n) { progress.push_back(n); }, true);
  EXPECT_EQ(out, data);
  EXPECT_EQ(progress, (std::vector<uint32_t>{65536, 65536, 140000 - 131072}));
}

TEST(FileExtractor, EmptyFileWritesNothingAndHasTheEmptyDigest) {
  TMemoryFiles fs;
  fs.Files["C:\\pkg\\setup-1.bin"] = HandSlice(HandChunk({}));
  TFileExtractor x(SliceSettings(), fs);
  auto l = Loc(12, 0, {}, 0);
  EXPECT_EQ(MD5DigestToString(l.MD5Digest), "d41d8cd98f00b204e9800998ecf8427e");
  Bytes out = ToBytes("old contents");
  TRefStream dest(out);
  int calls = 0;
  x.SeekToFile(l);
  x.ExtractFileData(l, dest, [&](uint32_t) { ++calls; }, true);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(calls, 0);
}

TEST(FileExtractor, ReadsAChunkAcrossASliceBoundary) {
  Bytes data = ToBytes("0123456789abcdefghij");
  Bytes chunk = HandChunk(data);  // 24 bytes: 10 end slice 0, 14 start slice 1
  TMemoryFiles fs;
  Bytes s0body(30, 'x');
  s0body.insert(s0body.end(), chunk.begin(), chunk.begin() + 10);
  fs.Files["C:\\pkg\\setup-1.bin"] = HandSlice(s0body);
  fs.Files["C:\\pkg\\setup-2.bin"] = HandSlice(Bytes(chunk.begin() + 10, chunk.end()));
  TFileExtractor x(SliceSettings(), fs);
  auto l = Loc(12 + 30, 0, data, int64_t(data.size()));
  l.LastSliceIndex = 1;
  EXPECT_EQ(Extract(x, l), data);
  EXPECT_EQ(x.OpenSliceIndex(), 1);
  // If the record says the chunk ends in slice 0, the end of slice 0 is corruption.
  l.LastSliceIndex = 0;
  TFileExtractor y(SliceSettings(), fs);
  EXPECT_EQ(ErrorOf([&] { Extract(y, l); }), kCorrupted);
}

TEST(FileExtractor, ReadsDataInsideTheSetupFileWithoutSliceHeaders) {
  Bytes data = ToBytes("inside the setup program");
  Bytes exe(4096, 'M');
  Append(exe, ToBytes("pad"));
  Append(exe, HandChunk(data));
  TMemoryFiles fs;
  fs.Files["C:\\pkg\\setup.exe"] = exe;
  TFileExtractorSettings s = SliceSettings();
  s.FileDataOffset = 4096;
  TFileExtractor x(s, fs);
  EXPECT_EQ(Extract(x, Loc(3, 0, data, int64_t(data.size()))), data);
  EXPECT_EQ(fs.Opened, std::vector<std::string>{"C:\\pkg\\setup.exe"});
}

// The count of slices per disk names slice files; data inside the setup file
// never reads it, and slices refuse a count below 1 instead of dividing by it.
TEST(FileExtractor, SliceCountPerDiskMattersOnlyForSlices) {
  Bytes data = ToBytes("inside the setup program");
  Bytes exe(4096, 'M');
  Append(exe, HandChunk(data));
  for (int32_t perDisk : {0, -1}) {
    TMemoryFiles fs;
    fs.Files["C:\\pkg\\setup.exe"] = exe;
    fs.Files["C:\\pkg\\setup-1.bin"] = HandSlice(HandChunk(data));
    TFileExtractorSettings inside = SliceSettings(perDisk);
    inside.FileDataOffset = 4096;
    TFileExtractor x(inside, fs);
    EXPECT_EQ(Extract(x, Loc(0, 0, data, int64_t(data.size()))), data) << perDisk;
    TFileExtractor y(SliceSettings(perDisk), fs);
    EXPECT_EQ(ErrorOf([&] { Extract(y, Loc(12, 0, data, int64_t(data.size()))); }), kCorrupted) << perDisk;
    EXPECT_EQ(fs.Opened, std::vector<std::string>{"C:\\pkg\\setup.exe"}) << perDisk;
  }
}

TEST(FileExtractor, DecryptsAHandBuiltEncryptedChunk) {
  const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Bytes data = Pattern(3000, 9);
  TMemoryFiles fs;
  fs.Files["C:\\pkg\\setup-1.bin"] = HandSlice(HandEncryptedChunk(data, salt, "secret"));
  auto l = Loc(12, 0, data, int64_t(data.size()), TFileDataLocation::kChunkEncrypted);
  {
    TFileExtractor x(SliceSettings(), fs);
    EXPECT_EQ(ErrorOf([&] { x.SeekToFile(l); }),
              "Internal error: Cannot read an encrypted file before the key has been set");
    x.SetPassword("secret");
    EXPECT_EQ(Extract(x, l), data);
  }
  // A wrong key is found only by the digest: the same corruption message.
  TFileExtractor y(SliceSettings(), fs);
  y.SetPassword("Secret");
  EXPECT_EQ(ErrorOf([&] { Extract(y, l); }), kCorrupted);
  Bytes unverified = Extract(y, l, false);
  EXPECT_EQ(unverified.size(), data.size());
  EXPECT_NE(unverified, data);
}

TEST(FileExtractor, NamesSlicesByDiskAndLetter) {
  struct Case { int32_t index, perDisk; const char* name; int32_t disk; } cases[] = {
      {0, 1, "setup-1.bin", 1}, {1, 1, "setup-2.bin", 2}, {0, 3, "setup-1a.bin", 1},
      {1, 3, "setup-1b.bin", 1}, {2, 3, "setup-1c.bin", 1}, {3, 3, "setup-2a.bin", 2},
      {4, 3, "setup-2b.bin", 2}, {5, 3, "setup-2c.bin", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SliceFileName("setup", c.index, c.perDisk), c.name);
    EXPECT_EQ(SliceDiskNumber(c.index, c.perDisk), c.disk);
  }
  EXPECT_EQ(SliceBaseName("C:\\pkg\\my.setup.exe"), "my.setup");
  EXPECT_EQ(SliceBaseName("/tmp/out/setup"), "setup");
  EXPECT_EQ(DiskFolderName(2), "..\\DISK2\\");
}

// The four places, in order, then the disk prompt.
TEST(FileExtractor, SearchesTheFourPlacesThenAsksForTheDisk) {
  Bytes data = ToBytes("disk two");
  Bytes slice = HandSlice(HandChunk(data));
  auto l = Loc(12, 0, data, int64_t(data.size()));
  l.FirstSliceIndex = l.LastSliceIndex = 1;  // setup-2.bin, disk 2
  TMemoryFiles fs;

  // Beside the setup file wins over ..\DISK2.
  fs.Files["C:\\pkg\\setup-2.bin"] = slice;
  fs.Files["C:\\DISK2\\setup-2.bin"] = slice;
  {
    TFileExtractor x(SliceSettings(), fs);
    EXPECT_EQ(Extract(x, l), data);
    EXPECT_EQ(fs.Opened.back(), "C:\\pkg\\setup-2.bin");
  }
  fs.Files.erase("C:\\pkg\\setup-2.bin");
  {
    TFileExtractor x(SliceSettings(), fs);
    EXPECT_EQ(Extract(x, l), data);
    EXPECT_EQ(fs.Opened.back(), "C:\\DISK2\\setup-2.bin");
  }
  fs.Files.erase("C:\\DISK2\\setup-2.bin");

  // Nowhere: the prompt, starting at the setup folder; the chosen folder is kept.
  fs.Files["E:\\setup-2.bin"] = slice;
  fs.Files["E:\\setup-1.bin"] = HandSlice(HandChunk(data));
  fs.DiskAnswers = {"E:\\"};
  TFileExtractor x(SliceSettings(), fs);
  EXPECT_EQ(Extract(x, l), data);
  EXPECT_EQ(fs.DiskPrompts, std::vector<std::string>{"2|setup-2.bin|C:\\pkg"});
  EXPECT_EQ(fs.LogLines, std::vector<std::string>{"Asking user for new disk containing \"setup-2.bin\"."});
  EXPECT_EQ(fs.Opened.back(), "E:\\setup-2.bin");
  EXPECT_EQ(x.LastDiskFolder(), "E:\\");
  // The last disk folder is tried first from now on, even for another slice.
  auto l0 = Loc(12, 0, data, int64_t(data.size()));
  fs.Files["C:\\pkg\\setup-1.bin"] = HandSlice(HandChunk(data));
  EXPECT_EQ(Extract(x, l0), data);
  EXPECT_EQ(fs.Opened.back(), "E:\\setup-1.bin");

  // With a last disk folder: it, the setup folder, its ..\DISKn, the setup folder's ..\DISKn.
  fs.Files.erase("E:\\setup-2.bin");
  fs.Files["E:\\DISK2\\setup-2.bin"] = slice;
  fs.Files["C:\\DISK2\\setup-2.bin"] = slice;
  fs.Files["C:\\pkg\\setup-2.bin"] = slice;
  EXPECT_EQ(Extract(x, l), data);
  EXPECT_EQ(fs.Opened.back(), "C:\\pkg\\setup-2.bin");
  fs.Files.erase("C:\\pkg\\setup-2.bin");
  EXPECT_EQ(Extract(x, l0), data);  // back to slice 0, so that slice 1 is looked for again
  EXPECT_EQ(Extract(x, l), data);
  EXPECT_EQ(fs.Opened.back(), "E:\\DISK2\\setup-2.bin");
  EXPECT_EQ(fs.DiskPrompts.size(), 1u);
}

TEST(FileExtractor, CancelledDiskPromptAbortsSilently) {
  TMemoryFiles fs;
  fs.DiskAnswers = {""};
  TFileExtractor x(SliceSettings(), fs);
  auto l = Loc(12, 0, ToBytes("x"), 1);
  EXPECT_THROW(x.SeekToFile(l), EAbort);
  EXPECT_EQ(fs.DiskPrompts.size(), 1u);
}

TEST(FileExtractor, UsesTheHostsTextForCorruption) {
  struct TGermanHost : TMemoryFiles {
    std::string SourceIsCorruptedText() override { return "Die Quelldatei ist beschädigt."; }
  } fs;
  fs.Files["C:\\pkg\\setup-1.bin"] = ToBytes("not a slice at all");
  TFileExtractor x(SliceSettings(), fs);
  EXPECT_EQ(ErrorOf([&] { x.SeekToFile(Loc(12, 0, {}, 0)); }), "Die Quelldatei ist beschädigt.");
}

// Every kind of damage ends with message 157; a missing slice file is the file error.
TEST(FileExtractor, ReportsEveryCorruptionAsTheSourceCorruptedMessage) {
  const uint8_t salt[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  Bytes data = ToBytes("payload bytes");
  Bytes good = HandSlice(HandChunk(data));
  struct Case {
    const char* name;
    std::function<void(Bytes& slice, TFileDataLocation& l)> damage;
  } cases[] = {
      {"slice signature", [](Bytes& s, TFileDataLocation&) { s[6] = '3'; }},
      {"slice size larger", [](Bytes& s, TFileDataLocation&) { s[8]++; }},
      {"slice truncated", [](Bytes& s, TFileDataLocation&) { s.pop_back(); }},
      {"slice shorter than its header", [](Bytes& s, TFileDataLocation&) { s.resize(10); }},
      {"chunk signature", [](Bytes& s, TFileDataLocation&) { s[12 + 3] = 0x1B; }},
      {"chunk start behind the end", [](Bytes&, TFileDataLocation& l) { l.ChunkStart = 1000; }},
      {"stream longer than the slice", [](Bytes&, TFileDataLocation& l) { l.ChunkCompressedSize += 5; l.DataSize += 5; }},
      {"data size beyond the stream", [](Bytes&, TFileDataLocation& l) { l.DataSize += 1; }},
      {"skip beyond the stream", [](Bytes&, TFileDataLocation& l) { l.OffsetInChunk = 100; }},
      {"digest", [](Bytes&, TFileDataLocation& l) { l.MD5Digest.Bytes[0] ^= 1; }},
      {"data byte", [](Bytes& s, TFileDataLocation&) { s.back() ^= 0x20; }},
      {"salt short", [&](Bytes& s, TFileDataLocation& l) {
         s = HandSlice(Bytes{'z', 'l', 'b', 0x1A, 1, 2, 3});
         l.LocationFlags |= TFileDataLocation::kChunkEncrypted;
       }},
      {"wrong password", [&](Bytes& s, TFileDataLocation& l) {
         s = HandSlice(HandEncryptedChunk(data, salt, "other"));
         l.LocationFlags |= TFileDataLocation::kChunkEncrypted;
       }},
      {"negative size", [](Bytes&, TFileDataLocation& l) { l.DataSize = -1; }},
      {"last slice before first", [](Bytes&, TFileDataLocation& l) { l.LastSliceIndex = -1; }},
  };
  for (const auto& c : cases) {
    TMemoryFiles fs;
    Bytes slice = good;
    auto l = Loc(12, 0, data, int64_t(data.size()));
    c.damage(slice, l);
    fs.Files["C:\\pkg\\setup-1.bin"] = slice;
    TFileExtractor x(SliceSettings(), fs);
    x.SetPassword("pw");
    EXPECT_EQ(ErrorOf([&] { Extract(x, l); }), kCorrupted) << c.name;
  }
  TMemoryFiles fs;
  fs.DiskAnswers = {"C:\\pkg"};  // the user insists on a folder without the file
  TFileExtractor x(SliceSettings(), fs);
  EXPECT_THROW(x.SeekToFile(Loc(12, 0, data, 1)), EFileError);
}

TEST(FileExtractor, RestartsTheChunkAfterAFailure) {
  Bytes a = Pattern(70000, 3), b = ToBytes("b");
  Bytes both = a;
  Append(both, b);
  TMemoryFiles fs;
  fs.Files["C:\\pkg\\setup-1.bin"] = HandSlice(HandChunk(both));
  TFileExtractor x(SliceSettings(), fs);
  auto la = Loc(12, 0, a, int64_t(both.size()));
  // A write error half way: passes unchanged, and the next positioning starts over.
  struct TFailingStream : TMemoryStream {
    void Write(const void* p, uint32_t n) override {
      if (Position() > 0) throw EFileError(kErrorWriteFault);
      TMemoryStream::Write(p, n);
    }
  } failing;
  x.SeekToFile(la);
  EXPECT_THROW(x.ExtractFileData(la, failing, {}, true), EFileError);
  EXPECT_EQ(x.ChunkStartCount(), 1);
  // The bytes were produced even though the write failed: the next file of the
  // chunk follows on; an earlier one restarts the chunk.
  auto lb = Loc(12, int64_t(a.size()), b, int64_t(both.size()));
  EXPECT_EQ(Extract(x, lb), b);
  EXPECT_EQ(Extract(x, la), a);
  EXPECT_EQ(x.ChunkStartCount(), 2);
  // Extracting without positioning would write the wrong bytes: refused.
  EXPECT_EQ(ErrorOf([&] {
              Bytes out;
              TRefStream d(out);
              x.ExtractFileData(la, d, {}, true);
            }),
            "Internal error: ExtractFileData called without SeekToFile");
}

}  // namespace
}  // namespace orvo::test
