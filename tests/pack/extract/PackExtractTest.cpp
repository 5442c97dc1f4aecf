// orvo-pack extract and verify, run as programs on packages written here: both
// layouts, encryption, hostile names, and the first fault of damaged packages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/ByteStream.h"
#include "formats/CompressedBlockWriter.h"
#include "formats/FileDataWriter.h"
#include "formats/LoaderImage.h"
#include "formats/MessagesBlock.h"
#include "formats/PasswordHash.h"
#include "formats/SetupDataWriter.h"
#include "formats/static_codecs/StaticCodecs.h"

namespace orvo {
namespace {
namespace fs = std::filesystem;

// Puts the slices the writer asks for into one folder, replacing a file of the same name left by
// an earlier package.
struct TFolderSink : TSliceSink {
  fs::path Dir;
  std::unique_ptr<TByteStream> CreateSlice(const std::string& name) override {
    return OpenFileStream((Dir / name).string(), FileOpenMode::CreateAlways);
  }
};

// What Build packs. The default files cover a tiny file, one large enough to span several slices
// when stored, and an empty one; together they hold 8 + 150003 + 0 = 150011 bytes, a total the
// verify test looks for.
struct TPackageSpec {
  bool loader = false;
  std::string password;
  uint8_t method = 3;
  std::vector<std::pair<std::string, std::string>> files = {
      {"{app}\\readme.txt", "read me\n"}, {"{app}\\bin\\tool.exe", std::string(150000, 'x') + "end"},
      {"{sys}\\empty.dll", ""}};
};

// How one orvo-pack run ended; code is -1 when the program did not exit normally.
struct TResult {
  int code;
  std::string out, err;
};

class PackExtract : public ::testing::Test {
protected:
  void SetUp() override {
    // Process id and test name keep tests that run at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() / ("orvo-pack-extract-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "pkg");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the package; returns the file to hand to orvo-pack.
  std::string Build(const TPackageSpec& spec) {
    // Order matters from here on: the file data is written first, because the setup data has to
    // carry the resulting locations, and the loader executable comes last because it embeds both.
    TSetupData data;
    TSetupHeader& h = data.Header;
    h.CompressionMethod = TSetupCompressionMethod(spec.method);
    h.SliceCountPerDisk = 1;
    // Only a check hash and its salt go into the header, never the password itself; the writer
    // gets the password separately below to encrypt the file data.
    if (!spec.password.empty()) {
      h.Options.Include(TSetupHeaderOption::Password);
      h.Options.Include(TSetupHeaderOption::EncryptionUsed);
      for (int i = 0; i < 8; ++i) h.PasswordSalt[i] = uint8_t(i * 3);
      TMD5Digest d = PasswordCheckHash(h.PasswordSalt.data(), spec.password);
      std::copy(std::begin(d.Bytes), std::end(d.Bytes), h.PasswordHash.begin());
    }
    TSetupLanguageEntry lang;
    lang.Name = "english";
    TSetupMessageTable table;
    for (size_t i = 0; i < table.size(); ++i) table[i] = "message " + std::to_string(i);
    lang.Data = BuildMessagesBlock(table);
    data.LanguageEntries.push_back(lang);

    TFileDataWriterOptions o;
    o.CompressionMethod = spec.method;
    o.Compressor = CompressorFactory(spec.method, 1);
    o.SolidCompression = true;
    o.Password = spec.password;
    // Small enough that the default files, stored, need four slices: 150011 bytes at 40000 each.
    o.SliceSize = 40000;
    // Declared before the writer, and so destroyed after it.
    TFolderSink sink;
    sink.Dir = dir_ / "pkg";
    TMemoryStream loaderData;
    std::unique_ptr<TFileDataWriter> w = spec.loader ? std::make_unique<TFileDataWriter>(o, loaderData)
                                                     : std::make_unique<TFileDataWriter>(o, sink, "setup");
    // AddFile's result links each file entry to its location. The locations are copied in the
    // writer's order below, so the numbers stay valid as indexes.
    for (const auto& [name, content] : spec.files) {
      TMemoryStream s(content);
      TSetupFileEntry e;
      e.DestName = name;
      e.LocationEntry = int32_t(w->AddFile(s, {}));
      data.FileEntries.push_back(e);
    }
    w->Finish();
    for (const auto& l : w->Locations()) data.FileLocationEntries.push_back(ToSetupFileLocationEntry(l));

    TMemoryStream setup;
    // The setup data is compressed with method 3 whatever spec.method says; the spec's method
    // applies to the file data alone.
    SaveSetupData(setup, data, [](TByteStream& out, const std::vector<uint8_t>& content) {
      TCompressedBlockWriter block(out, CompressorFactory(3, 1));
      block.Write(content.data(), uint32_t(content.size()));
      block.Finish();
    });
    // The stream stands at its end after writing; WriteLoaderExecutable needs it rewound, as it
    // does loaderData below.
    setup.Seek(0);
    if (!spec.loader) {
      auto f = OpenFileStream((dir_ / "pkg" / "setup-0.bin").string(), FileOpenMode::CreateAlways);
      f->Write(setup.Data().data(), uint32_t(setup.Data().size()));
      return (dir_ / "pkg" / "setup-0.bin").string();
    }
    loaderData.Seek(0);
    TMemoryStream stub(std::string("MZ a loader stub")), engine(std::string("MZ the engine"));
    std::string exe = (dir_ / "pkg" / "setup.exe").string();
    auto f = OpenFileStream(exe, FileOpenMode::CreateAlways);
    WriteLoaderExecutable(*f, stub, engine, setup, &loaderData);
    return exe;
  }

  // Runs through the shell, so callers put single quotes around paths and passwords that may
  // contain spaces. Each call overwrites the captured output of the one before.
  TResult Pack(const std::string& args) {
    std::string out = (dir_ / "out.txt").string(), err = (dir_ / "err.txt").string();
    int rc = std::system((std::string(ORVO_PACK) + " " + args + " >" + out + " 2>" + err).c_str());
    auto slurp = [](const std::string& p) {
      std::ifstream f(p);
      std::stringstream s;
      s << f.rdbuf();
      return s.str();
    };
    // A crash or signal becomes -1, which matches no exit code a test expects.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(out), slurp(err)};
  }

  std::string Read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

// Builds eight packages, two layouts by four methods, and checks each by extracting it and then
// verifying it.
TEST_F(PackExtract, ExtractsAndVerifiesBothLayouts) {
  for (bool loader : {false, true}) {
    for (uint8_t method : {0, 1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << (loader ? "loader" : "slices") << ", method " << int(method));
      TPackageSpec spec;
      spec.loader = loader;
      spec.method = method;
      std::string file = Build(spec);
      fs::path out = dir_ / "out";
      // Without this, files from the previous round could make a failed extraction look complete.
      fs::remove_all(out);
      TResult r = Pack("extract '" + file + "' '" + out.string() + "'");
      ASSERT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(Read(out / "app" / "readme.txt"), spec.files[0].second);
      // Compared inside EXPECT_TRUE so that a mismatch does not print 150 KB of text.
      EXPECT_TRUE(Read(out / "app" / "bin" / "tool.exe") == spec.files[1].second);
      EXPECT_TRUE(fs::is_regular_file(out / "sys" / "empty.dll"));
      EXPECT_EQ(fs::file_size(out / "sys" / "empty.dll"), 0u);
      r = Pack("verify '" + file + "'");
      EXPECT_EQ(r.code, 0) << r.err;
      // Counts the data slices only: setup-0.bin holds the setup data and is left out.
      int slices = 0;
      for (const auto& p : fs::directory_iterator(dir_ / "pkg"))
        slices += p.path().filename().string().rfind("setup-", 0) == 0 && p.path().filename() != "setup-0.bin";
      // A loader package has no slices. Stored data needs four (150011 / 40000, rounded up), while
      // the long run of one letter compresses into a single slice.
      EXPECT_EQ(slices, loader ? 0 : method == 0 ? 4 : 1);
      EXPECT_NE(r.out.find(" " + std::to_string(slices) + " slices, 3 files (150011 bytes)"), std::string::npos) << r.out;
      // Slices left here would be counted in the next round, most visibly in the loader rounds
      // that expect none.
      for (const auto& p : fs::directory_iterator(dir_ / "pkg")) fs::remove(p.path());
    }
  }
}

TEST_F(PackExtract, NeedsTheRightPasswordForEncryptedFiles) {
  TPackageSpec spec;
  spec.loader = true;
  spec.password = "open sesame";
  std::string file = Build(spec);
  std::string out = (dir_ / "out").string();
  TResult r = Pack("extract '" + file + "' '" + out + "'");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("give --password"), std::string::npos) << r.err;
  r = Pack("extract '" + file + "' '" + out + "' --password wrong");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("password is not"), std::string::npos) << r.err;
  // Both failed attempts must stop before the output folder is even created.
  EXPECT_FALSE(fs::exists(out));
  r = Pack("extract '" + file + "' '" + out + "' --password 'open sesame'");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Read(fs::path(out) / "app" / "bin" / "tool.exe") == spec.files[1].second);
  EXPECT_EQ(Pack("verify '" + file + "' --password 'open sesame'").code, 0);
}

TEST_F(PackExtract, RefusesNamesThatLeaveTheFolder) {
  // Two names climb above the output folder by counting: app is one level down and two steps up
  // end one level above; app\a is two levels down and three steps up do the same. The others are
  // rooted, carry a drive, or start with a step up.
  for (const char* bad : {"{app}\\..\\..\\evil.txt", "\\abs.txt", "C:\\x.txt", "..\\up.txt", "{app}\\a\\..\\..\\..\\b"}) {
    TPackageSpec spec;
    // The harmless file comes first, so a missing output folder proves that the names are checked
    // before anything is written.
    spec.files = {{"{app}\\fine.txt", "fine"}, {bad, "evil"}};
    std::string file = Build(spec);
    fs::path out = dir_ / "out";
    TResult r = Pack("extract '" + file + "' '" + out.string() + "'");
    EXPECT_EQ(r.code, 1) << bad;
    EXPECT_NE(r.err.find("refusing"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out)) << "nothing is written when a name is refused";
    // Where the first bad name would land, seen from out\app.
    EXPECT_FALSE(fs::exists(dir_ / "evil.txt"));
  }
  // Too few and too many arguments are usage errors, with exit code 2 instead of 1.
  EXPECT_EQ(Pack("extract").code, 2);
  EXPECT_EQ(Pack("verify a b").code, 2);
}

// Each case damages a fresh package in one way and expects verify to fail with a text naming the
// place. Slices and locations are numbered from 0 in these texts, so setup-2.bin is slice 1 and
// tool.exe, the second file, is location 1.
TEST_F(PackExtract, VerifyNamesTheFirstFault) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& pkg)> damage;
    const char* fault;
  } cases[] = {
      {"slice truncated", [](const fs::path& p) { fs::resize_file(p / "setup-2.bin", 1000); }, "slice 1 (\"setup-2.bin\"): its header says"},
      {"slice missing", [](const fs::path& p) { fs::remove(p / "setup-3.bin"); }, "slice 2: \"setup-3.bin\" is missing"},
      {"file data damaged", [](const fs::path& p) {
         // Opening for both reading and writing keeps the existing content. Offset 2000 lies well
         // inside tool.exe, since readme.txt before it has only 8 bytes, and the byte there is an
         // 'x', so '!' really changes it.
         std::fstream f(p / "setup-1.bin", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(2000);
         f.put('!');
       }, "file location 1 ({app}\\bin\\tool.exe): The source file is corrupted."},
      {"setup data damaged", [](const fs::path& p) {
         std::fstream f(p / "setup-0.bin", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(80);
         f.put('!');
       }, "setup data: "},
      {"not a package", [](const fs::path& p) { fs::resize_file(p / "setup-0.bin", 10); }, "is no package"},
  };
  for (const auto& c : cases) {
    TPackageSpec spec;
    spec.method = 0;  // stored: a damaged byte is found by the digest
    std::string file = Build(spec);
    c.damage(dir_ / "pkg");
    TResult r = Pack("verify '" + file + "'");
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_NE(r.err.find(c.fault), std::string::npos) << c.name << ": " << r.err;
    // Lets the next case start from an empty folder, without damaged slices from this one.
    for (const auto& p : fs::directory_iterator(dir_ / "pkg")) fs::remove(p.path());
  }
}

}  // namespace
}  // namespace orvo
