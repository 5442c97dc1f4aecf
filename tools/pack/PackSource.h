// What extract and verify need to read a package from the host's files: where
// its setup data and file data are, and the extractor's host over POSIX paths.
#pragma once
#include <cstdint>
#include <string>

#include "formats/FileExtractor.h"
#include "formats/SetupData.h"

namespace orvo::pack {

struct TPackSource {
  std::string SetupFilename;    // the setup program: the loader executable, or the name the "-0.bin" goes with
  std::string SourceDir;        // its folder ("." when it has none)
  std::string SetupDataFile;    // the file holding the setup data
  uint64_t SetupDataOffset = 0;
  uint32_t FileDataOffset = 0;  // 0: the file data is in slices beside SetupFilename
};

// Accepts a loader executable, a "-0.bin" file, or a setup program with its
// "-0.bin" beside it. Raises Exception naming the file when it is none of them.
TPackSource LocatePackage(const std::string& file);

// Reads the setup data, every record kept (no version test).
void LoadPackage(const TPackSource& source, TSetupData& data);

TFileExtractorSettings ExtractorSettings(const TPackSource& source, const TSetupData& data);

// The extractor's host for the tools: the extractor's backslash paths become
// the host's slash paths; a missing slice is an error naming it, not a prompt.
class TNativeExtractorHost : public TFileExtractorHost {
public:
  static std::string NativePath(const std::string& path);
  bool FileExists(const std::string& path) override;
  std::unique_ptr<TByteStream> OpenSourceFile(const std::string& path) override;
  std::string ExpandFileName(const std::string& path) override;
  bool AskForDisk(int32_t diskNumber, const std::string& fileName, std::string& folder) override;
};

// Checks `password` against the header (PasswordHash with PasswordSalt) when
// the package has a password; raises Exception when it does not match.
void CheckPackagePassword(const TSetupData& data, const std::string& password);

}  // namespace orvo::pack
