/*
 * Builds setup data in memory from the message files of the source tree, saves it as a package
 * file, and turns a run's log into text that tests can compare. MakeSetupData gives a single
 * language; AddGerman may append a second before WritePackage saves the result. Paths into the
 * source tree go through HostPath, while file names handed to the other functions are used as they
 * are.
 */
#include "TestPackage.h"

#include <windows.h>

#include <sstream>

#include "base/ByteStream.h"
#include "formats/CompressedBlockWriter.h"
#include "formats/LZMACompressor.h"
#include "formats/MessageSource.h"
#include "formats/SetupDataWriter.h"
#include "win/File.h"

namespace orvo::test {

std::string HostPath(const std::string& unixPath) {
  std::string p = "Z:" + unixPath;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

namespace {

// ID and dialog font come from the same source as the message block, so an entry cannot disagree
// with its own texts.
TSetupLanguageEntry LanguageFrom(const char* file, const char* name) {
  const TMessageSource src = LoadMessageSource(HostPath(std::string(ORVO_SOURCE_DIR) + "/messages/" + file));
  TSetupLanguageEntry e;
  e.Name = name;
  e.Data = BuildMessagesBlock(src);
  e.LanguageID = src.Options.LanguageID;
  e.DialogFontName = src.Options.DialogFontName;
  e.DialogFontSize = src.Options.DialogFontSize;
  return e;
}

}  // namespace

TSetupData MakeSetupData() {
  TSetupData d;
  d.Header.AppName = "Orvo Test";
  d.Header.AppVerName = "Orvo Test 1.0";
  d.Header.AppId = "OrvoTest";
  d.Header.DefaultDirName = "{pf}\\Orvo Test";
  d.Header.MinVersion.WinVersion = MakeWindowsVersion(4, 0);
  d.Header.MinVersion.NTVersion = MakeWindowsVersion(4, 0);
  d.Header.CompressionMethod = cmStored;
  d.Header.ShowLanguageDialog = slNo;
  d.LanguageEntries.push_back(LanguageFrom("English.txt", "english"));
  return d;
}

void AddGerman(TSetupData& data) { data.LanguageEntries.push_back(LanguageFrom("German.txt", "german")); }

void WritePackage(const std::string& fileName, const TSetupData& data, uint32_t prefixSize) {
  TFile f(fileName, FileCreateMode::CreateAlways, FileAccessMode::Write, FileShareMode::None);
  const std::string filler(prefixSize, 'L');
  if (prefixSize) f.Write(filler.data(), prefixSize);
  // LZMA blocks, as the package builder writes them.
  SaveSetupData(f, data, [](TByteStream& out, const std::vector<uint8_t>& content) {
    TCompressedBlockWriter w(out, [](TCompressorSink sink) { return std::make_unique<TLZMACompressor>(sink); });
    // Empty content skips Write, but Finish still runs for it.
    if (!content.empty()) w.Write(content.data(), static_cast<uint32_t>(content.size()));
    w.Finish();
  });
}

std::string ReadWholeFile(const std::string& fileName) {
  TFile f(fileName, FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::ReadWrite);
  std::string s(static_cast<size_t>(f.Size()), '\0');
  if (!s.empty()) f.Read(s.data(), static_cast<uint32_t>(s.size()));
  return s;
}

void WriteWholeFile(const std::string& fileName, const std::string& bytes) {
  TFile f(fileName, FileCreateMode::CreateAlways, FileAccessMode::Write, FileShareMode::None);
  if (!bytes.empty()) f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

std::string LogText(const std::string& fileName) {
  std::istringstream in(ReadWholeFile(fileName));
  std::string line, out;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line of exactly 22 characters becomes empty. A shorter one has no full prefix and is kept
    // inside a marker, so it spoils an exact comparison instead of vanishing.
    line = line.size() >= 22 ? line.substr(22) : "<short line: " + line + ">";
    // "Windows version: 5.1  (NT platform: Yes)" becomes "Windows version: ...  (NT platform:
    // Yes)", so expected logs hold whatever version number the system reports.
    if (line.rfind("Windows version: ", 0) == 0) line = "Windows version: ..." + line.substr(line.find("  (NT"));
    out += line + "\n";
  }
  return out;
}

}  // namespace orvo::test
