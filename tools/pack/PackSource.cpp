/*
 * Turns a file name given by the user into what the extractor needs. LocatePackage tries three
 * forms in turn and records where the setup data and file data are; LoadPackage reads the setup
 * data from there, and ExtractorSettings joins both results, so it has to come after them.
 * TNativeExtractorHost then serves the extractor's file requests, translating backslash paths on
 * the way. CheckPackagePassword works on the loaded header alone and touches no file.
 */
#include "PackSource.h"

#include <cstring>
#include <filesystem>

#include "base/ByteStream.h"
#include "base/Exception.h"
#include "base/StrFormat.h"
#include "formats/LoaderImage.h"
#include "formats/PasswordHash.h"
#include "formats/SetupDataReader.h"
#include "formats/SetupHeader.h"
#include "formats/SetupRecordIO.h"
#include "formats/static_codecs/StaticCodecs.h"

namespace orvo::pack {
namespace fs = std::filesystem;
namespace {

constexpr char kSetupDataId[] = "Orvo Setup Setup Data (5.0.4vxq)";

bool IdentificationAt(TByteStream& file, uint64_t offset) {
  // One less than the array size, so the string's terminator is not expected in the file.
  char id[sizeof kSetupDataId - 1];
  if (offset + sizeof id > file.Size()) return false;
  file.Seek(offset);
  return file.Read(id, sizeof id) == sizeof id && std::memcmp(id, kSetupDataId, sizeof id) == 0;
}

std::string FolderOf(const std::string& path) {
  std::string parent = fs::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}


}  // namespace

TPackSource LocatePackage(const std::string& file) {
  TPackSource s;
  auto in = OpenFileStream(file, FileOpenMode::Read);
  // A loader layout alone is not enough: the identification must also stand at the offset it
  // names, otherwise the other two forms are tried.
  if (auto layout = FindLoaderData(*in); layout && IdentificationAt(*in, layout->SetupDataOffset)) {
    s.SetupFilename = s.SetupDataFile = file;
    s.SetupDataOffset = layout->SetupDataOffset;
    s.FileDataOffset = layout->FileDataOffset;
  } else if (IdentificationAt(*in, 0)) {
    // "setup-0.bin" belongs to "setup.exe": the slices are named after that.
    s.SetupDataFile = file;
    // The tail "-0.bin" has 6 characters, so "disk/setup-0.bin" gives "disk/setup.exe". A file
    // with another name stands for itself. FileDataOffset stays 0, which means slices.
    s.SetupFilename = EndsWith(file, "-0.bin") ? file.substr(0, file.size() - 6) + ".exe" : file;
  } else {
    // replace_extension without an argument strips the extension: "setup.exe" becomes "setup", and
    // the file looked for is "setup-0.bin".
    fs::path bin = fs::path(file).replace_extension();
    std::string beside = bin.string() + "-0.bin";
    std::unique_ptr<TByteStream> b;
    if (fs::is_regular_file(beside)) b = OpenFileStream(beside, FileOpenMode::Read);
    if (!b || !IdentificationAt(*b, 0))
      throw Exception(Format("\"%s\" is no package: neither a loader executable, a \"-0.bin\" file, "
                             "nor a setup program with its \"-0.bin\" file", file.c_str()));
    s.SetupFilename = file;
    s.SetupDataFile = beside;
  }
  s.SourceDir = FolderOf(s.SetupFilename);
  return s;
}

void LoadPackage(const TPackSource& source, TSetupData& data) {
  BindStaticDecompressFunctions();
  auto in = OpenFileStream(source.SetupDataFile, FileOpenMode::Read);
  TSetupDataReadOptions options;
  options.ApplyVersionTest = false;
  LoadSetupData(*in, source.SetupDataOffset, data, options);
}

TFileExtractorSettings ExtractorSettings(const TPackSource& source, const TSetupData& data) {
  TFileExtractorSettings s;
  s.SetupFilename = source.SetupFilename;
  s.SourceDir = source.SourceDir;
  s.FileDataOffset = source.FileDataOffset;
  s.SliceCountPerDisk = data.Header.SliceCountPerDisk;
  s.CompressionMethod = data.Header.CompressionMethod;
  s.ExternalDataFile = data.Header.ExternalDataFile;
  return s;
}

std::string TNativeExtractorHost::NativePath(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

bool TNativeExtractorHost::FileExists(const std::string& path) {
  std::error_code ec;
  // The error_code overload makes a failed lookup return false instead of throwing.
  return fs::is_regular_file(NativePath(path), ec);
}

std::unique_ptr<TByteStream> TNativeExtractorHost::OpenSourceFile(const std::string& path) {
  return OpenFileStream(NativePath(path), FileOpenMode::Read);
}

std::string TNativeExtractorHost::ExpandFileName(const std::string& path) {
  // Normalizing works on the text alone, so "." and ".." are resolved without the file having to
  // exist.
  return fs::absolute(NativePath(path)).lexically_normal().string();
}

// Always throws, so folder is never filled in and the extractor gets no chance to retry.
bool TNativeExtractorHost::AskForDisk(int32_t diskNumber, const std::string& fileName, std::string& folder) {
  throw Exception(Format("slice file \"%s\" (disk %d) not found beside the setup file or in its DISK%d folder",
                         fileName.c_str(), int(diskNumber), int(diskNumber)));
}

void CheckPackagePassword(const TSetupData& data, const std::string& password) {
  const TSetupHeader& h = data.Header;
  // Without this option there is no hash to compare with, so the function returns whatever
  // password was given.
  if (!h.Options.Has(TSetupHeaderOption::Password)) return;
  TMD5Digest got = PasswordCheckHash(h.PasswordSalt.data(), password);
  // 16 bytes is the full length of an MD5 digest.
  if (std::memcmp(got.Bytes, h.PasswordHash.data(), 16) != 0) throw Exception("the password is not the package's");
}

}  // namespace orvo::pack
