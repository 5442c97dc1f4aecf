// What inspect prints for a record reads back, through the project file's
// reader, into the same record: the two sides use the same field names and
// value forms. Checked for every kind, with every field set.
#include <gtest/gtest.h>

#include "RecordFromJson.h"
#include "RecordJson.h"
#include "formats/SetupData.h"
#include "formats/SetupRecordIO.h"

namespace orvo::pack {
namespace {

// Gives every field a distinct non-default value that JSON can carry.
struct TFill {
  // Shared by the methods below, so neighbouring fields get different values and two fields
  // swapped by the reader or printer would show up.
  int n = 1;
  void String(const char*, std::string& s) { s = "text " + std::to_string(n++); }
  template <class T>
  void Field(uint32_t, const char*, T& v) {
    // A bool can differ from its default only as true. Numbers run from 1 to 100 (n = 99 gives
    // 100, n = 100 gives 1), so they are never zero and fit even a signed byte.
    if constexpr (std::is_same_v<T, bool>) v = true;
    else v = static_cast<T>(static_cast<std::conditional_t<std::is_enum_v<T>, uint8_t, T>>(n++ % 100 + 1));
  }
  void Version(uint32_t, const char*, TSetupVersionData& v) {
    v = {MakeWindowsVersion(4, 10, 2222), MakeWindowsVersion(5, 1, 2600), uint16_t(0x0200 + n++)};
  }
  template <size_t N>
  void Bytes(uint32_t, const char*, std::array<uint8_t, N>& b) {
    // Steps of 17 wrapping at 256 make the bytes within an array differ, so a changed order is
    // noticed; n moves on once per array.
    for (size_t i = 0; i < N; ++i) b[i] = uint8_t(n + i * 17);
    ++n;
  }
  template <unsigned B, class E, size_t NN>
  void Options(uint32_t, const char*, TOptionSet<B, E>& set, const std::array<const char*, NN>&) {
    set.SetBit(0, true);
    set.SetBit(B - 1, true);  // a bit without a name: printed and read by number
    // The third bit moves with n, so different sets exercise different bits; it may coincide with
    // one already set.
    set.SetBit(unsigned(n++) % B, true);
  }
  void LeadBytes(uint32_t, const char*, TLeadByteSet& set) { set.AddRange(0x81, 0x9F); }
};

template <class R>
std::vector<uint8_t> Stored(const R& r, uint32_t n, uint32_t f) {
  // Comparing the stored bytes covers the whole record without needing an equality operator for
  // each type.
  TMemoryStream out;
  WriteRecord(out, r, n, f);
  return out.Data();
}

template <class R>
void CheckRoundTrip(uint32_t numStrings, uint32_t fixedSize, const char* what) {
  R original;
  TFill fill;
  VisitRecord(fill, original);
  TJson j = RecordJson(original);
  TProjectErrors errors("test.json");
  R back;
  TRecordFromJson reader(j, what, errors);
  VisitRecord(reader, back);
  // Fields the reader was never asked for can be known only once the visit is over, so Finish must
  // come after VisitRecord.
  reader.Finish();
  EXPECT_EQ(Stored(back, numStrings, fixedSize), Stored(original, numStrings, fixedSize)) << what;
}

TEST(RecordJson, InspectOutputReadsBackAsTheSameRecord) {
  CheckRoundTrip<TSetupHeader>(kSetupHeaderStrings, kSetupHeaderFixedSize, "Header");
  // The kind arrives as a compile-time constant: it indexes the layout table and also selects the
  // record type as a template argument.
  ForEachEntryKind([](auto kind) {
    const auto& l = kSetupEntryLayouts[kind];
    CheckRoundTrip<TSetupEntryOf<kind>>(l.NumStrings, l.FixedSize, l.Name);
  });
}

TEST(RecordJson, ValueForms) {
  TSetupFileEntry e;
  e.Options.Include(TSetupFileOption::IgnoreVersion);
  // Bit 8 has no option name, so it is expected as a number.
  e.Options.SetBit(8, true);
  // The service pack holds the major number in the high byte and the minor in the low one: 0x0401
  // prints as "4.1".
  e.MinVersion = {MakeWindowsVersion(4, 0), MakeWindowsVersion(5, 0, 2195), 0x0401};
  TJson j = RecordJson(e);
  EXPECT_EQ(j["Options"], TJson::array({8, "IgnoreVersion"}));
  EXPECT_EQ(j["MinVersion"]["NTVersion"], "5.0.2195");
  EXPECT_EQ(j["MinVersion"]["NTServicePack"], "4.1");
  // The explicit length keeps the embedded null, which forces the hex form. Valid UTF-8 stays
  // plain text, and long binary content is reduced to a digest.
  EXPECT_EQ(ByteStringJson(std::string("a\0b", 3)), TJson({{"hex", "610062"}}));
  EXPECT_EQ(ByteStringJson("\xC3\xA4"), "\xC3\xA4");
  EXPECT_TRUE(ByteStringJson(std::string(2000, '\1')).contains("md5"));
}

TEST(RecordJson, ReaderErrorsNameTheField) {
  struct Case { const char* json; const char* message; };
  const Case cases[] = {
      {R"({"DestName": 1})", "test.json: FileEntries[0].DestName: expected a string"},
      {R"({"Attribs": -1})", "test.json: FileEntries[0].Attribs: number out of range"},
      {R"({"PermissionsEntry": 40000})", "test.json: FileEntries[0].PermissionsEntry: number out of range"},
      {R"({"Options": ["Nope"]})", "test.json: FileEntries[0].Options: unknown option \"Nope\""},
      {R"({"Options": [32]})", "test.json: FileEntries[0].Options: bit number 32 is outside the set's 32 bits"},
      {R"({"MinVersion": "5.x"})", "test.json: FileEntries[0].MinVersion: expected a Windows version"},
      {R"({"MinVersion": {"NTServicePack": "x"}})", "test.json: FileEntries[0].MinVersion.NTServicePack: expected"},
      {R"({"DestNmae": "x"})", "test.json: FileEntries[0].DestNmae: unknown field"},
  };
  TProjectErrors errors("test.json");
  for (const auto& c : cases) {
    TJson j = TJson::parse(c.json);
    TSetupFileEntry e;
    try {
      TRecordFromJson r(j, "FileEntries[0]", errors);
      VisitRecord(r, e);
      r.Finish();
      // Reached only when the reader accepted the bad input without throwing.
      ADD_FAILURE() << c.json;
    } catch (const Exception& ex) {
      // A prefix test: the expected text must start the message, but may leave out its end.
      EXPECT_EQ(ex.Message().rfind(c.message, 0), 0u) << ex.Message();
    }
  }
}

}  // namespace
}  // namespace orvo::pack
