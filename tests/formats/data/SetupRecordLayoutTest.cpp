// Every record's field table against the stored layouts: string counts, fixed
// sizes, version data offsets, and fixed fields covering each byte exactly once.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "formats/SetupData.h"
#include "formats/SetupRecordFields.h"

namespace orvo {
namespace {

// Counts strings and marks the fixed-part bytes each field claims.
struct TCoverage {
  unsigned strings = 0;
  // How many fields claim each byte: 0 marks a gap, 2 or more an overlap.
  std::vector<int> bytes;
  std::map<std::string, uint32_t> offsets;
  std::vector<std::string> names;
  explicit TCoverage(uint32_t fixed) : bytes(fixed, 0) {}
  // The fatal assertion leaves only this function: a field reaching past the fixed part is
  // reported under its name and its excess bytes are never written, while the visit goes on to the
  // next field.
  void Mark(uint32_t offset, uint32_t size, const char* name) {
    offsets[name] = offset;
    for (uint32_t i = 0; i < size; ++i) {
      ASSERT_LT(offset + i, bytes.size()) << name;
      bytes[offset + i]++;
    }
  }
  // Names are kept in visiting order, so an index into them is the position of the string in the
  // record.
  void String(const char* name, std::string&) { ++strings; names.push_back(name); }
  // The width comes from the member's C++ type, so a member declared wider than its stored form
  // shows up as an overlap or an overrun. A bool counts as one byte because the language doesn't
  // fix its size.
  template <class T>
  void Field(uint32_t o, const char* n, T&) { Mark(o, std::is_same_v<T, bool> ? 1 : sizeof(T), n); }
  // Ten is the stored size; sizeof could include padding at the end of the struct.
  void Version(uint32_t o, const char* n, TSetupVersionData&) { Mark(o, 10, n); }
  template <size_t N>
  void Bytes(uint32_t o, const char* n, std::array<uint8_t, N>&) { Mark(o, N, n); }
  // Rounds the bits up to whole bytes: 8 options take 15 / 8 = 1 byte, 9 take 16 / 8 = 2.
  template <unsigned B, class E, class Names>
  void Options(uint32_t o, const char* n, TOptionSet<B, E>&, const Names&) { Mark(o, (B + 7) / 8, n); }
  void LeadBytes(uint32_t o, const char* n, TLeadByteSet&) { Mark(o, 32, n); }
};

struct TExpected {
  unsigned N, F;
  // -1 in both means that the kind has no version data.
  int minOffset, onlyBelowOffset;
};
// The stored layouts, kind by kind.
const TExpected kExpected[16] = {
    {10, 24, -1, -1}, {2, 4, -1, -1},  {1, 0, -1, -1},   {4, 30, 0, 10},   {5, 42, 13, 23}, {6, 26, 5, 15},
    {7, 27, 4, 14},   {9, 43, 0, 10},  {0, 69, -1, -1},  {12, 32, 0, 10},  {10, 21, 0, 10}, {9, 29, 0, 10},
    {7, 21, 0, 10},   {7, 21, 0, 10},  {12, 26, 0, 10},  {12, 26, 0, 10},
};

// The record is taken by value so that a temporary can be passed and still be visited as a
// modifiable object. Its contents don't matter, only the names, offsets and types that the visit
// reports.
template <class R>
void CheckCoverage(R record, unsigned n, unsigned f, int minOff, int obOff, const char* what) {
  TCoverage c(f);
  VisitRecord(c, record);
  EXPECT_EQ(c.strings, n) << what;
  for (unsigned i = 0; i < f; ++i) EXPECT_EQ(c.bytes[i], 1) << what << " byte " << i;
  if (minOff >= 0) {
    EXPECT_EQ(c.offsets["MinVersion"], unsigned(minOff)) << what;
    EXPECT_EQ(c.offsets["OnlyBelowVersion"], unsigned(obOff)) << what;
  } else {
    EXPECT_EQ(c.offsets.count("MinVersion"), 0u) << what;
  }
}

// Two sources must agree with the expected numbers: the layout table, and the field list as the
// visitor walks it. Changing one without the other fails here.
TEST(SetupRecordLayout, EveryKindMatchesItsStoredLayout) {
  ForEachEntryKind([](auto kind) {
    const TExpected& e = kExpected[kind];
    const TSetupEntryLayout& l = kSetupEntryLayouts[kind];
    EXPECT_EQ(l.NumStrings, e.N) << kind;
    EXPECT_EQ(l.FixedSize, e.F) << kind;
    EXPECT_EQ(l.MinVersionOffset, e.minOffset) << kind;
    EXPECT_EQ(l.OnlyBelowVersionOffset, e.onlyBelowOffset) << kind;
    CheckCoverage(TSetupEntryOf<kind>{}, e.N, e.F, e.minOffset, e.onlyBelowOffset, l.Name);
  });
}

TEST(SetupRecordLayout, HeaderHasFortyStringsAndA181BytePart) {
  TSetupHeader h;
  TCoverage c(181);
  VisitRecord(c, h);
  EXPECT_EQ(c.strings, 40u);
  for (unsigned i = 0; i < 181; ++i) EXPECT_EQ(c.bytes[i], 1) << "byte " << i;
  // Spot checks of named positions.
  EXPECT_EQ(c.names[22], "CompiledCodeText");
  EXPECT_EQ(c.names[28], "ExternalDataFile");
  EXPECT_EQ(c.names[39], "ToolbarOfferImage");
  // File locations are kind 8, and the counts start at 34, so this one lies at 34 + 4 * 8 = 66.
  EXPECT_EQ(c.offsets["NumFileLocationEntries"], 66u);
  EXPECT_EQ(c.offsets["PasswordSalt"], 146u);
  EXPECT_EQ(c.offsets["Options"], 172u);
  EXPECT_EQ(c.offsets["LicenseCheckBox"], 180u);
}

TEST(SetupRecordLayout, HeaderEntryCountsFollowKindOrder) {
  TSetupHeader h;
  // EntryCount returns a reference to the named member, so values written by kind number must be
  // readable by name: kind 8 receives 108. Valid kinds are 0 to 15, and 16 throws.
  for (unsigned k = 0; k < 16; ++k) h.EntryCount(k) = int32_t(100 + k);
  EXPECT_EQ(h.NumLanguageEntries, 100);
  EXPECT_EQ(h.NumFileLocationEntries, 108);
  EXPECT_EQ(h.NumUninstallRunEntries, 115);
  EXPECT_THROW(h.EntryCount(16), Exception);
}

TEST(SetupRecordLayout, OptionNamesFindTheirBits) {
  // The lower-case spelling must find the same bit as "Uninstallable", so the lookup ignores case.
  // An unknown name gives -1, which can't be confused with bit 0.
  EXPECT_EQ(FindOptionBit(kSetupHeaderOptionNames, "uninstallable"), 1);
  EXPECT_EQ(FindOptionBit(kSetupHeaderOptionNames, "EncryptionUsed"), 41);
  EXPECT_EQ(FindOptionBit(kSetupHeaderOptionNames, "ChangesEnvironment"), 42);
  EXPECT_EQ(FindOptionBit(kSetupFileOptionNames, "CreateAllSubDirs"), 25);
  EXPECT_EQ(FindOptionBit(kSetupFileLocationFlagNames, "ChunkCompressed"), 7);
  EXPECT_EQ(FindOptionBit(kSetupRegistryOptionNames, "DontCreateKey"), 9);
  EXPECT_EQ(FindOptionBit(kSetupRunOptionNames, "HideWizard"), 6);
  EXPECT_EQ(FindOptionBit(kSetupHeaderOptionNames, "NoSuchOption"), -1);
}

}  // namespace
}  // namespace orvo
