// The single-file package: its trailer against the byte layout, the setup data
// and file data found through it, and damaged trailers refused.
#include "formats/LoaderImage.h"

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "base/Crc32.h"
#include "formats/FileDataWriter.h"
#include "formats/FileExtractor.h"

namespace orvo::test {
namespace {

// Widens each byte to uint32_t before shifting, so a top byte of 0x80 or more never reaches the
// sign bit of an int. There is no range check: b must hold at least at + 4 bytes.
uint32_t Le32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(LoaderImage, LaysOutThePartsAndTheTrailer) {
  TMemoryStream stub(ToBytes("MZ stub")), engine(ToBytes("MZ engine")), setup(ToBytes("setup data"));
  TMemoryStream files(ToBytes("zlb\x1A" "data"));
  TMemoryStream out;
  TLoaderLayout l = WriteLoaderExecutable(out, stub, engine, setup, &files);
  const Bytes& b = out.Data();
  // Must stop the test on a mismatch, because t below is size - 40 and would wrap around for a
  // shorter image. Here the size is 74 and the trailer starts at 34.
  ASSERT_EQ(b.size(), 7u + 9 + 10 + 8 + 40);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 7), ToBytes("MZ stub"));
  size_t t = b.size() - 40;
  EXPECT_EQ(Le32(b, t + 0), 7u);
  EXPECT_EQ(Le32(b, t + 4), 9u);
  EXPECT_EQ(Le32(b, t + 8), Crc32Of("MZ engine", 9));
  // Offsets are running sums of the parts before them: setup data at 7 + 9 = 16, file data at 16 +
  // 10 = 26.
  EXPECT_EQ(Le32(b, t + 12), 16u);
  EXPECT_EQ(Le32(b, t + 16), 10u);
  EXPECT_EQ(Le32(b, t + 20), 26u);
  EXPECT_EQ(Le32(b, t + 24), 8u);
  // The CRC covers the seven fields in front of it, not the eight ID bytes behind it.
  EXPECT_EQ(Le32(b, t + 28), Crc32Of(b.data() + t, 28));
  EXPECT_EQ(Bytes(b.begin() + t + 32, b.end()), (Bytes{'O', 'r', 'v', 'o', 'L', 'd', 'r', 0x1A}));
  auto found = FindLoaderData(out);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->SetupDataOffset, l.SetupDataOffset);
  EXPECT_EQ(found->FileDataOffset, 26u);

  // Without file data both file fields are 0: the data is in slices.
  TMemoryStream stub2(ToBytes("MZ")), engine2(ToBytes("E")), setup2(ToBytes("S")), none;
  TMemoryStream out2;
  // An empty stream passed by pointer must count as no file data; otherwise its offset would show
  // up as 2 + 1 + 1 = 4.
  WriteLoaderExecutable(out2, stub2, engine2, setup2, &none);
  auto l2 = FindLoaderData(out2);
  ASSERT_TRUE(l2);
  EXPECT_EQ(l2->FileDataOffset, 0u);
  EXPECT_EQ(l2->FileDataSize, 0u);
}

TEST(LoaderImage, RefusesDamagedOrForeignFiles) {
  TMemoryStream stub(ToBytes("MZ stub")), engine(ToBytes("MZ engine")), setup(ToBytes("setup data"));
  TMemoryStream out;
  WriteLoaderExecutable(out, stub, engine, setup, nullptr);
  const Bytes good = out.Data();
  auto Refused = [](Bytes b) {
    TMemoryStream s(b);
    return !FindLoaderData(s);
  };
  // The untouched image has to be found first, or the refusals below would prove nothing.
  EXPECT_FALSE(Refused(good));
  EXPECT_TRUE(Refused(ToBytes("MZ an ordinary program")));
  EXPECT_TRUE(Refused({}));
  // Flips one bit in each trailer byte: 0 to 27 then disagree with the stored CRC, 28 to 31 change
  // that CRC, and 32 to 39 break the ID.
  for (size_t i = good.size() - 40; i < good.size(); ++i) {
    Bytes b = good;
    b[i] ^= 0x01;
    EXPECT_TRUE(Refused(b)) << "byte " << i - (good.size() - 40) << " of the trailer";
  }
  // A consistent trailer whose parts run past its own start.
  Bytes b = good;
  size_t t = b.size() - 40;
  // Setup data starts at 16, so a size of 200 ends it at 216, far beyond the trailer at 26. The
  // CRC is renewed below so that the range, not the checksum, is at fault.
  b[t + 16] = 200;  // SetupDataSize
  uint32_t crc = Crc32Of(b.data() + t, 28);
  for (int i = 0; i < 4; ++i) b[t + 28 + i] = uint8_t(crc >> (8 * i));
  EXPECT_TRUE(Refused(b));
}

TEST(LoaderImage, CarriesFileDataTheExtractorReadsInPlace) {
  TMemoryStream fileData;
  TFileDataWriterOptions o;
  o.SolidCompression = true;
  o.Password = "pw";
  TFileDataWriter w(o, fileData);
  Bytes a = Pattern(100000, 4), b = ToBytes("second file");
  TMemoryStream sa(a), sb(b);
  w.AddFile(sa, {});
  w.AddFile(sb, {});
  w.Finish();
  // Finish leaves the stream written; rewinding hands it to the package writer from its first
  // byte.
  fileData.Seek(0);
  TMemoryStream stub(Bytes(5000, 'S')), engine(Bytes(3000, 'E')), setup(ToBytes("setup data"));
  TMemoryStream exe;
  WriteLoaderExecutable(exe, stub, engine, setup, &fileData);
  auto l = FindLoaderData(exe);
  ASSERT_TRUE(l);
  TMemoryFiles fs;
  fs.Files["C:\\pkg\\setup.exe"] = exe.Data();
  TFileExtractorSettings s = SliceSettings();
  // File data starts at 5000 + 3000 + 10 = 8010 in the package, so extraction works only with this
  // offset applied.
  s.FileDataOffset = l->FileDataOffset;
  TFileExtractor x(s, fs);
  x.SetPassword("pw");
  // Takes the second file before the first, so the extractor must also go back within solid data.
  EXPECT_EQ(Extract(x, w.Locations()[1]), b);
  EXPECT_EQ(Extract(x, w.Locations()[0]), a);
}

}  // namespace
}  // namespace orvo::test
