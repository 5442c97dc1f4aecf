// The project file of "orvo-pack build": a JSON object whose entry fields are
// the record field names of the setup data (see docs/project-file.md).
#pragma once
#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/SetupData.h"

namespace orvo::pack {

// One "FileEntries" item: a source pattern and the record its files share.
struct TProjectFiles {
  std::string Where;           // "FileEntries[3]", for messages
  std::string Source;          // pattern relative to the project folder; * and ? in the last part
  bool Recurse = false;        // also match in subfolders, keeping their relative path
  bool External = false;       // a file from outside the package: the record only, SourceFilename as given
  std::string DestDir;         // the destination folder of the matched files ("{app}\\docs")
  bool Compress = true;
  bool Encrypt = true;
  std::optional<bool> CallOptimize;  // the call transform; unset: for PE files (starting "MZ")
  TSetupFileEntry Entry;       // DestName taken as is when set (one file), else DestDir + relative name
};

// The license and information texts read from files (plain text or RTF), for
// the header or one language; an empty name leaves the record's text as given.
struct TProjectTextFiles {
  std::string LicenseFile, InfoBeforeFile, InfoAfterFile;
};

struct TProjectLanguage {
  std::string Where;
  TSetupLanguageEntry Entry;   // LanguageName given as text; stored as UTF-16LE by the builder
  std::string MessagesFile;    // a message source file, compiled into the messages block
  std::string MessagesBlockFile;  // a ready messages block, used as Data
  TProjectTextFiles TextFiles;
};

struct TProject {
  std::string Path;            // the project file as named on the command line
  std::string Folder;          // its folder: relative names resolve here
  TSetupData Data;             // header and the entries given directly (not files, not languages)
  std::vector<TProjectFiles> Files;
  std::vector<TProjectLanguage> Languages;

  uint8_t CompressionMethod = 3;  // "lzma" (default), "zlib", "bzip2", "stored"
  int CompressionLevel = 7;
  bool SolidCompression = true;

  std::string Layout = "slices";  // "slices": setup.exe + setup-0.bin + slices; "loader": one executable
  std::string BaseFilename = "setup";
  uint32_t SliceSize = 0;         // 0: one slice without limit
  int32_t SliceCountPerDisk = 1;

  TProjectTextFiles TextFiles;   // the header's texts, used by languages without their own

  // A password protects the setup (header option 13 with PasswordHash and
  // PasswordSalt); Encryption (option 41, on by default with a password) also
  // encrypts the file data with it.
  std::string Password;
  bool Encryption = false;
  std::string ScriptFile;
  std::array<std::string, 8> WizardImageFiles;  // empty: generated artwork
  std::string DecompressionLibraryFile;         // _ovdecmp.dll for zlib and bzip2
  std::string EncryptionLibraryFile;            // _ovcrypt.dll for encryption
  std::string EngineFile;                       // the engine copied as setup.exe
};

// Reads and checks a project file. Errors are Exceptions whose text names the
// file, the field and the problem: "demo.json: FileEntries[2].DestName: expected a string".
TProject ReadProjectFile(const std::string& path);
// The same from text, `path` naming it in errors and giving the folder.
TProject ParseProjectFile(const std::string& text, const std::string& path);

}  // namespace orvo::pack
