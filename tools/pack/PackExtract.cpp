// orvo-pack extract FILE OUTDIR [--password P]: writes the data of every file
// entry stored in the package below OUTDIR, at its DestName with a leading
// constant "{name}" turned into a folder "name" and backslashes into slashes.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "PackCommand.h"
#include "PackSource.h"
#include "base/ByteStream.h"
#include "base/Exception.h"
#include "base/StrFormat.h"
#include "formats/FileExtractor.h"
#include "formats/SetupHeader.h"

namespace orvo::pack {
namespace fs = std::filesystem;
namespace {

const char kUsage[] =
    "usage: orvo-pack extract FILE OUTDIR [--password P]\n"
    "  FILE: a loader executable, a setup-0.bin file, or a setup program with its -0.bin beside it\n"
    "  Writes the data of every file entry stored in the package below OUTDIR.\n\n"
    "options:\n"
    "  --password P  the package's password: needed when its file data is encrypted; a\n"
    "                password-protected package checks it against its password hash\n"
    "  -h, --help    print this text";

// DestName below OUTDIR, or empty when it would leave OUTDIR (a root, a drive,
// a ".." part) or names nothing.
std::string ExtractPath(const std::string& destName) {
  std::string name = destName;
  if (name.size() > 1 && name[0] == '{') {
    size_t close = name.find('}');
    if (close != std::string::npos) name = name.substr(1, close - 1) + name.substr(close + 1);
  }
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.empty() || name[0] == '/' || name.find(':') != std::string::npos) return {};
  std::string out;
  size_t i = 0;
  while (i <= name.size()) {
    size_t j = name.find('/', i);
    if (j == std::string::npos) j = name.size();
    std::string part = name.substr(i, j - i);
    if (part == "..") return {};
    if (!part.empty() && part != ".") out += (out.empty() ? "" : "/") + part;
    i = j + 1;
  }
  return out;
}

int Run(const std::vector<std::string>& args) {
  std::vector<std::string> pos;
  std::string password;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--password" && i + 1 < args.size()) password = args[++i];
    else if (args[i].rfind("--", 0) == 0) { std::fprintf(stderr, "%s\n", kUsage); return kExitUsage; }
    else pos.push_back(args[i]);
  }
  if (pos.size() != 2) { std::fprintf(stderr, "%s\n", kUsage); return kExitUsage; }
  const std::string& outDir = pos[1];

  TPackSource source = LocatePackage(pos[0]);
  TSetupData data;
  LoadPackage(source, data);
  bool encrypted = data.Header.Options.Has(TSetupHeaderOption::EncryptionUsed);
  if (encrypted && password.empty()) throw Exception("the package's files are encrypted: give --password");
  // A password-protected package tells a wrong password from the right one by its hash.
  if (encrypted || !password.empty()) CheckPackagePassword(data, password);

  // Every name is checked before anything is written.
  struct TItem { size_t entry; std::string path; };
  std::vector<TItem> items;
  for (size_t i = 0; i < data.FileEntries.size(); ++i) {
    const TSetupFileEntry& e = data.FileEntries[i];
    if (e.LocationEntry < 0) continue;
    if (size_t(e.LocationEntry) >= data.FileLocationEntries.size())
      throw Exception(Format("file entry %zu names file location %d, which does not exist", i, int(e.LocationEntry)));
    std::string path = ExtractPath(e.DestName);
    if (path.empty()) throw Exception(Format("file entry %zu: refusing the name \"%s\": it leaves %s", i,
                                             e.DestName.c_str(), outDir.c_str()));
    items.push_back({i, path});
  }
  // In the order of the data, so that each chunk is decompressed once.
  auto key = [&](const TItem& t) {
    const auto& l = data.FileLocationEntries[size_t(data.FileEntries[t.entry].LocationEntry)];
    return std::make_tuple(l.FirstSliceIndex, l.ChunkStart, l.OffsetInChunk);
  };
  std::stable_sort(items.begin(), items.end(), [&](const TItem& a, const TItem& b) { return key(a) < key(b); });

  TNativeExtractorHost host;
  TFileExtractor extractor(ExtractorSettings(source, data), host);
  if (encrypted) extractor.SetPassword(password);
  for (const auto& item : items) {
    const TSetupFileEntry& e = data.FileEntries[item.entry];
    const auto& loc = data.FileLocationEntries[size_t(e.LocationEntry)];
    fs::path dest = fs::path(outDir) / item.path;
    fs::create_directories(dest.parent_path());
    auto out = OpenFileStream(dest.string(), FileOpenMode::CreateAlways);
    try {
      extractor.SeekToFile(loc);
      extractor.ExtractFileData(loc, *out, {}, !e.Options.Has(TSetupFileOption::DontVerifyChecksum));
    } catch (const Exception& x) {
      out.reset();
      std::error_code ec;
      fs::remove(dest, ec);  // no half-written file is left behind
      throw Exception(Format("%s: %s", e.DestName.c_str(), x.Message().c_str()));
    }
    std::printf("%s\n", item.path.c_str());
  }
  return kExitOk;
}

const TPackCommandRegistration kRegistration({"extract", "write the files stored in a package to a folder", kUsage, Run});

}  // namespace
}  // namespace orvo::pack
