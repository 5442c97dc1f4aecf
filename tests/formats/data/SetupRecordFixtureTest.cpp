// Hand-built records: strings and fixed parts assembled byte by byte from the
// stored layouts; the reader must decode the named fields from the right
// offsets and the writer must reproduce the bytes exactly.
#include <gtest/gtest.h>

#include "FixtureBytes.h"
#include "formats/SetupData.h"
#include "formats/SetupRecordIO.h"

namespace orvo {
namespace {
using test::LE;
using test::TFixtureBytes;

// The kind and the position both go into the text, so "k7s2" can only be string 2 of kind 7. A
// reader that swaps two strings therefore yields a value that no check accepts.
std::string S(unsigned kind, unsigned i) { return "k" + std::to_string(kind) + "s" + std::to_string(i); }

// Fixed part with distinct bytes, Booleans at `bools` set to 1.
std::vector<uint8_t> Pattern(unsigned size, std::initializer_list<unsigned> bools = {}) {
  std::vector<uint8_t> f(size);
  // Because 7 is odd, i * 7 + 3 modulo 256 doesn't repeat within 256 bytes, and the largest part
  // built here has 181. Byte 36 is 255 and byte 37 wraps to 6. A field read from a wrong offset
  // thus gives a different value.
  for (unsigned i = 0; i < size; ++i) f[i] = uint8_t(i * 7 + 3);
  // A C++ bool keeps only true or false, so a pattern byte such as 87 at offset 12 could not
  // survive a round trip.
  for (unsigned b : bools) f[b] = 1;
  return f;
}

uint32_t V32(const std::vector<uint8_t>& f, size_t o) { return uint32_t(LE(f, o, 4)); }

// Stored version data takes 4 + 4 + 2 = 10 bytes without padding, which is why the two versions of
// a record lie ten bytes apart in the checks below.
void CheckVersion(const TSetupVersionData& v, const std::vector<uint8_t>& f, size_t o) {
  EXPECT_EQ(v.WinVersion, V32(f, o));
  EXPECT_EQ(v.NTVersion, V32(f, o + 4));
  EXPECT_EQ(v.NTServicePack, LE(f, o + 8, 2));
}

// Overload resolution picks the Check for the record type that the test instantiates. These named
// comparisons are needed beside the byte comparison: a reader and a writer that swapped two
// equal-sized fields in the same way would still reproduce the bytes.
void Check(const TSetupLanguageEntry& e, const std::vector<uint8_t>& f) {
  EXPECT_EQ(e.Name, S(0, 0));
  EXPECT_EQ(e.Data, S(0, 6));
  EXPECT_EQ(e.InfoAfterText, S(0, 9));
  EXPECT_EQ(e.LanguageID, V32(f, 0));
  EXPECT_EQ(e.LanguageCodePage, V32(f, 4));
  // Bytes 20 to 23 are 143, 150, 157 and 164, so the top bit is set whichever end is high. The
  // cast compares the bits without regard to sign.
  EXPECT_EQ(uint32_t(e.NoticeFontSize), V32(f, 20));
}
void Check(const TSetupCustomMessageEntry& e, const std::vector<uint8_t>& f) {
  EXPECT_EQ(e.Value, S(1, 1));
  EXPECT_EQ(uint32_t(e.LangIndex), V32(f, 0));
}
// This kind is one string with a fixed part of zero bytes, so there is nothing to compare in the
// second argument.
void Check(const TSetupPermissionEntry& e, const std::vector<uint8_t>&) { EXPECT_EQ(e.Permissions, S(2, 0)); }
void Check(const TSetupTypeEntry& e, const std::vector<uint8_t>& f) {
  EXPECT_EQ(e.Check, S(3, 3));
  CheckVersion(e.MinVersion, f, 0);
  CheckVersion(e.OnlyBelowVersion, f, 10);
  EXPECT_EQ(e.Options.Raw(), f[20]);
  EXPECT_EQ(e.Typ, f[21]);
  EXPECT_EQ(uint64_t(e.Size), LE(f, 22, 8));
}
void Check(const TSetupComponentEntry& e, const std::vector<uint8_t>& f) {
  EXPECT_EQ(e.Types, S(4, 2));
  EXPECT_EQ(uint64_t(e.ExtraDiskSpaceRequired), LE(f, 0, 8));
  EXPECT_EQ(uint32_t(e.Level), V32(f, 8));
  // The Boolean is the single byte at offset 12, after the 8-byte size and the 4-byte level.
  // Nothing is aligned in the stored form, so the version data follows at the odd offset 13.
  EXPECT_TRUE(e.Used);
  CheckVersion(e.MinVersion, f, 13);
  CheckVersion(e.OnlyBelowVersion, f, 23);
  EXPECT_EQ(e.Options.Raw(), f[33]);
  EXPECT_EQ(uint64_t(e.Size), LE(f, 34, 8));
}
void Check(const TSetupTaskEntry& e, const std::vector<uint8_t>& f) {
  EXPECT_EQ(e.GroupDescription, S(5, 2));
  EXPECT_EQ(uint32_t(e.Level), V32(f, 0));
  EXPECT_TRUE(e.Used);
  CheckVersion(e.MinVersion, f, 5);
  CheckVersion(e.OnlyBelowVersion, f, 15);
  EXPECT_EQ(e.Options.Raw(), f[25]);
}
void Check(const TSetupDirEntry& e, const std::vector<uint8_t>& f) {
  EXPECT_EQ(e.BeforeInstall, S(6, 6));
  EXPECT_EQ(e.Attribs, V32(f, 0));
  CheckVersion(e.MinVersion, f, 4);
  CheckVersion(e.OnlyBelowVersion, f, 14);
  // Bytes 24 and 25 are 171 and 178, so a signed 16-bit field would be negative here. Narrowing to
  // uint16_t keeps sign extension out of the comparison.
  EXPECT_EQ(uint16_t(e.PermissionsEntry), LE(f, 24, 2));
  EXPECT_EQ(e.Options.Raw(), f[26]);
}
void Check(const TSetupFileEntry& e, const std::vector<uint8_t>& f) {
  EXPECT_EQ(e.SourceFilename, S(7, 0));
  EXPECT_EQ(e.DestName, S(7, 1));
  EXPECT_EQ(e.FontInstall, S(7, 2));
  EXPECT_EQ(e.BeforeInstall, S(7, 8));
  CheckVersion(e.MinVersion, f, 0);
  CheckVersion(e.OnlyBelowVersion, f, 10);
  EXPECT_EQ(uint32_t(e.LocationEntry), V32(f, 20));
  EXPECT_EQ(e.Attribs, V32(f, 24));
  EXPECT_EQ(uint64_t(e.ExternalSize), LE(f, 28, 8));
  EXPECT_EQ(uint16_t(e.PermissionsEntry), LE(f, 36, 2));
  EXPECT_EQ(e.Options.Raw(), V32(f, 38));
  EXPECT_EQ(e.FileType, f[42]);
}
// The only kind without strings. Its fields follow each other without a gap: 3 * 4 + 3 * 8 bytes
// reach the digest at 36, and 16 + 8 + 4 + 4 more reach the flags in the last byte, 68.
void Check(const TSetupFileLocationEntry& e, const std::vector<uint8_t>& f) {
  EXPECT_EQ(uint32_t(e.FirstSliceIndex), V32(f, 0));
  EXPECT_EQ(uint32_t(e.LastSliceIndex), V32(f, 4));
  EXPECT_EQ(uint32_t(e.ChunkStart), V32(f, 8));
  EXPECT_EQ(uint64_t(e.OffsetInChunk), LE(f, 12, 8));
  EXPECT_EQ(uint64_t(e.DataSize), LE(f, 20, 8));
  EXPECT_EQ(uint64_t(e.ChunkCompressedSize), LE(f, 28, 8));
  // The end iterator is exclusive, so this compares the 16 bytes 36 to 51.
  EXPECT_EQ(std::vector<uint8_t>(e.MD5Digest.begin(), e.MD5Digest.end()),
            std::vector<uint8_t>(f.begin() + 36, f.begin() + 52));
  EXPECT_EQ(e.SourceTimeStamp, LE(f, 52, 8));
  EXPECT_EQ(e.FileVersionMS, V32(f, 60));
  EXPECT_EQ(e.FileVersionLS, V32(f, 64));
  EXPECT_EQ(e.LocationFlags.Raw(), f[68]);
}
void Check(const TSetupIconEntry& e, const std::vector<uint8_t>& f) {
  EXPECT_EQ(e.Comment, S(9, 5));
  CheckVersion(e.MinVersion, f, 0);
  EXPECT_EQ(uint32_t(e.IconIndex), V32(f, 20));
  EXPECT_EQ(uint32_t(e.ShowCmd), V32(f, 24));
  EXPECT_EQ(e.CloseOnExit, f[28]);
  EXPECT_EQ(e.HotKey, LE(f, 29, 2));
  EXPECT_EQ(e.Options.Raw(), f[31]);
}
void Check(const TSetupIniEntry& e, const std::vector<uint8_t>& f) {
  EXPECT_EQ(e.Entry, S(10, 2));
  CheckVersion(e.OnlyBelowVersion, f, 10);
  EXPECT_EQ(e.Options.Raw(), f[20]);
}
void Check(const TSetupRegistryEntry& e, const std::vector<uint8_t>& f) {
  EXPECT_EQ(e.ValueData, S(11, 2));
  EXPECT_EQ(e.RootKey, V32(f, 20));
  EXPECT_EQ(uint16_t(e.PermissionsEntry), LE(f, 24, 2));
  EXPECT_EQ(e.Typ, f[26]);
  EXPECT_EQ(e.Options.Raw(), LE(f, 27, 2));
}
void Check(const TSetupDeleteEntry& e, const std::vector<uint8_t>& f) {
  // Kinds 12 and 13 share this record type, and the overload isn't told which one it got. Only the
  // leading "k" common to both is compared; the run entries of kinds 14 and 15 do the same.
  EXPECT_EQ(e.Check.substr(0, 1), "k");
  CheckVersion(e.MinVersion, f, 0);
  EXPECT_EQ(e.DeleteType, f[20]);
}
void Check(const TSetupRunEntry& e, const std::vector<uint8_t>& f) {
  EXPECT_EQ(e.Description.substr(0, 1), "k");
  CheckVersion(e.OnlyBelowVersion, f, 10);
  EXPECT_EQ(uint32_t(e.ShowCmd), V32(f, 20));
  EXPECT_EQ(e.Wait, f[24]);
  EXPECT_EQ(e.Options.Raw(), f[25]);
}

// Number of strings, fixed size and Boolean offsets, as stored.
struct TFixtureLayout { unsigned N, F; std::initializer_list<unsigned> bools; };
// Indexed by kind number, so the order must follow the kinds. Only kinds 4 and 5 hold Booleans. A
// new Boolean field needs its offset listed here, or its pattern byte will not come back
// unchanged.
const TFixtureLayout kLayouts[16] = {
    {10, 24, {}}, {2, 4, {}},   {1, 0, {}},   {4, 30, {}},  {5, 42, {12}}, {6, 26, {4}},
    {7, 27, {}},  {9, 43, {}},  {0, 69, {}},  {12, 32, {}}, {10, 21, {}},  {9, 29, {}},
    {7, 21, {}},  {7, 21, {}},  {12, 26, {}}, {12, 26, {}},
};

TEST(SetupRecordFixture, EachKindDecodesAndReencodesByteForByte) {
  // The kind arrives as an object whose value is part of its type, so it can serve both as a
  // template argument for the record type and as an ordinary index or number to print.
  ForEachEntryKind([](auto kind) {
    const auto& l = kLayouts[kind];
    TFixtureBytes fx;
    // All strings precede the fixed part in the stream, in index order.
    for (unsigned i = 0; i < l.N; ++i) fx.Str(S(kind, i));
    auto fixed = Pattern(l.F, l.bools);
    fx.Raw(fixed);

    TMemoryStream in(fx.b);
    TSetupEntryOf<kind> e;
    ReadRecord(in, e, l.N, l.F);
    // Catches a reader that leaves bytes behind, which would put every following record of a real
    // stream out of step.
    EXPECT_EQ(in.Position(), fx.b.size()) << kind;
    Check(e, fixed);

    TMemoryStream out;
    WriteRecord(out, e, l.N, l.F);
    EXPECT_EQ(out.Data(), fx.b) << "kind " << kind;
  });
}

TEST(SetupRecordFixture, HeaderDecodesAndReencodesByteForByte) {
  TFixtureBytes fx;
  // Every third string, from 0 to 39, is empty, so empty strings occur at both ends and between
  // filled ones. The others carry their index, as "h22" does.
  for (unsigned i = 0; i < 40; ++i) fx.Str(i % 3 ? "h" + std::to_string(i) : "");
  auto fixed = Pattern(181, {0, 1, 179, 180});
  fixed[2] = 0;       // lead bytes: none in byte 0
  // The set occupies 32 bytes from offset 2, with one bit per character. Byte 16 starts at 16 * 8
  // = 0x80, and 0xFE sets bits 1 to 7 but not bit 0, so 0x80 itself stays out.
  fixed[2 + 16] = 0xFE;  // bytes 0x81..0x87 are lead bytes
  fixed[171] = 3;     // LZMA
  // Options start at offset 172 with the lowest bit first: option n is bit n % 8 of byte n / 8.
  // Option 13 is bit 5 of byte 1 (0x20 at 173), and option 42 is bit 2 of byte 5 (0x04 at 177).
  fixed[172] = 0x02;  // option 1
  fixed[173] = 0x20;  // option 13
  fixed[177] = 0x04;  // option 42
  fx.Raw(fixed);

  TMemoryStream in(fx.b);
  TSetupHeader h;
  ReadRecord(in, h, 40, 181);
  EXPECT_EQ(h.AppName, "");
  EXPECT_EQ(h.AppVerName, "h1");
  EXPECT_EQ(h.CompiledCodeText, "h22");
  EXPECT_EQ(h.ToolbarOfferImage, "");
  EXPECT_EQ(h.ToolbarPrivacyURL, "h38");
  EXPECT_TRUE(h.ToolbarOfferEnabled);
  EXPECT_TRUE(h.NeverRestart);
  EXPECT_FALSE(h.LeadBytes.Contains(0x80));
  for (unsigned b = 0x81; b <= 0x87; ++b) EXPECT_TRUE(h.LeadBytes.Contains(uint8_t(b))) << b;
  // Sixteen 4-byte counts run from 34 to 97, so the version data starts at 34 + 64 = 98.
  for (unsigned k = 0; k < 16; ++k) EXPECT_EQ(uint32_t(h.EntryCount(k)), V32(fixed, 34 + 4 * k)) << k;
  CheckVersion(h.MinVersion, fixed, 98);
  CheckVersion(h.OnlyBelowVersion, fixed, 108);
  EXPECT_EQ(h.BackColor, V32(fixed, 118));
  EXPECT_EQ(h.BackColor2, V32(fixed, 122));
  EXPECT_EQ(h.WizardImageBackColor, V32(fixed, 126));
  EXPECT_EQ(h.PasswordHash[0], fixed[130]);
  EXPECT_EQ(h.PasswordHash[15], fixed[145]);
  EXPECT_EQ(h.PasswordSalt[0], fixed[146]);
  EXPECT_EQ(uint64_t(h.ExtraDiskSpaceRequired), LE(fixed, 154, 8));
  EXPECT_EQ(uint32_t(h.SliceCountPerDisk), V32(fixed, 162));
  EXPECT_EQ(h.UninstallLogMode, fixed[166]);
  EXPECT_EQ(h.DirExistsWarning, fixed[167]);
  EXPECT_EQ(h.PrivilegesRequired, fixed[168]);
  EXPECT_EQ(h.ShowLanguageDialog, fixed[169]);
  EXPECT_EQ(h.LanguageDetectionMethod, fixed[170]);
  EXPECT_EQ(h.CompressionMethod, cmLZMA);
  EXPECT_TRUE(h.Options.Has(TSetupHeaderOption::Uninstallable));
  EXPECT_TRUE(h.Options.Has(TSetupHeaderOption::Password));
  EXPECT_TRUE(h.Options.Has(TSetupHeaderOption::ChangesEnvironment));
  // Option 41 is the bit just below option 42 in the same byte, so a bit position that is off by
  // one shows here.
  EXPECT_FALSE(h.Options.Has(TSetupHeaderOption::EncryptionUsed));
  // The byte holds 225 in the pattern. The record has to carry it along, or the writer could not
  // reproduce it.
  EXPECT_EQ(h.UnusedByte178, fixed[178]);
  EXPECT_TRUE(h.LanguageOnWelcomePage);
  EXPECT_TRUE(h.LicenseCheckBox);

  TMemoryStream out;
  WriteRecord(out, h, 40, 181);
  EXPECT_EQ(out.Data(), fx.b);
}

// A length of -5 is stored as 0xFFFFFFFB and must give an empty blob with only the four length
// bytes consumed. Taken as unsigned, it would ask for almost 4 GB.
TEST(SetupRecordFixture, BlobsUseASignedLength) {
  struct Case { int32_t length; std::string payload; std::string expect; };
  const Case cases[] = {{0, "", ""}, {-5, "", ""}, {3, "abc", "abc"}, {20000, std::string(20000, 'x'), std::string(20000, 'x')}};
  for (const auto& c : cases) {
    TFixtureBytes fx;
    fx.U32(uint32_t(c.length));
    fx.b.insert(fx.b.end(), c.payload.begin(), c.payload.end());
    TMemoryStream in(fx.b);
    EXPECT_EQ(ReadBlob(in), c.expect) << c.length;
    EXPECT_EQ(in.Position(), fx.b.size());
  }
  TMemoryStream out;
  WriteBlob(out, "abc");
  EXPECT_EQ(out.Data(), TFixtureBytes().U32(3).U8('a').U8('b').U8('c').b);
}

TEST(SetupRecordFixture, PermissionStringOf41BytesHoldsTwoRecords) {
  TFixtureBytes rec;
  // One record is 6 + 1 + 1 + 4 + 4 + 4 = 20 bytes, so 41 bytes hold two and leave the "z" over.
  // Decoding drops that remainder, and encoding gives back only the first 40 bytes.
  rec.Raw({0, 0, 0, 0, 0, 5}).U8(2).U8(0).U32(32).U32(545).U32(0x1F01FF);
  std::string s = rec.AsString() + rec.AsString() + "z";
  ASSERT_EQ(s.size(), 41u);
  auto records = DecodePermissions(s);
  // Must be fatal, since the checks below index the second record. They look at that one because
  // it comes out right only if the decoder advances by exactly 20 bytes.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].IdentifierAuthority[5], 5);
  EXPECT_EQ(records[1].SubAuthCount, 2);
  EXPECT_EQ(records[1].SubAuthority[0], 32u);
  EXPECT_EQ(records[1].SubAuthority[1], 545u);
  EXPECT_EQ(records[1].AccessMask, 0x1F01FFu);
  EXPECT_EQ(EncodePermissions(records), s.substr(0, 40));
}

}  // namespace
}  // namespace orvo
