// The setup data stream: identification, block contents, version filtering,
// damaged data, derived sizes.
#include <gtest/gtest.h>

#include "FixtureBytes.h"
#include "formats/SetupDataReader.h"
#include "formats/SetupDataWriter.h"
#include "formats/SetupRecordIO.h"

namespace orvo {
namespace {
using test::TFixtureBytes;

// An NT system, 5.1 build 2600 with service pack 2. Records pass or fail the version test against
// its NT minimum, not the 9x one.
const TWindowsVersionInfo kXP{MakeWindowsVersion(5, 1, 2600), 0x0200, true};

// The text takes 32 of the 64 bytes and the rest stays zero; the reader checks the padding too.
std::vector<uint8_t> IdBytes() {
  std::vector<uint8_t> id(64, 0);
  const std::string text = "Orvo Setup Setup Data (5.0.4vxq)";
  std::copy(text.begin(), text.end(), id.begin());
  return id;
}

TEST(SetupDataID, AcceptsTheExactIdentificationOnly) {
  {
    TMemoryStream s(IdBytes());
    EXPECT_NO_THROW(ReadSetupDataID(s));
    // Exactly the 64 bytes are consumed, which leaves the stream at whatever follows the
    // identification.
    EXPECT_EQ(s.Position(), 64u);
  }
  // Expects message 149 with the built-in text, which is what a caller gets without a MessageText
  // function. ADD_FAILURE reports a missing exception and lets the remaining inputs run.
  auto check149 = [](std::vector<uint8_t> bytes, const char* what) {
    TMemoryStream s(std::move(bytes));
    try {
      ReadSetupDataID(s);
      ADD_FAILURE() << what;
    } catch (const ESetupDataError& e) {
      EXPECT_EQ(e.MessageID(), 149) << what;
      EXPECT_EQ(e.Message(), kSetupFileCorruptOrWrongVerText);
    }
  };
  auto padded = IdBytes();
  padded[63] = 1;
  check149(padded, "non-zero padding");
  auto shortId = IdBytes();
  shortId.resize(63);
  check149(shortId, "short");
  auto other = IdBytes();
  // Index 30 is the q just before the closing bracket, so a single changed version letter is
  // enough to be refused.
  other[30] = 'r';
  check149(other, "other version");
  check149({}, "empty");
}

TEST(SetupDataID, UsesTheActiveLanguagesText) {
  TMemoryStream s(std::vector<uint8_t>(10, 0));
  TSetupDataReadOptions o;
  // The reader passes the message number to this function and uses the returned text in place of
  // the built-in one.
  o.MessageText = [](int id) { return "msg" + std::to_string(id); };
  try {
    ReadSetupDataID(s, o);
    FAIL();
  } catch (const ESetupDataError& e) {
    EXPECT_EQ(e.Message(), "msg149");
  }
}

// A minimal block 1 built by hand: a header whose counts are `counts`
// followed by the given record bytes and eight empty images.
std::vector<uint8_t> HandBlock1(const std::vector<std::pair<unsigned, int32_t>>& counts, const TFixtureBytes& records,
                                uint8_t compression = 3) {
  // The layout is 40 empty strings of four bytes each, 181 fixed bytes, the records and eight
  // image lengths of zero. No library data follows the images, which suits compression method 3
  // without encryption.
  TFixtureBytes fx;
  for (int i = 0; i < 40; ++i) fx.Str("");
  std::vector<uint8_t> fixed(181, 0);
  // Counts are stored as four bytes, low byte first, from offset 34 in order of kind: kind 7 lands
  // at 34 + 28 = 62. The detour through uint32_t lets a negative count be written, -1 as four FF
  // bytes.
  for (auto [kind, n] : counts)
    for (int i = 0; i < 4; ++i) fixed[34 + 4 * kind + i] = uint8_t(uint32_t(n) >> (8 * i));
  fixed[171] = compression;
  fx.Raw(fixed).Raw(records.b);
  for (int i = 0; i < 8; ++i) fx.U32(0);
  return fx.b;
}

// A file entry (kind 7) with the given NT minimum version.
void AddFileEntry(TFixtureBytes& fx, const std::string& dest, uint32_t ntVersion) {
  // The destination is the second of nine strings. The fields must be written in stored order and
  // width, since the reader has no marks to find its way back after a slip.
  fx.Str("").Str(dest);
  for (int i = 0; i < 7; ++i) fx.Str("");
  // The 9x minimum is fixed at 4.0 and plays no part for kXP; only the NT version decides whether
  // the record is kept.
  fx.U32(MakeWindowsVersion(4, 0)).U32(ntVersion).U16(0);  // MinVersion
  fx.Zeros(10);                                            // OnlyBelowVersion
  fx.U32(0).U32(0).U64(0).U16(0xFFFF).U32(0).U8(0);        // LocationEntry .. FileType
}

TEST(SetupDataReader, DropsRecordsThatFailTheVersionTestAndKeepsPositions) {
  TFixtureBytes records;
  AddFileEntry(records, "a", MakeWindowsVersion(5, 0));
  AddFileEntry(records, "b", 0);                         // not on NT
  AddFileEntry(records, "c", MakeWindowsVersion(6, 0));  // too low for XP
  AddFileEntry(records, "d", MakeWindowsVersion(4, 0));
  TMemoryStream block(HandBlock1({{seFile, 4}}, records));
  TSetupData data;
  TSetupDataReadOptions o;
  o.System = kXP;
  ReadSetupBlock1(block, data, o);
  ASSERT_EQ(data.FileEntries.size(), 2u);
  EXPECT_EQ(data.FileEntries[0].DestName, "a");
  EXPECT_EQ(data.FileEntries[1].DestName, "d");
  // The positions are indexes in the stream before filtering: a and d were records 0 and 3,
  // although they now sit at 0 and 1.
  EXPECT_EQ(data.StreamPositions[seFile], (std::vector<uint32_t>{0, 3}));
  // Dropped records are still read to their end, otherwise the next one would start at the wrong
  // byte.
  EXPECT_EQ(block.Position(), block.Size());

  TMemoryStream again(HandBlock1({{seFile, 4}}, records));
  o.ApplyVersionTest = false;
  ReadSetupBlock1(again, data, o);
  // The same data object is filled again and ends up with four entries, not six, so a read
  // replaces what was there.
  EXPECT_EQ(data.FileEntries.size(), 4u);
}

TEST(SetupDataReader, HookRunsAfterTheTypeEntries) {
  TFixtureBytes records;
  // one type entry, one component entry
  for (int i = 0; i < 4; ++i) records.Str("t");
  records.U32(MakeWindowsVersion(4, 0)).U32(MakeWindowsVersion(4, 0)).U16(0).Zeros(10).U8(0).U8(0).U64(0);
  for (int i = 0; i < 5; ++i) records.Str("c");
  records.U64(0).U32(0).U8(0).U32(MakeWindowsVersion(4, 0)).U32(MakeWindowsVersion(4, 0)).U16(0).Zeros(10).U8(0).U64(0);
  TMemoryStream block(HandBlock1({{seType, 1}, {seComponent, 1}}, records));
  TSetupData data;
  TSetupDataReadOptions o;
  o.System = kXP;
  // The checks inside the hook would be skipped silently if it never ran, so the flag is tested
  // afterwards.
  bool called = false;
  o.AfterTypeEntries = [&](TSetupData& d) {
    called = true;
    EXPECT_EQ(d.TypeEntries.size(), 1u);
    // The hook sees the types while the components are still unread, so it can act, or abort,
    // before they are loaded.
    EXPECT_TRUE(d.ComponentEntries.empty());
  };
  ReadSetupBlock1(block, data, o);
  EXPECT_TRUE(called);
  EXPECT_EQ(data.ComponentEntries.size(), 1u);
  EXPECT_EQ(data.ComponentEntries[0].Name, "c");
}

// Sizes from the data must lead to ECompressDataError, not to an allocation failure. With a count
// of 0x7FFFFFFF the 32 zero bytes after the header could pass for eight empty permission strings
// at most, and then the data is used up.
TEST(SetupDataReader, HostileCountsAndLengthsAreCorruptData) {
  struct Case { const char* what; std::vector<uint8_t> block; };
  TFixtureBytes hugeString;
  hugeString.U32(0xFFFFFFF0u).Str("x");  // a permission string claiming almost 4 GB
  TFixtureBytes none;
  const Case cases[] = {
      {"negative count", HandBlock1({{seLanguage, -1}}, none)},
      {"count beyond the data", HandBlock1({{sePermission, 0x7FFFFFFF}}, none)},
      {"string longer than the data", HandBlock1({{sePermission, 1}}, hugeString)},
  };
  for (const auto& c : cases) {
    TMemoryStream block(c.block);
    TSetupData data;
    EXPECT_THROW(ReadSetupBlock1(block, data), ECompressDataError) << c.what;
  }
}

TEST(SetupDataReader, LibraryBlobsFollowTheHeader) {
  struct Case { uint8_t method; bool encrypted; bool decomp; };
  const Case cases[] = {{0, false, false}, {1, false, true}, {2, true, true}, {3, true, false}};
  for (const auto& c : cases) {
    TSetupData d;
    d.Header.CompressionMethod = TSetupCompressionMethod(c.method);
    // Bit 41 marks the setup as encrypted and decides whether the encryption library is stored.
    d.Header.Options.SetBit(41, c.encrypted);
    // Both libraries are set in all cases, but they are stored only when the header calls for
    // them: the decompression library for methods 1 and 2, the encryption library when bit 41 is
    // set.
    d.DecompressionLibrary = "DECOMP";
    d.EncryptionLibrary = "CRYPT";
    d.WizardImages[7] = "BM-image";
    TMemoryStream out;
    WriteSetupBlock1(out, d);
    out.Write("trailing", 8);  // whatever follows is not read
    out.Seek(0);
    TSetupData r;
    ReadSetupBlock1(out, r);
    EXPECT_EQ(r.WizardImages[7], "BM-image");
    EXPECT_EQ(r.DecompressionLibrary, c.decomp ? "DECOMP" : "") << int(c.method);
    EXPECT_EQ(r.EncryptionLibrary, c.encrypted ? "CRYPT" : "") << int(c.method);
    // The eight trailing bytes must be left over. A reader that expected a library the writer had
    // left out would eat into them.
    EXPECT_EQ(out.Remaining(), 8u);
  }
}

// A data set with at least one record of every kind, values spread over the fields.
TSetupData SampleData() {
  TSetupData d;
  d.Header.AppName = "Demo";
  d.Header.AppId = "DemoId";
  d.Header.CompressionMethod = cmLZMA;
  // The records below reuse this minimum. A zero NT version would make the reader drop them on
  // kXP, and the round trip would lose entries.
  d.Header.MinVersion = {MakeWindowsVersion(4, 0), MakeWindowsVersion(4, 0), 0};
  d.Header.Options.Include(TSetupHeaderOption::Uninstallable);
  // The length 4 is needed because the name holds zero bytes; without it the string would end
  // after the E.
  d.LanguageEntries.push_back({"english", std::string("E\0n\0", 4), "Tahoma", "", "", "", "MSGS", "", "", "", 1033, 0, 8, 29, 12, 8});
  d.CustomMessageEntries.push_back({"Hello", "Hello %1", -1});
  d.PermissionEntries.push_back({std::string(20, '\1')});
  TSetupTypeEntry t;
  t.Name = "full";
  t.MinVersion = d.Header.MinVersion;
  d.TypeEntries.push_back(t);
  TSetupComponentEntry c;
  c.Name = "main";
  c.Types = "full";
  c.MinVersion = d.Header.MinVersion;
  c.ExtraDiskSpaceRequired = 100;
  c.Options.Include(TSetupComponentOption::Fixed);
  d.ComponentEntries.push_back(c);
  TSetupTaskEntry task;
  task.Name = "icons";
  task.MinVersion = d.Header.MinVersion;
  d.TaskEntries.push_back(task);
  TSetupDirEntry dir;
  dir.DirName = "{app}\\data";
  dir.MinVersion = d.Header.MinVersion;
  d.DirEntries.push_back(dir);
  TSetupFileEntry f;
  f.DestName = "{app}\\a.txt";
  f.Components = "main";
  // Refers to the first file location entry, which is added further down.
  f.LocationEntry = 0;
  f.MinVersion = d.Header.MinVersion;
  f.Options.Include(TSetupFileOption::IgnoreVersion);
  d.FileEntries.push_back(f);
  TSetupFileLocationEntry loc;
  loc.DataSize = 1234;
  loc.LocationFlags.Include(TSetupFileLocationFlag::ChunkCompressed);
  d.FileLocationEntries.push_back(loc);
  TSetupIconEntry icon;
  icon.IconName = "{group}\\Demo";
  icon.MinVersion = d.Header.MinVersion;
  d.IconEntries.push_back(icon);
  TSetupIniEntry ini;
  ini.Filename = "{app}\\demo.ini";
  ini.MinVersion = d.Header.MinVersion;
  d.IniEntries.push_back(ini);
  TSetupRegistryEntry reg;
  reg.Subkey = "Software\\Demo";
  reg.RootKey = 0x80000001u;
  reg.MinVersion = d.Header.MinVersion;
  d.RegistryEntries.push_back(reg);
  TSetupDeleteEntry del;
  del.Name = "{app}\\*.tmp";
  del.MinVersion = d.Header.MinVersion;
  d.InstallDeleteEntries.push_back(del);
  d.UninstallDeleteEntries.push_back(del);
  TSetupRunEntry run;
  run.Filename = "{app}\\demo.exe";
  run.MinVersion = d.Header.MinVersion;
  d.RunEntries.push_back(run);
  d.UninstallRunEntries.push_back(run);
  d.WizardImages[0] = "BMlarge";
  return d;
}

TEST(SetupDataReader, FullRoundTripIsByteIdentical) {
  TSetupData d = SampleData();
  TMemoryStream b1, b2;
  WriteSetupBlock1(b1, d);
  WriteFileLocationBlock(b2, d);
  b1.Seek(0);
  b2.Seek(0);
  TSetupData r;
  TSetupDataReadOptions o;
  o.System = kXP;
  ReadSetupBlock1(b1, r, o);
  ReadFileLocationBlock(b2, r);
  EXPECT_EQ(b1.Remaining(), 0u);
  // The sample never sets the header's counts, so matching ones show that the writer took them
  // from the lists.
  ForEachEntryKind([&](auto kind) {
    EXPECT_EQ(r.Entries<kind>().size(), d.Entries<kind>().size()) << kind;
    EXPECT_EQ(r.Header.EntryCount(kind), int32_t(d.Entries<kind>().size())) << kind;
  });
  EXPECT_EQ(r.LanguageEntries[0].LanguageName, std::string("E\0n\0", 4));
  EXPECT_EQ(r.FileLocationEntries[0].DataSize, 1234);
  // Writing the result again and comparing bytes also covers the fields that are not checked one
  // by one. It works only because no record was filtered out while reading.
  TMemoryStream c1, c2;
  WriteSetupBlock1(c1, r);
  WriteFileLocationBlock(c2, r);
  EXPECT_EQ(c1.Data(), b1.Data());
  EXPECT_EQ(c2.Data(), b2.Data());
}

TEST(SetupDataReader, EveryTruncationIsCorruptData) {
  TSetupData d = SampleData();
  TMemoryStream b1;
  WriteSetupBlock1(b1, d);
  const auto& full = b1.Data();
  // Tries each proper prefix, from no bytes at all to one byte short, so a cut inside any field or
  // between two records has to be noticed.
  for (size_t n = 0; n < full.size(); ++n) {
    TMemoryStream cut(std::vector<uint8_t>(full.begin(), full.begin() + n));
    TSetupData r;
    EXPECT_THROW(ReadSetupBlock1(cut, r), ECompressDataError) << n;
  }
}

// A stand-in block format for LoadSetupData: a 32-bit length, then the content.
TBlockReaderFactory LengthPrefixedBlocks() {
  // Each call opens the block at the file's current position and leaves the file right behind it,
  // so the next call finds the next block.
  return [](TByteStream& file) -> std::unique_ptr<TByteStream> {
    uint8_t len[4];
    ReadRecordBytes(file, len, 4);
    uint32_t n = uint32_t(test::LE(std::vector<uint8_t>(len, len + 4), 0, 4));
    // Checked before the vector is created, so a wrong length cannot cause a huge allocation.
    if (n > file.Remaining()) throw ECompressDataError("Compressed block is corrupted");
    std::vector<uint8_t> content(n);
    ReadRecordBytes(file, content.data(), n);
    return std::make_unique<TMemoryStream>(std::move(content));
  };
}
TBlockWriteFn LengthPrefixedWriter() {
  // The counterpart of LengthPrefixedBlocks; both must agree on four length bytes, low byte first.
  return [](TByteStream& out, const std::vector<uint8_t>& content) {
    TFixtureBytes len;
    len.U32(uint32_t(content.size()));
    out.Write(len.b.data(), 4);
    out.Write(content.data(), uint32_t(content.size()));
  };
}

TEST(SetupDataReader, LoadSetupDataReadsAtTheOffsetAndReports148) {
  TSetupData d = SampleData();
  TMemoryStream file;
  file.Write("loader-bytes", 12);
  // Writing starts at the current position, so the identification lands at offset 12, right behind
  // the loader bytes, and loading has to be given that offset.
  SaveSetupData(file, d, LengthPrefixedWriter());
  TSetupDataReadOptions o;
  o.System = kXP;
  o.OpenBlock = LengthPrefixedBlocks();
  TSetupData r;
  LoadSetupData(file, 12, r, o);
  EXPECT_EQ(r.Header.AppName, "Demo");
  EXPECT_EQ(r.FileLocationEntries.size(), 1u);

  // Cut the second block short: the records run past it.
  auto bytes = file.Data();
  // The stored length of the second block still names the full size, so the block reader finds
  // three bytes too few and raises ECompressDataError. LoadSetupData has to turn that into message
  // 148.
  bytes.resize(bytes.size() - 3);
  TMemoryStream damaged(bytes);
  try {
    LoadSetupData(damaged, 12, r, o);
    FAIL();
  } catch (const ESetupDataError& e) {
    EXPECT_EQ(e.MessageID(), 148);
    EXPECT_EQ(e.Message(), kSetupFileCorruptText);
  }
  // An abort raised by the hook passes unchanged.
  o.AfterTypeEntries = [](TSetupData&) { throw EAbort(); };
  TMemoryStream again(file.Data());
  EXPECT_THROW(LoadSetupData(again, 12, r, o), EAbort);
}

TEST(SetupData, ComponentAndTypeSizes) {
  TSetupData d;
  d.FileLocationEntries.resize(2);
  d.FileLocationEntries[0].DataSize = 1000;
  d.FileLocationEntries[1].DataSize = 20;
  auto file = [](const char* comps, int32_t loc, int64_t ext, const char* tasks = "") {
    TSetupFileEntry f;
    f.Components = comps;
    f.LocationEntry = loc;
    f.ExternalSize = ext;
    f.Tasks = tasks;
    return f;
  };
  // Main counts only location 0, so 1000 plus its extra 5 gives 1005; its other file is tied to a
  // task and left out. Help adds location 1 and the external file, 20 + 300 = 320. A file without
  // components counts for neither.
  d.FileEntries = {file("main", 0, 0), file("help", 1, 0), file("help", -1, 300), file("main", 1, 0, "t"),
                   file("", 1, 0)};
  TSetupComponentEntry main, help;
  main.Name = "main";
  main.Types = "full,compact";
  main.Options.Include(TSetupComponentOption::Fixed);
  main.ExtraDiskSpaceRequired = 5;
  help.Name = "help";
  help.Types = "full, custom";
  d.ComponentEntries = {main, help};
  TSetupTypeEntry full, compact, custom;
  full.Name = "Full";
  compact.Name = "compact";
  custom.Name = "custom";
  custom.Options.Include(TSetupTypeOption::CustomSetupType);
  d.TypeEntries = {full, compact, custom};
  // A simple evaluator: the expression is one component name.
  ComputeComponentSizes(d, [](const std::string& expr, const std::string& comp) { return expr == comp; });
  EXPECT_EQ(d.ComponentEntries[0].Size, 1005);
  EXPECT_EQ(d.ComponentEntries[1].Size, 320);
  // Must come after ComputeComponentSizes, because it adds up the component sizes: 1005 + 320 =
  // 1325 for the full type.
  ComputeTypeSizes(d);
  EXPECT_EQ(d.TypeEntries[0].Size, 1325);  // type names compare case-insensitively
  EXPECT_EQ(d.TypeEntries[1].Size, 1005);
  EXPECT_EQ(d.TypeEntries[2].Size, 0);     // custom: only fixed components count, help is not fixed
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

TEST(SetupDataBlocks, LZMABlocksRoundTripAndDamageGives148) {
  TSetupData d = SampleData();
  TMemoryStream file;
  SaveSetupData(file, d);  // LZMA blocks
  TSetupData r;
  TSetupDataReadOptions o;
  o.System = kXP;
  LoadSetupData(file, 0, r, o);
  EXPECT_EQ(r.Header.AppId, "DemoId");
  EXPECT_EQ(r.FileLocationEntries.size(), 1u);
  EXPECT_EQ(r.WizardImages[0], "BMlarge");

  // Any flipped byte behind the identification is caught by a CRC or the decoder.
  for (size_t at : {size_t(64), size_t(70), size_t(80), file.Data().size() - 1}) {
    auto bytes = file.Data();
    bytes[at] ^= 0x40;
    TMemoryStream damaged(bytes);
    try {
      LoadSetupData(damaged, 0, r, o);
      ADD_FAILURE() << at;
    } catch (const ESetupDataError& e) {
      EXPECT_EQ(e.MessageID(), 148) << at;
    }
  }
}

}  // namespace
}  // namespace orvo
