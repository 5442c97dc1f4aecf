// orvo-pack inspect FILE: JSON of a setup data stream (a "-0.bin" file or the
// setup data inside a loader executable) or of any other file an inspector
// registered in PackInspector.h recognizes.
#include <cstdio>

#include "PackCommand.h"
#include "InspectFormats.h"
#include "PackInspector.h"
#include "SetupDataLocator.h"
#include "base/Utf.h"
#include "formats/SetupDataBlocks.h"

namespace orvo::pack {
namespace {

// Starts from the generic record JSON and overwrites one field. A name with an odd byte count
// cannot be whole UTF-16 units, so it keeps what RecordJson produced.
TJson LanguageJson(const TSetupLanguageEntry& e) {
  TJson j = RecordJson(e);
  // The display name is stored as UTF-16LE; show it as text.
  if (e.LanguageName.size() % 2 == 0) {
    std::u16string w;
    // Joins two bytes into one unit, low byte first: 0x41 0x00 becomes 0x0041, "A". The uint8_t
    // casts keep bytes from 0x80 up from sign-extending into the high half.
    for (size_t i = 0; i < e.LanguageName.size(); i += 2)
      w.push_back(char16_t(uint8_t(e.LanguageName[i]) | uint8_t(e.LanguageName[i + 1]) << 8));
    j["LanguageName"] = Utf16ToUtf8(w);
  }
  return j;
}

TJson SetupDataJson(const TSetupData& d, uint64_t offset) {
  TJson j = TJson::object();
  j["kind"] = "setup-data";
  j["SetupDataOffset"] = offset;
  j["Header"] = RecordJson(d.Header);
  // The callback gets the kind as a compile-time constant, which lets it serve as a template
  // argument of Entries and in if constexpr. A kind without entries still gets its key, with an
  // empty array.
  ForEachEntryKind([&](auto kind) {
    TJson list = TJson::array();
    for (const auto& e : d.Entries<kind>()) {
      if constexpr (kind == seLanguage) list.push_back(LanguageJson(e));
      else list.push_back(RecordJson(e));
    }
    j[kSetupEntryLayouts[kind].Name] = list;
  });
  TJson images = TJson::array();
  for (const auto& image : d.WizardImages) images.push_back(ByteStringJson(image));
  j["WizardImages"] = images;
  // The two library keys are absent from the JSON when the package stores no such library.
  if (!d.DecompressionLibrary.empty()) j["DecompressionLibrary"] = ByteStringJson(d.DecompressionLibrary);
  if (!d.EncryptionLibrary.empty()) j["EncryptionLibrary"] = ByteStringJson(d.EncryptionLibrary);
  return j;
}

bool DetectSetupData(TByteStream& file) { return FindSetupDataOffset(file).has_value(); }

TJson InspectSetupData(TByteStream& file) {
  auto offset = FindSetupDataOffset(file);
  if (!offset) throw Exception("no setup data found");
  TSetupData data;
  TSetupDataReadOptions options;
  options.ApplyVersionTest = false;  // show every stored record
  LoadSetupData(file, *offset, data, options);
  return SetupDataJson(data, *offset);
}

const TPackInspectorRegistration kSetupDataInspector({"setup-data", DetectSetupData, InspectSetupData});
// The messages and uninstall log views (InspectFormats.h), registered here so
// that the order of detection is fixed.
const TPackInspectorRegistration kMessagesInspector({"messages", DetectMessagesFile, InspectMessagesFile});
// Static objects of one source file are constructed top to bottom, so these three are asked in the
// order setup data, messages, uninstall log. Moving a definition can change which one claims a
// file that several accept.
const TPackInspectorRegistration kUninstallLogInspector({"uninstall-log", DetectUninstallLog, InspectUninstallLog});

int RunInspect(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: orvo-pack inspect FILE\n");
    return kExitUsage;
  }
  auto file = OpenFileStream(args[0], FileOpenMode::Read);
  for (const auto& inspector : PackInspectors()) {
    file->Seek(0);
    if (!inspector.detect(*file)) continue;
    // detect may have moved the stream, so it is rewound again before the real reading.
    file->Seek(0);
    TJson j;
    // The first inspector that accepts the file decides: if its reading fails, the error gets the
    // file name in front and no later inspector is tried.
    try {
      j = inspector.inspect(*file);
    } catch (const Exception& e) {
      throw Exception(args[0] + ": " + e.Message());
    }
    // The replace handler turns invalid UTF-8 into U+FFFD, where the default handler would throw.
    std::printf("%s\n", j.dump(2, ' ', false, TJson::error_handler_t::replace).c_str());
    return kExitOk;
  }
  std::fprintf(stderr, "orvo-pack inspect: %s: not a file orvo-pack can inspect\n", args[0].c_str());
  return kExitFailure;
}

const TPackCommandRegistration kInspect({"inspect", "print a package's setup data (or a messages file, log) as JSON",
                                         "usage: orvo-pack inspect FILE\n\n"
                                         "Prints JSON for a setup data stream (a -0.bin file or a loader\n"
                                         "executable), a messages block or file with the \"OMsg\" tail, or an\n"
                                         "uninstall log: every field by its name.\n\n"
                                         "options:\n"
                                         "  -h, --help  print this text",
                                         RunInspect});

}  // namespace
}  // namespace orvo::pack
