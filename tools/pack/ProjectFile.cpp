/*
 * Turns the JSON text of a project into a checked TProject, stopping with an exception at the
 * first problem. Each JSON object gets its own TRecordFromJson: project-only keys are taken first,
 * VisitRecord then fills the record's fields, and Finish rejects what is left over. Most lists go
 * straight into p.Data, while languages and files are kept apart with their project settings.
 * Languages are read before custom messages, which look them up by name, and references between
 * lists are checked once the lists are complete.
 */
#include "ProjectFile.h"

#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "EntryConditions.h"
#include "RecordFromJson.h"
#include "RecordJson.h"
#include "base/Exception.h"

namespace orvo::pack {
namespace {

// Applied before the JSON is read, so a record that gives no MinVersion keeps this one.
const TSetupVersionData kDefaultMinVersion{MakeWindowsVersion(4, 0), MakeWindowsVersion(4, 0), 0};

template <class R>
void SetDefaultVersion(R& r) {
  // Record kinds without a MinVersion field compile to an empty function, which lets ReadEntryList
  // call this for whatever kind it reads.
  if constexpr (requires { r.MinVersion; }) r.MinVersion = kDefaultMinVersion;
}

// Reads a list of records of one kind; `extra` reads project-only keys of each item.
template <unsigned Kind, class Extra>
void ReadEntryList(TRecordFromJson& top, TSetupData& data, const TProjectErrors& errors, Extra&& extra) {
  const char* listName = kSetupEntryLayouts[Kind].Name;
  const TJson* list = top.Take(listName);
  // A missing list is the same as an empty one; the caller decides whether that is acceptable, as
  // it does for languages.
  if (!list) return;
  if (!list->is_array()) errors.Fail(listName, "expected a list");
  for (size_t i = 0; i < list->size(); ++i) {
    TRecordFromJson item((*list)[i], std::string(listName) + "[" + std::to_string(i) + "]", errors);
    TSetupEntryOf<Kind> e;
    SetDefaultVersion(e);
    // The callback runs before VisitRecord so that it can reject or take keys first. When it
    // returns false, the item is not stored here and the callback must have read the record's
    // fields itself, or Finish would report them as unknown.
    if (extra(item, e)) {
      VisitRecord(item, e);
      data.Entries<Kind>().push_back(std::move(e));
    }
    item.Finish();
  }
}

// LicenseFile, InfoBeforeFile and InfoAfterFile of the header or a language.
TProjectTextFiles TakeTextFiles(TRecordFromJson& r) {
  TProjectTextFiles t;
  t.LicenseFile = r.TakeString("LicenseFile");
  t.InfoBeforeFile = r.TakeString("InfoBeforeFile");
  t.InfoAfterFile = r.TakeString("InfoAfterFile");
  return t;
}

// A text comes from its field or from its file, not both.
template <class R>
void CheckTextSources(const TRecordFromJson& r, const TProjectTextFiles& t, const R& record) {
  // This compares the record's text as already read, so it has to run after VisitRecord. Either
  // source alone, or neither, is accepted.
  auto one = [&](const std::string& file, const std::string& text, const char* fileField, const char* textField) {
    if (!file.empty() && !text.empty())
      r.Fail(fileField, std::string("give ") + textField + " or " + fileField + ", not both");
  };
  one(t.LicenseFile, record.LicenseText, "LicenseFile", "LicenseText");
  one(t.InfoBeforeFile, record.InfoBeforeText, "InfoBeforeFile", "InfoBeforeText");
  one(t.InfoAfterFile, record.InfoAfterText, "InfoAfterFile", "InfoAfterText");
}

// Gives the method's stored number, so "bzip2" becomes 2. Fail does not return, which is why no
// value follows it. The comparison is exact: "LZMA" is rejected.
uint8_t CompressionMethodByName(TRecordFromJson& r, const std::string& name) {
  if (name == "stored") return 0;
  if (name == "zlib") return 1;
  if (name == "bzip2") return 2;
  if (name == "lzma") return 3;
  r.Fail("Method", "expected \"lzma\", \"zlib\", \"bzip2\" or \"stored\"");
}

}  // namespace

TProject ParseProjectFile(const std::string& text, const std::string& path) {
  TProjectErrors errors(path);
  TJson root;
  try {
    root = TJson::parse(text);
  } catch (const TJson::parse_error& e) {
    errors.Fail("", std::string("not valid JSON: ") + e.what());
  }
  TProject p;
  p.Path = path;
  // "work/demo.json" gives the folder "work" and "demo.json" gives ".". For "/demo.json" the part
  // before the slash is empty, so the root folder is put in its place.
  size_t slash = path.find_last_of('/');
  p.Folder = slash == std::string::npos ? "." : path.substr(0, slash);
  if (p.Folder.empty()) p.Folder = "/";

  // The reader keeps references to root and errors, so both must outlive it.
  TRecordFromJson top(root, "", errors);

  if (const TJson* h = top.Take("Header")) {
    TRecordFromJson r(*h, "Header", errors);
    // Both defaults are set before VisitRecord, which replaces them only where the project gives
    // the field.
    p.Data.Header.MinVersion = kDefaultMinVersion;
    // The uninstaller and its log go beside the application unless the project says otherwise.
    p.Data.Header.UninstallFilesDir = "{app}";
    // Take serves here as a test for presence: a count given by hand could disagree with the list
    // it describes.
    for (unsigned k = 0; k < kSetupEntryKindCount; ++k)
      if (r.Take(std::string("Num") + (kSetupEntryLayouts[k].Name)))
        r.Fail(std::string("Num") + kSetupEntryLayouts[k].Name, "entry counts are taken from the lists");
    for (const char* derived : {"CompressionMethod", "PasswordHash", "PasswordSalt", "SliceCountPerDisk", "CompiledCodeText"})
      if (r.Take(derived))
        r.Fail(derived, "set through \"Compression\", \"Password\", \"Output\" or \"Script\" instead");
    // Taken before VisitRecord and checked after it, because the check needs the texts the record
    // ended up with.
    p.TextFiles = TakeTextFiles(r);
    VisitRecord(r, p.Data.Header);
    CheckTextSources(r, p.TextFiles, p.Data.Header);
    r.Finish();
  } else {
    errors.Fail("Header", "missing (the setup header with at least AppName, AppVerName, AppId and DefaultDirName)");
  }
  const TSetupHeader& h = p.Data.Header;
  if (h.AppName.empty()) errors.Fail("Header.AppName", "must not be empty");
  if (h.AppId.empty() || h.AppId.size() > 127) errors.Fail("Header.AppId", "must be 1 to 127 characters");

  if (const TJson* c = top.Take("Compression")) {
    TRecordFromJson r(*c, "Compression", errors);
    // A block without "Method" means lzma, the same as the default that stays in place when the
    // whole block is absent.
    p.CompressionMethod = CompressionMethodByName(r, r.TakeString("Method", "lzma"));
    if (const TJson* level = r.Take("Level")) {
      if (!level->is_number_integer() || level->get<int>() < 0 || level->get<int>() > 9)
        r.Fail("Level", "expected a level from 0 to 9");
      p.CompressionLevel = level->get<int>();
    }
    p.SolidCompression = r.TakeBool("SolidCompression", p.SolidCompression);
    r.Finish();
  }

  if (const TJson* o = top.Take("Output")) {
    TRecordFromJson r(*o, "Output", errors);
    p.Layout = r.TakeString("Layout", p.Layout);
    if (p.Layout != "slices" && p.Layout != "loader") r.Fail("Layout", "expected \"slices\" or \"loader\"");
    p.BaseFilename = r.TakeString("BaseFilename", p.BaseFilename);
    if (p.BaseFilename.empty() || p.BaseFilename.find_first_of("/\\") != std::string::npos)
      r.Fail("BaseFilename", "expected a plain file name without folders");
    // These locals hold the values used when a key is absent, since Field leaves its target alone
    // then. The range checks below therefore also pass for an Output block that names neither.
    uint32_t sliceSize = 0;
    int32_t perDisk = 1;
    r.Field(0, "SliceSize", sliceSize);
    r.Field(0, "SliceCountPerDisk", perDisk);
    if (perDisk < 1 || perDisk > 26) r.Fail("SliceCountPerDisk", "expected 1 to 26");
    if (sliceSize != 0 && sliceSize < 262144) r.Fail("SliceSize", "expected 0 (no limit) or at least 262144 bytes");
    p.SliceSize = sliceSize;
    p.SliceCountPerDisk = perDisk;
    p.EngineFile = r.TakeString("Engine");
    p.DecompressionLibraryFile = r.TakeString("DecompressionLibrary");
    p.EncryptionLibraryFile = r.TakeString("EncryptionLibrary");
    r.Finish();
  }

  p.Password = top.TakeString("Password");
  // A password alone turns encryption on, and "Encryption": false keeps the password without
  // encrypting. Encryption without a password is refused just below.
  p.Encryption = top.TakeBool("Encryption", !p.Password.empty());
  if (p.Encryption && p.Password.empty())
    errors.Fail("Encryption", "the file data is encrypted with the package's password: give \"Password\"");
  p.ScriptFile = top.TakeString("Script");
  if (const TJson* images = top.Take("WizardImages")) {
    // The limit of 8 matches the size of WizardImageFiles, so the index below stays inside the
    // array.
    if (!images->is_array() || images->size() > 8) errors.Fail("WizardImages", "expected a list of up to 8 BMP files");
    for (size_t i = 0; i < images->size(); ++i) {
      const TJson& item = (*images)[i];
      // A null keeps its position: [null, "a.bmp"] leaves slot 0 empty and puts the name in slot
      // 1.
      if (item.is_null()) continue;  // generated artwork for this one
      if (!item.is_string()) errors.Fail("WizardImages[" + std::to_string(i) + "]", "expected a file name or null");
      p.WizardImageFiles[i] = item.get<std::string>();
    }
  }

  ReadEntryList<seLanguage>(top, p.Data, errors, [&](TRecordFromJson& r, TSetupLanguageEntry& e) {
    TProjectLanguage lang;
    lang.Where = r.Where();
    lang.MessagesFile = r.TakeString("MessagesFile");
    lang.MessagesBlockFile = r.TakeString("MessagesBlockFile");
    if (r.Take("Data")) r.Fail("Data", "give \"MessagesFile\" or \"MessagesBlockFile\" instead");
    lang.TextFiles = TakeTextFiles(r);
    VisitRecord(r, e);
    CheckTextSources(r, lang.TextFiles, e);
    if (e.Name.empty()) r.Fail("Name", "must not be empty");
    // Copied only after VisitRecord and the checks, so the stored entry is complete.
    lang.Entry = e;
    p.Languages.push_back(lang);
    return false;  // kept in p.Languages; the builder makes the records
  });
  if (p.Languages.empty()) errors.Fail("LanguageEntries", "at least one language is needed");

  ReadEntryList<seCustomMessage>(top, p.Data, errors, [&](TRecordFromJson& r, TSetupCustomMessageEntry& e) {
    if (const TJson* lang = r.Take("Language")) {
      if (!lang->is_string()) r.Fail("Language", "expected a language name");
      // -2 marks a name that was not found, leaving -1 and the real indexes distinguishable from
      // it. With languages "en" and "de", "de" gives 1. If two languages share a name, the later
      // one is used.
      e.LangIndex = -2;
      for (size_t i = 0; i < p.Languages.size(); ++i)
        if (p.Languages[i].Entry.Name == lang->get<std::string>()) e.LangIndex = int32_t(i);
      if (e.LangIndex == -2) r.Fail("Language", "no language named " + lang->dump());
    }
    return true;
  });
  auto plain = [](TRecordFromJson&, auto&) { return true; };
  ReadEntryList<sePermission>(top, p.Data, errors, [&](TRecordFromJson& r, TSetupPermissionEntry& e) {
    // "Grants": [{"IdentifierAuthority": 5, "SubAuthorities": [32, 545], "AccessMask": "0x1F01FF"}]
    if (r.Take("Permissions")) r.Fail("Permissions", "give \"Grants\" instead");
    const TJson* grants = r.Take("Grants");
    if (!grants || !grants->is_array()) r.Fail("Grants", "expected a list of grants");
    std::vector<TGrantPermissionEntry> list;
    for (size_t i = 0; i < grants->size(); ++i) {
      TRecordFromJson g((*grants)[i], r.Where() + ".Grants[" + std::to_string(i) + "]", errors);
      TGrantPermissionEntry ge;
      uint64_t authority = 0;
      g.Field(0, "IdentifierAuthority", authority);
      // The authority is stored with its highest byte first: k = 0 writes the lowest byte to index
      // 5, so 5 becomes 0, 0, 0, 0, 0, 5.
      for (int k = 0; k < 6; ++k) ge.IdentifierAuthority[5 - k] = uint8_t(authority >> (8 * k));
      if (const TJson* subs = g.Take("SubAuthorities")) {
        if (!subs->is_array() || subs->size() > 2) g.Fail("SubAuthorities", "expected up to 2 numbers");
        for (size_t k = 0; k < subs->size(); ++k) {
          if (!(*subs)[k].is_number_unsigned() || (*subs)[k].get<uint64_t>() > 0xFFFFFFFFu)
            g.Fail("SubAuthorities", "expected 32-bit numbers");
          ge.SubAuthority[k] = (*subs)[k].get<uint32_t>();
        }
        // The list has at most 2 items here, so the count fits a byte. Without "SubAuthorities"
        // the grant keeps its initial count.
        ge.SubAuthCount = uint8_t(subs->size());
      }
      g.Field(0, "AccessMask", ge.AccessMask);
      g.Finish();
      list.push_back(ge);
    }
    e.Permissions = EncodePermissions(list);
    return true;
  });
  ReadEntryList<seType>(top, p.Data, errors, plain);
  // Used says whether other entries refer to the component or task: derived.
  auto notUsed = [](TRecordFromJson& r, auto&) {
    if (r.Take("Used")) r.Fail("Used", "set by the builder from the entries that refer to it");
    return true;
  };
  ReadEntryList<seComponent>(top, p.Data, errors, notUsed);
  ReadEntryList<seTask>(top, p.Data, errors, notUsed);
  ReadEntryList<seDir>(top, p.Data, errors, plain);
  ReadEntryList<seFile>(top, p.Data, errors, [&](TRecordFromJson& r, TSetupFileEntry& e) {
    TProjectFiles f;
    f.Where = r.Where();
    f.Source = r.TakeString("Source");
    f.Recurse = r.TakeBool("Recurse", false);
    f.External = r.TakeBool("External", false);
    f.DestDir = r.TakeString("DestDir");
    f.Compress = r.TakeBool("Compress", true);
    f.Encrypt = r.TakeBool("Encrypt", true);
    // CallOptimize stays unset unless the key is present, since unset has its own meaning. Taking
    // the same key twice does no harm.
    if (r.Take("CallOptimize")) f.CallOptimize = r.TakeBool("CallOptimize", false);
    for (const char* derived : {"LocationEntry"})
      if (r.Take(derived)) r.Fail(derived, "set by the builder");
    // The checks below look at SourceFilename, DestName and FileType, so the record must be read
    // first.
    VisitRecord(r, e);
    if (f.External) {
      if (e.SourceFilename.empty()) r.Fail("SourceFilename", "an external file needs its source path");
      if (e.DestName.empty() && f.DestDir.empty()) r.Fail("DestDir", "an external file needs a destination");
      // An external item has no matched files to name, so its DestDir itself becomes the
      // destination. A DestName given in the project wins over it.
      if (e.DestName.empty()) e.DestName = f.DestDir;
    } else if (e.FileType != ftUninstExe) {
      if (f.Source.empty()) r.Fail("Source", "missing (a file or pattern relative to the project file)");
      if (!e.SourceFilename.empty()) r.Fail("SourceFilename", "only for \"External\" files; use \"Source\"");
      if (e.DestName.empty() && f.DestDir.empty()) r.Fail("DestDir", "missing (or give DestName)");
    }
    f.Entry = e;
    p.Files.push_back(f);
    return false;  // the builder makes one record per matched file
  });
  // The first item raises the error, while an empty list passes because the callback is never
  // called.
  ReadEntryList<seFileLocation>(top, p.Data, errors, [&](TRecordFromJson& r, auto&) -> bool {
    r.Fail("", "file locations are made by the builder");
  });
  ReadEntryList<seIcon>(top, p.Data, errors, plain);
  ReadEntryList<seIni>(top, p.Data, errors, plain);
  ReadEntryList<seRegistry>(top, p.Data, errors, plain);
  ReadEntryList<seInstallDelete>(top, p.Data, errors, plain);
  ReadEntryList<seUninstallDelete>(top, p.Data, errors, plain);
  ReadEntryList<seRun>(top, p.Data, errors, plain);
  ReadEntryList<seUninstallRun>(top, p.Data, errors, plain);
  // This must follow the last Take on top, otherwise a valid key would be reported as unknown.
  top.Finish();

  // References between lists.
  auto checkPermission = [&](int16_t index, const std::string& where) {
    // -1 passes as no reference. With two permission entries 0 and 1 are also valid, while 2 and
    // -2 fail.
    if (index < -1 || (index >= 0 && size_t(index) >= p.Data.PermissionEntries.size()))
      errors.Fail(where + ".PermissionsEntry", "no permission entry " + std::to_string(index));
  };
  for (size_t i = 0; i < p.Data.DirEntries.size(); ++i)
    checkPermission(p.Data.DirEntries[i].PermissionsEntry, "DirEntries[" + std::to_string(i) + "]");
  for (size_t i = 0; i < p.Data.RegistryEntries.size(); ++i)
    checkPermission(p.Data.RegistryEntries[i].PermissionsEntry, "RegistryEntries[" + std::to_string(i) + "]");
  // File items are not in p.Data at this point, so they are checked from p.Files and named by the
  // place recorded while reading.
  for (const auto& f : p.Files) checkPermission(f.Entry.PermissionsEntry, f.Where);
  CheckEntryConditions(p, errors);
  return p;
}

TProject ReadProjectFile(const std::string& path) {
  // Binary mode hands the parser the bytes as they are on disk, without line-end translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception(path + ": cannot open the project file");
  std::stringstream text;
  // An empty file gives an empty text, which the parser then reports as invalid JSON.
  text << in.rdbuf();
  return ParseProjectFile(text.str(), path);
}

}  // namespace orvo::pack
