// orvo-pack verify FILE [--password P]: checks everything the engine would
// refuse: the identification, every block and chunk CRC of the setup data,
// each language's messages block, every slice header, and every stored file's
// data against its MD5 digest. Exit 0 when all is sound, 1 naming the first fault.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "PackCommand.h"
#include "PackSource.h"
#include "base/ByteStream.h"
#include "base/Exception.h"
#include "base/StrFormat.h"
#include "formats/FileExtractor.h"
#include "formats/MessagesBlock.h"
#include "formats/SetupHeader.h"
#include "formats/SliceNames.h"

namespace orvo::pack {
namespace {

const char kUsage[] =
    "usage: orvo-pack verify FILE [--password P]\n"
    "  FILE: a loader executable, a setup-0.bin file, or a setup program with its -0.bin beside it\n"
    "  Checks the setup data, each language's messages, every slice and every file's digest.\n\n"
    "options:\n"
    "  --password P  the package's password: needed when its file data is encrypted; a\n"
    "                password-protected package checks it against its password hash\n"
    "  -h, --help    print this text";

// Ends the check at the first problem by throwing; noreturn tells the compiler that code after a
// call is not reached.
[[noreturn]] void Fault(const std::string& what) { throw Exception(what); }

// The slice's header: signature and the size of the whole file.
void CheckSlice(TNativeExtractorHost& host, const TPackSource& source, const TSetupData& data, int32_t index) {
  int32_t perDisk = data.Header.SliceCountPerDisk;
  std::string name = SliceFileName(SliceBaseName(source.SetupFilename), index, perDisk);
  std::string path = source.SourceDir + "\\" + name;
  // The slice is looked for beside the setup program first, then in the folder of its disk. Both
  // paths are built with backslashes, which the host converts.
  if (!host.FileExists(path))
    path = host.ExpandFileName(source.SourceDir + "\\" + DiskFolderName(SliceDiskNumber(index, perDisk)) + name);
  if (!host.FileExists(path)) Fault(Format("slice %d: \"%s\" is missing", int(index), name.c_str()));
  auto f = host.OpenSourceFile(path);
  uint8_t h[kSliceHeaderSize] = {};
  uint32_t got = f->Read(h, sizeof h);
  // A file shorter than the header fails on the count, before its bytes are compared.
  if (got != sizeof h || std::memcmp(h, kSliceSignature, 8) != 0)
    Fault(Format("slice %d (\"%s\"): no slice signature", int(index), name.c_str()));
  // The size follows the 8 signature bytes, low byte first: 00 10 00 00 reads as 0x1000, or 4096.
  // Assembling it by shifts gives the same result on any host byte order.
  uint32_t total = uint32_t(h[8]) | uint32_t(h[9]) << 8 | uint32_t(h[10]) << 16 | uint32_t(h[11]) << 24;
  if (total != uint32_t(f->Size()))
    Fault(Format("slice %d (\"%s\"): its header says %u bytes, the file has %llu", int(index), name.c_str(),
                 unsigned(total), (unsigned long long)f->Size()));
}

// Goes from the structure to the contents: setup data, messages, password, slice headers, then the
// file data itself. Later steps use what earlier ones loaded or checked, and the first fault ends
// the run.
int Run(const std::vector<std::string>& args) {
  std::vector<std::string> pos;
  std::string password;
  for (size_t i = 0; i < args.size(); ++i) {
    // --password as the last argument has no value, so it falls through to the next branch and
    // prints the usage.
    if (args[i] == "--password" && i + 1 < args.size()) password = args[++i];
    else if (args[i].rfind("--", 0) == 0) { std::fprintf(stderr, "%s\n", kUsage); return kExitUsage; }
    else pos.push_back(args[i]);
  }
  if (pos.size() != 1) { std::fprintf(stderr, "%s\n", kUsage); return kExitUsage; }

  TPackSource source = LocatePackage(pos[0]);
  TSetupData data;
  try {
    LoadPackage(source, data);  // identification, block headers and chunk CRCs, record layout
  } catch (const Exception& e) {
    Fault(Format("setup data: %s", e.Message().c_str()));
  }
  for (size_t i = 0; i < data.LanguageEntries.size(); ++i) {
    const auto& lang = data.LanguageEntries[i];
    try {
      // The parsed result is dropped; what counts is whether parsing throws.
      ParseMessagesBlock(lang.Data.data(), lang.Data.size());
    } catch (const Exception& e) {
      Fault(Format("language %zu (\"%s\"): messages block: %s", i, lang.Name.c_str(), e.Message().c_str()));
    }
  }

  bool encrypted = data.Header.Options.Has(TSetupHeaderOption::EncryptionUsed);
  if (encrypted && password.empty()) Fault("the package's files are encrypted: give --password");
  // A password-protected package tells a wrong password from the right one by its hash.
  if (encrypted || !password.empty()) CheckPackagePassword(data, password);

  TNativeExtractorHost host;
  std::set<int32_t> slices;
  // With a FileDataOffset or an external data file the data is not in slices. The set then stays
  // empty and the summary reports 0 slices.
  if (source.FileDataOffset == 0 && data.Header.ExternalDataFile.empty()) {
    // CheckSlice passes this count on to derive names and disk numbers. A package without file
    // locations has no slice to check, so the value does not matter there.
    if (data.Header.SliceCountPerDisk < 1 && !data.FileLocationEntries.empty())
      Fault(Format("header: SliceCountPerDisk is %d", int(data.Header.SliceCountPerDisk)));
    for (const auto& l : data.FileLocationEntries) {
      // The upper limit makes the cast to int32_t below exact, and it lets the loop end: with a
      // last index of 0xFFFFFFFF, s would wrap to 0 and never exceed it.
      if (l.LastSliceIndex < l.FirstSliceIndex || l.LastSliceIndex > 0x7FFFFFFFu)
        Fault(Format("file location: slices %u to %u", unsigned(l.FirstSliceIndex), unsigned(l.LastSliceIndex)));
      // The set keeps a slice shared by several locations from being checked twice: ranges 0 to 1
      // and 1 to 2 give 0, 1, 2. The cap bounds the work when a range is absurdly long.
      for (uint32_t s = l.FirstSliceIndex; s <= l.LastSliceIndex && slices.size() < 100000; ++s) slices.insert(int32_t(s));
    }
    for (int32_t s : slices) CheckSlice(host, source, data, s);
  }

  // The file data: every location, in the order of the data.
  std::vector<size_t> order(data.FileLocationEntries.size());
  // Sorts indexes, not the locations themselves, because file entries refer to locations by index
  // and the fault message below needs that number.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Orders by slice, then chunk, then offset within the chunk, so files that share a chunk are
  // read one after another: (0, 4096, 0) comes before (0, 4096, 500), and both before (1, 0, 0).
  auto key = [&](size_t i) {
    const auto& l = data.FileLocationEntries[i];
    return std::make_tuple(l.FirstSliceIndex, l.ChunkStart, l.OffsetInChunk);
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
  TFileExtractor extractor(ExtractorSettings(source, data), host);
  if (encrypted) extractor.SetPassword(password);
  uint64_t bytes = 0;
  for (size_t i : order) {
    const auto& l = data.FileLocationEntries[i];
    TDiscardStream sink;
    try {
      extractor.SeekToFile(l);
      // The data goes to a sink that drops it. The final true asks for the checksum test on every
      // location, whereas extract leaves it out for entries marked DontVerifyChecksum.
      extractor.ExtractFileData(l, sink, {}, true);
    } catch (const Exception& e) {
      std::string names;
      // Looks up the names only after a failure. Several file entries may share one location, so
      // all of them are listed; a location that none refers to is still verified and reported as
      // "no file entry".
      for (const auto& f : data.FileEntries)
        if (f.LocationEntry == int32_t(i)) names += (names.empty() ? "" : ", ") + f.DestName;
      Fault(Format("file location %zu (%s): %s", i, names.empty() ? "no file entry" : names.c_str(),
                   e.Message().c_str()));
    }
    bytes += l.DataSize;
  }
  // The file count is the number of locations, so data shared by several file entries counts once,
  // in the byte total too.
  std::printf("OK: %zu languages, %zu slices, %zu files (%llu bytes) verified\n", data.LanguageEntries.size(),
              slices.size(), data.FileLocationEntries.size(), (unsigned long long)bytes);
  return kExitOk;
}

const TPackCommandRegistration kRegistration({"verify", "check a package's setup data, slices and file digests", kUsage, Run});

}  // namespace
}  // namespace orvo::pack
