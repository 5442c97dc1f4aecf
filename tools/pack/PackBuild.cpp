// orvo-pack build PROJECT.json [-o OUTDIR] [--seed N]: writes a package from a
// project file: setup.exe + setup-0.bin + slices, or one loader executable.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "BuildProgress.h"
#include "PackCommand.h"
#include "PeVersion.h"
#include "ProjectFile.h"
#include "WizardArtwork.h"
#include "WizardTexts.h"
#include "base/StringFunc.h"
#include "base/Utf.h"
#include "formats/Compressibility.h"
#include "formats/Decompressor.h"
#include "formats/FileDataWriter.h"
#include "formats/LoaderImage.h"
#include "formats/MessageSource.h"
#include "formats/PasswordHash.h"
#include "formats/SetupDataBlocks.h"
#include "formats/FileDataLocation.h"
#include "formats/SliceNames.h"
#include "formats/static_codecs/StaticCodecs.h"
#include "pascal/Bytecode.h"
#include "pascal/Compiler.h"
#include "pascal/EventDeclarations.h"
#include "scriptapi/ScriptDeclarations.h"
#include "pascal/Runtime.h"

namespace fs = std::filesystem;

namespace orvo::pack {
namespace {

const char kUsage[] =
    "usage: orvo-pack build PROJECT.json [-o OUTDIR] [--seed N] [--threads N] [--chunk-size MB]\n\n"
    "Builds the package a project file describes (see docs/project-file.md).\n\n"
    "options:\n"
    "  -o, --output OUTDIR  write the package into OUTDIR (default: the folder \"Output\"\n"
    "                       beside the project file)\n"
    "  --seed N             take the salts from a generator seeded with the decimal\n"
    "                       number N, so the same inputs give byte-identical output\n"
    "  --threads N          compress on N threads (default: one per processor); the\n"
    "                       package is the same for any N\n"
    "  --chunk-size MB      data per solid chunk, the unit compressed in parallel\n"
    "                       (default 16; 0: one chunk for all files, on one thread)\n"
    "  -h, --help           print this text\n\n"
    "Progress goes to stderr: a bar on a terminal, a line every 10% otherwise. At the\n"
    "end the files written, the package size and the time taken go to stdout.";

std::string ReadWholeFile(const std::string& path, const std::string& what) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception(what + ": cannot read \"" + path + "\"");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Resolve(const TProject& p, const std::string& name) {
  if (name.empty() || name[0] == '/') return name;
  return p.Folder + "/" + name;
}

// A part built in the Win32 tree beside this program's own (build/native/tools/pack
// -> build/win32), or empty. The environment variable `envName`, when set, wins.
std::string BuildTreeFile(const char* envName, const std::string& relative) {
  if (envName)
    if (const char* env = std::getenv(envName); env && *env) return env;
#ifdef _WIN32
  return {};
#endif
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  fs::path candidate = self.parent_path() / "../../../win32" / relative;
  candidate = candidate.lexically_normal();
  return fs::exists(candidate, ec) ? candidate.string() : std::string();
}

std::string EnginePath(const TProject& p) {
  return !p.EngineFile.empty() ? Resolve(p, p.EngineFile) : BuildTreeFile("ORVO_ENGINE", "src/setup/orvosetup.exe");
}

std::string MessagesDir() {
  if (const char* env = std::getenv("ORVO_MESSAGES_DIR"); env && *env) return env;
#ifdef ORVO_MESSAGES_DIR
  return ORVO_MESSAGES_DIR;
#else
  return "messages";
#endif
}

// A wildcard match of * and ? (the last part of a Source pattern).
bool WildMatch(const char* pat, const char* s) {
  if (*pat == 0) return *s == 0;
  if (*pat == '*') return WildMatch(pat + 1, s) || (*s && WildMatch(pat, s + 1));
  if (*s && (*pat == '?' || *pat == *s)) return WildMatch(pat + 1, s + 1);
  return false;
}

struct TMatchedFile {
  std::string Path;      // on disk
  std::string Relative;  // below the pattern's folder, with '\\' separators
};

std::vector<TMatchedFile> MatchSource(const TProject& p, const TProjectFiles& f) {
  const std::string pattern = Resolve(p, f.Source);
  size_t slash = pattern.find_last_of('/');
  const fs::path folder = slash == std::string::npos ? fs::path(".") : fs::path(pattern.substr(0, slash));
  const std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  std::vector<TMatchedFile> out;
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    throw Exception(p.Path + ": " + f.Where + ".Source: no folder \"" + folder.string() + "\"");
  auto consider = [&](const fs::directory_entry& e) {
    if (!e.is_regular_file()) return;
    if (!WildMatch(name.c_str(), e.path().filename().string().c_str())) return;
    std::string rel = fs::relative(e.path(), folder).generic_string();
    std::replace(rel.begin(), rel.end(), '/', '\\');
    out.push_back({e.path().string(), rel});
  };
  if (f.Recurse) {
    for (const auto& e : fs::recursive_directory_iterator(folder)) consider(e);
  } else {
    for (const auto& e : fs::directory_iterator(folder)) consider(e);
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.Relative < b.Relative; });
  return out;
}

// FILETIME (100 ns since 1601, UTC) of a file's last change.
uint64_t FileTimeOf(const std::string& path) {
  auto t = fs::last_write_time(path);
  auto sys = std::chrono::file_clock::to_sys(t);
  auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(sys.time_since_epoch()).count() / 100;
  return uint64_t(ticks + 116444736000000000LL);
}

class TFolderSliceSink : public TSliceSink {
public:
  explicit TFolderSliceSink(std::string folder) : folder_(std::move(folder)) {}
  std::unique_ptr<TByteStream> CreateSlice(const std::string& fileName) override {
    written.push_back(fileName);
    return OpenFileStream(folder_ + "/" + fileName, FileOpenMode::CreateAlways);
  }
  std::vector<std::string> written;

private:
  std::string folder_;
};

std::string Utf16LE(const std::string& utf8) {
  std::string out;
  for (char16_t c : Utf8ToUtf16(utf8)) {
    out += char(c & 0xFF);
    out += char(c >> 8);
  }
  return out;
}

// The license and information texts the header or a language entry reads from files.
template <class R>
void ReadTextFiles(const TProject& p, const TProjectTextFiles& files, const std::string& where, R& record) {
  auto one = [&](const std::string& file, const char* field, std::string& text) {
    if (!file.empty()) text = ReadWizardText(Resolve(p, file), p.Path + ": " + where + "." + field);
  };
  one(files.LicenseFile, "LicenseFile", record.LicenseText);
  one(files.InfoBeforeFile, "InfoBeforeFile", record.InfoBeforeText);
  one(files.InfoAfterFile, "InfoAfterFile", record.InfoAfterText);
}

// Languages: each one's messages block and settings, and its custom messages.
// A script without one of the vendor's required events builds, but Setup (or
// the uninstaller) stops with the runner's error when it calls the event.
void WarnMissingVendorEvents(const std::string& scriptPath, const pascal::TScriptCode& code) {
  for (const std::string& name : pascal::RequiredVendorEvents()) {
    const bool present = std::any_of(code.procs.begin(), code.procs.end(),
                                     [&](const pascal::TProcCode& proc) { return SameText(proc.name, name); });
    if (!present)
      std::printf("warning: %s: the script has no \"%s\"; this edition calls it, and Setup stops with an error "
                  "when it is missing\n",
                  scriptPath.c_str(), name.c_str());
  }
}

void BuildLanguages(const TProject& p, TSetupData& d) {
  std::vector<TSetupCustomMessageEntry> fromSources;
  for (size_t i = 0; i < p.Languages.size(); ++i) {
    const TProjectLanguage& lang = p.Languages[i];
    TSetupLanguageEntry e = lang.Entry;
    if (!lang.MessagesBlockFile.empty()) {
      e.Data = ReadWholeFile(Resolve(p, lang.MessagesBlockFile), p.Path + ": " + lang.Where + ".MessagesBlockFile");
      try {
        ParseMessagesBlock(e.Data.data(), e.Data.size());
      } catch (const Exception&) {
        throw Exception(p.Path + ": " + lang.Where + ".MessagesBlockFile: not a valid messages block");
      }
    } else {
      std::string file = lang.MessagesFile.empty() ? "compiler:English.txt" : lang.MessagesFile;
      file = file.rfind("compiler:", 0) == 0 ? MessagesDir() + "/" + file.substr(9) : Resolve(p, file);
      TMessageSource src;
      try {
        src = LoadMessageSource(file);
      } catch (const Exception& ex) {
        throw Exception(p.Path + ": " + lang.Where + ".MessagesFile: " + ex.Message());
      }
      e.Data = BuildMessagesBlock(src);
      // The source's settings fill what the project leaves unset.
      const TMessageSourceOptions& o = src.Options;
      if (e.LanguageName.empty()) e.LanguageName = o.LanguageName;
      if (!e.LanguageID) e.LanguageID = o.LanguageID;
      if (!e.LanguageCodePage) e.LanguageCodePage = o.LanguageCodePage;
      if (e.DialogFontName.empty()) { e.DialogFontName = o.DialogFontName; }
      if (!e.DialogFontSize) e.DialogFontSize = o.DialogFontSize;
      if (e.TitleFontName.empty()) e.TitleFontName = o.TitleFontName;
      if (!e.TitleFontSize) e.TitleFontSize = o.TitleFontSize;
      if (e.WelcomeFontName.empty()) e.WelcomeFontName = o.WelcomeFontName;
      if (!e.WelcomeFontSize) e.WelcomeFontSize = o.WelcomeFontSize;
      if (e.NoticeFontName.empty()) e.NoticeFontName = o.NoticeFontName;
      if (!e.NoticeFontSize) e.NoticeFontSize = o.NoticeFontSize;
      for (const auto& [name, value] : src.CustomMessages) fromSources.push_back({name, value, int32_t(i)});
    }
    if (e.LanguageName.empty()) e.LanguageName = e.Name;
    e.LanguageName = Utf16LE(e.LanguageName);
    ReadTextFiles(p, lang.TextFiles, lang.Where, e);
    d.LanguageEntries.push_back(std::move(e));
  }
  // The project's own custom messages come first and win over the sources'.
  d.CustomMessageEntries.insert(d.CustomMessageEntries.end(), fromSources.begin(), fromSources.end());
}

struct TBuildArgs {
  std::string Project, OutDir;
  bool Seeded = false;
  uint64_t Seed = 0;
  unsigned Threads = 0;  // 0: one per processor
  // Solid chunks of 16 MB: on a 150 MB application payload (two thirds
  // compressible) LZMA level 7 gave 79.1 MB with 4 MB chunks, 77.4 MB with 8,
  // 76.0 MB with 16 and 75.4 MB with 32, in 14, 35, 19 and 40 s on a loaded
  // 15-core machine; 16 MB stays within 1% of the larger chunk, still makes
  // six or more chunks to compress at once, and keeps the engine's dictionary
  // at about 24 MB.
  uint64_t ChunkSize = 16 << 20;
};

// Decimal number of at most `digits` digits, or false.
bool ParseCount(const std::string& s, size_t digits, uint64_t& value) {
  if (s.empty() || s.size() > digits || s.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoull(s);
  return true;
}

int RunBuild(const std::vector<std::string>& args) {
  const auto started = std::chrono::steady_clock::now();
  TBuildArgs a;
  for (size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "-o" || args[i] == "--output") && i + 1 < args.size()) {
      a.OutDir = args[++i];
    } else if (args[i] == "--seed" && i + 1 < args.size()) {
      const std::string& s = args[++i];
      if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 19) {
        std::fprintf(stderr, "orvo-pack build: --seed takes a decimal number\n%s\n", kUsage);
        return kExitUsage;
      }
      a.Seeded = true;
      a.Seed = std::stoull(s);
    } else if ((args[i] == "--threads" || args[i] == "--chunk-size") && i + 1 < args.size()) {
      const bool threads = args[i] == "--threads";
      uint64_t v = 0;
      if (!ParseCount(args[++i], 4, v) || (threads && v == 0)) {
        std::fprintf(stderr, "orvo-pack build: %s takes a number%s\n%s\n", args[i - 1].c_str(),
                     threads ? " from 1 to 9999" : " of megabytes", kUsage);
        return kExitUsage;
      }
      if (threads) a.Threads = unsigned(v);
      else a.ChunkSize = v << 20;
    } else if (a.Project.empty() && !args[i].empty() && args[i][0] != '-') {
      a.Project = args[i];
    } else {
      std::fprintf(stderr, "orvo-pack build: unexpected argument \"%s\"\n%s\n", args[i].c_str(), kUsage);
      return kExitUsage;
    }
  }
  if (a.Project.empty()) {
    std::fprintf(stderr, "%s\n", kUsage);
    return kExitUsage;
  }

  TProject p = ReadProjectFile(a.Project);
  if (a.OutDir.empty()) a.OutDir = p.Folder + "/Output";


  std::mt19937_64 seeded(a.Seed);
  std::random_device device;
  auto random = [&](uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(a.Seeded ? seeded() : device());
  };

  BindStaticDecompressFunctions();
  TSetupData d = p.Data;
  TSetupHeader& h = d.Header;
  h.CompressionMethod = TSetupCompressionMethod(p.CompressionMethod);
  h.SliceCountPerDisk = p.SliceCountPerDisk;
  if (h.Options.Has(TSetupHeaderOption::EncryptionUsed) || h.Options.Has(TSetupHeaderOption::Password))
    throw Exception(p.Path + ": Header.Options: Password and EncryptionUsed are set by giving \"Password\" and \"Encryption\"");
  // The engine asks for the password when option 13 is set and checks it against
  // PasswordHash; with option 41 it also hands it to the extractor as the key of
  // the encrypted chunks. A password without encryption leaves the data readable.
  if (!p.Password.empty()) {
    random(h.PasswordSalt.data(), h.PasswordSalt.size());
    TMD5Digest hash = PasswordCheckHash(h.PasswordSalt.data(), p.Password);
    std::memcpy(h.PasswordHash.data(), hash.Bytes, 16);
    h.Options.Include(TSetupHeaderOption::Password);
    if (p.Encryption) h.Options.Include(TSetupHeaderOption::EncryptionUsed);
    else std::printf("note: \"Encryption\" is off: the password guards the wizard, the file data is not encrypted\n");
  }

  ReadTextFiles(p, p.TextFiles, "Header", h);

  BuildLanguages(p, d);

  std::string scriptDebugInfo;
  if (!p.ScriptFile.empty()) {
    // Compiled against the engine's declaration table (the built-in routines,
    // the support functions, types, constants and classes); a call the engine
    // does not declare is a compile error.
    const std::string path = Resolve(p, p.ScriptFile);
    const std::string source = ReadWholeFile(path, p.Path + ": Script");
    pascal::TCompileResult compiled =
        pascal::CompileScript(source, fs::path(path).filename().string(), scriptapi::ScriptDeclarations());
    if (!compiled.Ok()) {
      std::string text = p.Path + ": Script: the script does not compile:";
      for (const auto& e : compiled.errors) text += "\n  " + e;
      throw Exception(text);
    }
    h.CompiledCodeText = compiled.code;
    scriptDebugInfo = compiled.debugInfo;
    WarnMissingVendorEvents(path, pascal::LoadScriptCode(compiled.code));
  }

  for (unsigned i = 0; i < kWizardImageCount; ++i) {
    if (p.WizardImageFiles[i].empty()) {
      d.WizardImages[i] = DefaultWizardImage(i);
      continue;
    }
    const std::string where = p.Path + ": WizardImages[" + std::to_string(i) + "]";
    d.WizardImages[i] = ReadWholeFile(Resolve(p, p.WizardImageFiles[i]), where);
    if (d.WizardImages[i].size() < 54 || d.WizardImages[i].compare(0, 2, "BM") != 0)
      throw Exception(where + ": not a bitmap (BMP) file");
  }

  // The libraries the package carries come from the Win32 tree (dlls/), from
  // ORVO_DLL_DIR, or from the project's Output settings.
  auto library = [&](const std::string& given, const std::string& dll, const std::string& folder,
                     const char* field, const char* need) {
    std::string path;
    if (!given.empty()) path = Resolve(p, given);
    else if (const char* dir = std::getenv("ORVO_DLL_DIR"); dir && *dir) path = std::string(dir) + "/" + dll;
    else path = BuildTreeFile(nullptr, "dlls/" + folder + "/" + dll);
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec))
      throw Exception(p.Path + ": " + need + " needs " + dll + ": build the Win32 tree, set ORVO_DLL_DIR or give Output." +
                      field);
    return ReadWholeFile(path, p.Path + ": Output." + field);
  };
  if (h.CompressionMethod == cmZip || h.CompressionMethod == cmBzip)
    d.DecompressionLibrary = library(p.DecompressionLibraryFile, "_ovdecmp.dll", "ovdecmp", "DecompressionLibrary",
                                     "zlib and bzip2 compression");
  if (h.Options.Has(TSetupHeaderOption::EncryptionUsed))
    d.EncryptionLibrary = library(p.EncryptionLibraryFile, "_ovcrypt.dll", "ovcrypt", "EncryptionLibrary", "encryption");

  fs::create_directories(a.OutDir);
  const bool loader = p.Layout == "loader";
  TFileDataWriterOptions fo;
  fo.CompressionMethod = p.CompressionMethod;
  fo.SolidCompression = p.SolidCompression;
  if (p.Encryption) fo.Password = p.Password;  // else no chunk is encrypted
  fo.RandomBytes = random;
  fo.SliceSize = p.SliceSize;
  fo.SliceCountPerDisk = p.SliceCountPerDisk;
  const int level = p.CompressionLevel;
  // Chunk compressors from the linked codecs, at the project's level.
  if (p.CompressionMethod != 0) {
    fo.Compressor = CompressorFactory(p.CompressionMethod, level);
    fo.SizedCompressor = SizedCompressorFactory(p.CompressionMethod, level);
  }
  const unsigned threads = a.Threads ? a.Threads : std::max(1u, std::thread::hardware_concurrency());
  fo.Threads = threads;
  fo.ChunkSize = p.SolidCompression ? a.ChunkSize : 0;

  TFolderSliceSink sink(a.OutDir);
  TMemoryStream loaderFileData;
  std::unique_ptr<TFileDataWriter> writer;
  auto dataWriter = [&]() -> TFileDataWriter& {
    if (!writer)
      writer = loader ? std::make_unique<TFileDataWriter>(fo, loaderFileData)
                      : std::make_unique<TFileDataWriter>(fo, sink, p.BaseFilename);
    return *writer;
  };

  // An uninstallable package carries the uninstaller program as a file entry of
  // type 1 (its source is the running setup program); added unless the project has one.
  const bool hasUninstaller = std::any_of(p.Files.begin(), p.Files.end(),
                                          [](const TProjectFiles& f) { return f.Entry.FileType == ftUninstExe; });
  if (h.Options.Has(TSetupHeaderOption::Uninstallable) && !hasUninstaller) {
    TSetupFileEntry u;
    u.MinVersion = p.Data.Header.MinVersion;
    u.FileType = ftUninstExe;
    u.LocationEntry = -1;
    d.FileEntries.push_back(u);
  }

  // Match every pattern first, so that the progress knows the total.
  struct TPlanned {
    const TProjectFiles* Files;
    TMatchedFile Match;
    bool Shrinks = true;  // the trial compression made its samples smaller
  };
  std::vector<TPlanned> planned;
  std::vector<std::pair<size_t, TSetupFileEntry>> recordOnly;  // (position among planned, record)
  uint64_t totalBytes = 0;
  for (const TProjectFiles& f : p.Files) {
    if (f.External || f.Entry.FileType == ftUninstExe) {
      recordOnly.push_back({planned.size(), f.Entry});
      continue;
    }
    auto matches = MatchSource(p, f);
    if (matches.empty()) {
      if (f.Entry.Options.Has(TSetupFileOption::SkipIfSourceDoesntExist)) continue;
      throw Exception(p.Path + ": " + f.Where + ".Source: \"" + f.Source + "\" matches no file");
    }
    if (!f.Entry.DestName.empty() && matches.size() != 1)
      throw Exception(p.Path + ": " + f.Where + ".DestName: names one file, but \"" + f.Source + "\" matches " +
                      std::to_string(matches.size()));
    for (auto& m : matches) {
      std::error_code ec;
      totalBytes += fs::file_size(m.Path, ec);
      planned.push_back({&f, std::move(m)});
    }
  }

  // Files that do not shrink go into stored chunks: a trial with zlib's fastest
  // level on samples of each file, on all threads.
  if (p.CompressionMethod != 0) {
    std::atomic<size_t> next{0};
    std::vector<std::string> errors(threads);
    auto probe = [&](unsigned worker) {
      const TCompressorFactory trial = CompressorFactory(kCompressionZlib, 1);
      try {
        for (size_t i; (i = next++) < planned.size();) {
          if (!planned[i].Files->Compress) continue;
          auto in = OpenFileStream(planned[i].Match.Path, FileOpenMode::Read);
          planned[i].Shrinks = SampleShrinks(ReadCompressibilitySample(*in), trial);
        }
      } catch (const std::exception& e) {
        errors[worker] = e.what();
        next = planned.size();
      }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(probe, t);
    probe(0);
    for (auto& w : workers) w.join();
    for (const auto& e : errors)
      if (!e.empty()) throw Exception(e);
    // In a solid package the files one pattern matched are grouped by kind
    // (compressible first, then by extension), so that each solid chunk holds
    // files of one kind and stored and compressed chunks do not alternate. The
    // order among one pattern's matches is the builder's own; entries from
    // different patterns keep the project's order.
    if (p.SolidCompression) {
      auto extension = [](const TPlanned& x) {
        std::string e = fs::path(x.Match.Path).extension().string();
        std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return e;
      };
      for (size_t b = 0; b < planned.size();) {
        size_t e = b;
        while (e < planned.size() && planned[e].Files == planned[b].Files) ++e;
        std::stable_sort(planned.begin() + b, planned.begin() + e, [&](const TPlanned& x, const TPlanned& y) {
          if (x.Shrinks != y.Shrinks) return x.Shrinks;
          return extension(x) < extension(y);
        });
        b = e;
      }
    }
  }

  TBuildProgress progress(totalBytes);
  fo.Progress = [&progress](uint32_t bytes) { progress.Add(bytes); };
  size_t nextRecordOnly = 0;
  auto flushRecordOnly = [&](size_t position) {
    while (nextRecordOnly < recordOnly.size() && recordOnly[nextRecordOnly].first == position)
      d.FileEntries.push_back(recordOnly[nextRecordOnly++].second);
  };
  for (size_t i = 0; i < planned.size(); ++i) {
    flushRecordOnly(i);
    const TProjectFiles& f = *planned[i].Files;
    const TMatchedFile& m = planned[i].Match;
    TSetupFileEntry e = f.Entry;
    if (e.DestName.empty()) {
      std::string dir = f.DestDir;
      if (!dir.empty() && dir.back() != '\\') dir += '\\';
      e.DestName = dir + m.Relative;
    }
    TFileDataOptions o;
    o.Compress = f.Compress && planned[i].Shrinks;
    o.Encrypt = f.Encrypt;
    o.SourceTimeStamp = FileTimeOf(m.Path);
    o.TimeStampInUTC = true;
    // PE files: the version resource gives the version the engine compares, and
    // the call transform is applied unless the project says otherwise.
    std::ifstream probe(m.Path, std::ios::binary);
    char mz[2] = {};
    const bool pe = probe.read(mz, 2) && mz[0] == 'M' && mz[1] == 'Z';
    o.CallOptimize = f.CallOptimize.value_or(pe);
    if (pe) {
      if (auto v = ReadPeFileVersion(ReadWholeFile(m.Path, p.Path + ": " + f.Where))) {
        o.VersionInfoValid = true;
        o.FileVersionMS = v->MS;
        o.FileVersionLS = v->LS;
      }
    }
    auto in = OpenFileStream(m.Path, FileOpenMode::Read);
    e.LocationEntry = int32_t(dataWriter().AddFile(*in, o));
    d.FileEntries.push_back(std::move(e));
  }
  flushRecordOnly(planned.size());
  progress.Done();
  if (writer) {
    writer->Finish();
    for (const auto& loc : writer->Locations()) d.FileLocationEntries.push_back(ToSetupFileLocationEntry(loc));
  }

  TMemoryStream setupData;
  SaveSetupData(setupData, d, SetupBlockWriter(std::min(level, 9)));

  std::vector<std::string> outputs;
  if (!scriptDebugInfo.empty()) {
    // The script's debug information stays out of the package: a debugger
    // hands it to the engine ("/DEBUGWND=", see docs/debugging.md).
    const std::string dbg = a.OutDir + "/" + p.BaseFilename + ".debuginfo";
    auto out = OpenFileStream(dbg, FileOpenMode::CreateAlways);
    out->Write(scriptDebugInfo.data(), uint32_t(scriptDebugInfo.size()));
    outputs.push_back(dbg);
  }
  if (loader) {
    std::string stubPath = BuildTreeFile("ORVO_LOADER", "loader/orvo-loader.exe");
    std::string enginePath = EnginePath(p);
    if (stubPath.empty() || enginePath.empty())
      throw Exception(p.Path + ": Output.Layout: the loader layout needs the Win32 build of the loader and the engine "
                      "(build the Win32 tree, or set ORVO_LOADER and ORVO_ENGINE)");
    auto stub = OpenFileStream(stubPath, FileOpenMode::Read);
    auto engine = OpenFileStream(enginePath, FileOpenMode::Read);
    const std::string exe = a.OutDir + "/" + p.BaseFilename + ".exe";
    auto out = OpenFileStream(exe, FileOpenMode::CreateAlways);
    setupData.Seek(0);
    loaderFileData.Seek(0);
    WriteLoaderExecutable(*out, *stub, *engine, setupData, writer ? &loaderFileData : nullptr);
    outputs.push_back(exe);
  } else {
    const std::string bin = a.OutDir + "/" + p.BaseFilename + "-0.bin";
    auto out = OpenFileStream(bin, FileOpenMode::CreateAlways);
    out->Write(setupData.Data().data(), uint32_t(setupData.Data().size()));
    outputs.push_back(bin);
    for (const auto& s : sink.written) outputs.push_back(a.OutDir + "/" + s);
    std::string enginePath = EnginePath(p);
    if (!enginePath.empty()) {
      fs::copy_file(enginePath, a.OutDir + "/" + p.BaseFilename + ".exe", fs::copy_options::overwrite_existing);
      outputs.push_back(a.OutDir + "/" + p.BaseFilename + ".exe");
    } else {
      std::printf("note: no engine found; %s.exe not written (build the Win32 tree or set ORVO_ENGINE)\n",
                  p.BaseFilename.c_str());
    }
  }
  std::printf("built %zu file entries (%llu bytes of file data) from %s\n", d.FileEntries.size(),
              static_cast<unsigned long long>(totalBytes), p.Path.c_str());
  uint64_t packageSize = 0;
  for (const auto& o : outputs) {
    std::error_code ec;
    const uint64_t size = fs::file_size(o, ec);
    packageSize += size;
    std::printf("  %s (%llu bytes)\n", o.c_str(), static_cast<unsigned long long>(size));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("package size: %llu bytes (%s) in %zu files; time: %.2f s\n",
              static_cast<unsigned long long>(packageSize), SizeText(packageSize).c_str(), outputs.size(), seconds);
  return kExitOk;
}

const TPackCommandRegistration kBuild({"build", "build a package from a JSON project file", kUsage, RunBuild});

}  // namespace
}  // namespace orvo::pack
