/*
 * Tests the uninstall log format in memory: a 448-byte header, then blocks of at most 4096 data
 * bytes that carry the records. A log assembled by hand fixes the layout, and the writer must
 * reproduce it byte for byte. Damaged copies, mostly with their checksums renewed, show that a
 * failed Load changes nothing in the log object. Appending is checked for old blocks left
 * untouched, merged header fields, and an unchanged file when a write fails midway.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/ByteStream.h"
#include "base/Crc32.h"
#include "formats/SetupMessages.h"
#include "formats/UninstallLog.h"

namespace orvo {
namespace {

// Ignores reported errors; the tests look at exceptions and results instead.
class TTestLog : public TUninstallLog {
public:
  void ReportError(std::exception_ptr) override {}
};

// Works from the highest byte down. The cast to uint8_t keeps a char of 0x80 or more from being
// sign-extended over the bytes already read.
uint32_t U32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}
void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
std::string LE32(uint32_t v) { std::string s(4, '\0'); PutU32(s, 0, v); return s; }
// The checksum sits in the last four of the 448 header bytes and covers the 444 before it, so this
// must follow the last header change.
void ResealHeader(std::string& f) { PutU32(f, 444, Crc32Of(f.data(), 444)); }
// Takes the length from the block's own size field, so that field must be valid. The data starts
// 12 bytes in, after size, inverted size and CRC.
void ResealBlock(std::string& f, size_t blockAt) {
  uint32_t size = U32(f, blockAt);
  PutU32(f, blockAt + 8, Crc32Of(f.data() + blockAt + 12, size));
}

// A two-record log built byte by byte from the file layout, independent of the writer.
std::string HandBuiltLog() {
  // A record is a two-byte type, four bytes of extra data, a four-byte data size and then the
  // data, all low byte first.
  std::string records;
  auto record = [&](uint16_t type, uint32_t extra, const std::string& data) {
    records += std::string{static_cast<char>(type & 0xFF), static_cast<char>(type >> 8)};
    records += LE32(extra) + LE32(static_cast<uint32_t>(data.size())) + data;
  };
  // Each string has a length byte in front, here 0x0B for the 11 characters, and 0xFF ends the
  // list. The prefix is a separate literal because the hex escape would otherwise take in the "C"
  // as well.
  record(0x81, 0x02, std::string("\x0B") + "C:\\App\\Data" + "\xFF");
  record(0x86, 0x80000002u, std::string("\x08") + "Software" + "\x03" + "Key" + "\xFF");
  // The records take 23 + 24 = 47 bytes, so the block is 59 bytes long and the end offset in the
  // header becomes 448 + 59 = 507.
  std::string block = LE32(static_cast<uint32_t>(records.size())) + LE32(~static_cast<uint32_t>(records.size())) +
                      LE32(Crc32Of(records.data(), records.size())) + records;
  // Starting from zeros supplies the padding and terminators that the copies below leave out.
  std::string h(448, '\0');
  std::memcpy(h.data(), "Orvo Setup Uninstall Log (b)", 28);
  std::memcpy(h.data() + 64, "MyApp", 5);
  std::memcpy(h.data() + 192, "My Application", 14);
  PutU32(h, 320, 33);
  PutU32(h, 324, 2);
  PutU32(h, 328, static_cast<uint32_t>(448 + block.size()));
  PutU32(h, 332, 0x05);
  ResealHeader(h);
  return h + block;
}

std::string Saved(const TUninstallLog& log) {
  TMemoryStream s;
  // Save is not const, hence the cast. The first flag asks for a new log instead of an append.
  const_cast<TUninstallLog&>(log).Save(s, false, true);
  return std::string(s.Data().begin(), s.Data().end());
}

class UninstallLog : public ::testing::Test {
protected:
  // Short templates replace the real texts, so an expected error shows which message was chosen
  // and which file name was filled in.
  void SetUp() override {
    SetupMessages[msgUninstallDataCorrupted] = "corrupt: %1";
    SetupMessages[msgUninstallUnsupportedVer] = "version: %1";
  }
  // Loads `bytes`; returns "" or the error text.
  std::string LoadError(const std::string& bytes, TTestLog* into = nullptr) {
    TTestLog local;
    TTestLog& log = into ? *into : local;
    TMemoryStream s(bytes);
    // Catches just the log's own error type; another exception would escape and fail the test.
    try {
      log.Load(s, "unins000.dat");
      return "";
    } catch (const EUninstallLogError& e) {
      return e.Message();
    }
  }
};

TEST_F(UninstallLog, HandBuiltFileIsReadAndReproduced) {
  std::string fixture = HandBuiltLog();
  TTestLog log;
  ASSERT_EQ(LoadError(fixture, &log), "");
  EXPECT_EQ(log.AppId, "MyApp");
  EXPECT_EQ(log.AppName, "My Application");
  EXPECT_EQ(log.Flags, 0x05);
  ASSERT_EQ(log.Count(), 2);
  const TUninstallRec& last = log.Records().back();
  EXPECT_EQ(last.Type, utRegRemoveKeyTree);
  EXPECT_EQ(static_cast<uint32_t>(last.ExtraData), 0x80000002u);
  // Asking for three strings where two are stored yields an empty third one.
  EXPECT_EQ(UnpackUninstallStrings(last.Data, 3), (std::vector<std::string>{"Software", "Key", ""}));

  TTestLog built;
  built.AppId = "MyApp";
  built.AppName = "My Application";
  built.Flags = ufAdminInstalled | ufModernLog;
  built.Add(utDeletePath, {"C:\\App\\Data"}, utDeletePath_IsDir);
  built.Add(utRegRemoveKeyTree, {"Software", "Key"}, static_cast<int32_t>(0x80000002u));
  EXPECT_EQ(built.Version, 33);
  EXPECT_EQ(Saved(built), fixture);
}

TEST_F(UninstallLog, EmptyLogIsJustTheHeader) {
  TTestLog log;
  log.AppId = "X";
  std::string f = Saved(log);
  // No records means no block at all, not an empty one.
  ASSERT_EQ(f.size(), 448u);
  EXPECT_EQ(U32(f, 324), 0u);
  EXPECT_EQ(U32(f, 328), 448u);
  TTestLog back;
  EXPECT_EQ(LoadError(f, &back), "");
  EXPECT_EQ(back.Count(), 0);
}

TEST_F(UninstallLog, LargeRecordSpansBlocks) {
  TTestLog log;
  std::string big(5000, 'b');
  // The marked byte lies at 10 + 3 + 4321 = 4334 in the record data, past the first 4096, so it
  // shows whether the second block is joined at the right place.
  big[4321] = 'X';
  log.Add(utRemoveFile, {big, "tmp"}, utRemoveFile_SharedFile);
  std::string f = Saved(log);
  // Record: 10 header bytes + 3 prefix + 5000 + 1 + 3 + 1 end byte = 5018.
  EXPECT_EQ(U32(f, 448), 4096u);
  EXPECT_EQ(U32(f, 448 + 4), ~4096u);
  // The second block starts at 448 + 12 + 4096 = 4556 and holds the remaining 922 bytes.
  EXPECT_EQ(U32(f, 448 + 12 + 4096), 5018u - 4096u);
  EXPECT_EQ(f.size(), 448u + 12 + 4096 + 12 + 922);
  TTestLog back;
  ASSERT_EQ(LoadError(f, &back), "");
  EXPECT_EQ(UnpackUninstallStrings(back.Records().front().Data, 2), (std::vector<std::string>{big, "tmp"}));
}

TEST_F(UninstallLog, AppendKeepsOldBlocks) {
  TTestLog first;
  first.AppId = "App";
  first.AppName = "First Name";
  first.Flags = ufModernLog;
  for (int i = 0; i < 10; ++i) first.Add(utDeletePath, {"dir" + std::to_string(i)}, utDeletePath_IsDir);
  TMemoryStream file;
  first.Save(file, false, false);
  // Upper bytes of the flags field are kept as read.
  std::string old(file.Data().begin(), file.Data().end());
  PutU32(old, 332, U32(old, 332) | 0x00AB0000);
  ResealHeader(old);
  file = TMemoryStream(old);
  // The old end offset is where the appended block has to begin.
  uint32_t oldEnd = U32(old, 328);

  TTestLog second;
  second.AppId = "App";
  second.AppName = "Second Name";
  second.Flags = ufAlwaysRestart;
  for (int i = 0; i < 3; ++i) second.Add(utRemoveFile, {"file" + std::to_string(i)}, 0);
  second.Save(file, true, false);
  std::string now(file.Data().begin(), file.Data().end());
  EXPECT_EQ(U32(now, 324), 13u);
  // Compares the old blocks as raw bytes: an append may not rewrite or refill them.
  EXPECT_EQ(now.substr(448, oldEnd - 448), old.substr(448, oldEnd - 448));
  EXPECT_EQ(U32(now, oldEnd) ^ U32(now, oldEnd + 4), 0xFFFFFFFFu);  // a new block starts there
  // Flags of both logs are combined, and the upper bits set by hand above survive.
  EXPECT_EQ(U32(now, 332), 0x00AB0000u | ufModernLog | ufAlwaysRestart);

  TTestLog back;
  ASSERT_EQ(LoadError(now, &back), "");
  // With the last argument false the append keeps the name already in the file; the later Save
  // with true replaces it.
  EXPECT_EQ(back.AppName, "First Name");
  ASSERT_EQ(back.Count(), 13);
  EXPECT_EQ(UnpackUninstallStrings(back.Records().back().Data, 1)[0], "file2");
  // Index 9 is the last of the ten old records, so the new ones must come after it.
  EXPECT_EQ(UnpackUninstallStrings(std::next(back.Records().begin(), 9)->Data, 1)[0], "dir9");

  TMemoryStream again(now);
  second.Save(again, true, true);
  TTestLog renamed;
  ASSERT_EQ(LoadError(std::string(again.Data().begin(), again.Data().end()), &renamed), "");
  EXPECT_EQ(renamed.AppName, "Second Name");
  EXPECT_EQ(renamed.Count(), 16);
}

// A memory stream whose nth write or flush fails, as a full disk would.
class TFailingStream : public TMemoryStream {
public:
  TFailingStream(const std::string& data, int failAt) : TMemoryStream(data), failAt_(failAt) {}
  void Write(const void* buffer, uint32_t count) override {
    // Counts before writing, so a failing call leaves no bytes of its own behind.
    Step();
    TMemoryStream::Write(buffer, count);
  }
  void Flush() override { Step(); }
  bool Failed() const { return failed_; }

private:
  void Step() {
    // Fails once and then lets calls through, so whatever Save does to recover after the error can
    // still write.
    if (!failed_ && ++calls_ == failAt_) {
      failed_ = true;
      throw EFileError(112);
    }
  }
  int failAt_, calls_ = 0;
  bool failed_ = false;
};

TEST_F(UninstallLog, AFailedAppendLeavesTheEarlierLogAsItWas) {
  const std::string old = HandBuiltLog();
  TTestLog more;
  more.AppId = "MyApp";
  // Enough data for two blocks, so the failure can come between them.
  more.Add(utDeletePath, {std::string(5000, 'd')}, utDeletePath_IsDir);
  more.Add(utRemoveFile, {"file"}, 0);
  int n = 1;
  // Moves the failure one write or flush further each round, starting from a fresh copy of the old
  // log. The loop ends at the first n the save never reaches, which means it ran to completion.
  for (;; ++n) {
    SCOPED_TRACE(n);
    TFailingStream file(old, n);
    try {
      more.Save(file, true, false, "unins000.dat");
    } catch (const EFileError&) {
    }
    // Asks the stream rather than relying on the exception, so a failure that Save swallowed would
    // still have its result compared.
    if (!file.Failed()) break;
    EXPECT_EQ(std::string(file.Data().begin(), file.Data().end()), old);
  }
  // n is now one more than the number of writes and flushes in a complete append.
  EXPECT_GT(n, 4);  // blocks, the flush before the header, the header, the last flush
}

TEST_F(UninstallLog, AppendRefusesAnEndOffsetOutsideTheFile) {
  // One offset lies far beyond the 507-byte file, the other inside the header. The header is
  // resealed, so the offset itself has to be refused, and before anything is written.
  for (uint32_t end : {0x7FFFFFF0u, 100u}) {
    std::string f = HandBuiltLog();
    PutU32(f, 328, end);
    ResealHeader(f);
    TMemoryStream file(f);
    TTestLog more;
    more.Add(utDeletePath, {"x"}, 0);
    try {
      more.Save(file, true, false, "unins000.dat");
      ADD_FAILURE() << end;
    } catch (const EUninstallLogError& e) {
      EXPECT_EQ(e.Message(), "corrupt: unins000.dat");
    }
    EXPECT_EQ(std::string(file.Data().begin(), file.Data().end()), f);
  }
}

TEST_F(UninstallLog, HeaderChecks) {
  // A stored CRC of 0x11111111 is accepted whatever the header holds, yet the version is still
  // checked: 34 is refused with either checksum.
  std::string f = HandBuiltLog();
  { std::string g = f; PutU32(g, 444, 0x11111111); EXPECT_EQ(LoadError(g), ""); }
  { std::string g = f; PutU32(g, 320, 34); ResealHeader(g); EXPECT_EQ(LoadError(g), "version: unins000.dat"); }
  { std::string g = f; PutU32(g, 320, 34); PutU32(g, 444, 0x11111111); EXPECT_EQ(LoadError(g), "version: unins000.dat"); }
  TMemoryStream s(f);
  TTestLog log;
  try {
    std::string g = f;
    PutU32(g, 320, 40);
    ResealHeader(g);
    TMemoryStream bad(g);
    log.Load(bad, "x.dat");
    FAIL();
  } catch (const EUninstallLogError& e) {
    // The exception also carries the message number, so the cause can be told without comparing
    // texts.
    EXPECT_EQ(e.MessageId(), 180);
  }
}

TEST_F(UninstallLog, CorruptionIsMessage171AndKeepsNothing) {
  const std::string f = HandBuiltLog();
  const size_t block = 448;
  const uint32_t blockSize = U32(f, block);
  struct Case { const char* name; std::string bytes; };
  // Cases aimed at a later check renew the checksum in front of it, or they would stop there. An
  // end offset of 455 falls inside the block header at 448 to 459. The record size sits 6 bytes
  // into the record; setting it to the whole 47 bytes asks for more than the 37 left after the
  // record header.
  std::vector<Case> cases;
  cases.push_back({"short header", f.substr(0, 447)});
  { std::string g = f; g[40] = 'x'; ResealHeader(g); cases.push_back({"ID padding", g}); }
  { std::string g = f; g[0] = 'o'; ResealHeader(g); cases.push_back({"ID text", g}); }
  { std::string g = f; g[100] = 'Z'; cases.push_back({"header CRC", g}); }
  { std::string g = f; PutU32(g, block + 4, 0); cases.push_back({"not-size", g}); }
  { std::string g = f; PutU32(g, block, 4097); PutU32(g, block + 4, ~4097u); cases.push_back({"size above 4096", g}); }
  { std::string g = f; g[block + 25] ^= 1; cases.push_back({"block CRC", g}); }
  { std::string g = f; PutU32(g, 328, U32(g, 328) - 1); ResealHeader(g); cases.push_back({"data past end offset", g}); }
  { std::string g = f; PutU32(g, 328, 455); ResealHeader(g); cases.push_back({"block header past end offset", g}); }
  { std::string g = f; g.pop_back(); cases.push_back({"file cut", g}); }
  { std::string g = f; PutU32(g, 324, 3); ResealHeader(g); cases.push_back({"more records than data", g}); }
  { std::string g = f; PutU32(g, block + 12 + 6, 0x7FFFFFFF); ResealBlock(g, block); cases.push_back({"record size huge", g}); }
  { std::string g = f; PutU32(g, block + 12 + 6, blockSize); ResealBlock(g, block); cases.push_back({"record size past blocks", g}); }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTestLog log;
    // Existing contents show that a failed load is all or nothing: neither the ID nor the record
    // may change.
    log.AppId = "before";
    log.Add(utAssocRefresh, {""}, 0);
    EXPECT_EQ(LoadError(c.bytes, &log), "corrupt: unins000.dat");
    EXPECT_EQ(log.Count(), 1);
    EXPECT_EQ(log.AppId, "before");
  }
  // With header flag 0x02 the block CRCs are not checked.
  std::string g = f;
  g[block + 25] ^= 1;
  PutU32(g, 332, U32(g, 332) | ufNoBlockCRCs);
  ResealHeader(g);
  EXPECT_EQ(LoadError(g), "");
}

TEST_F(UninstallLog, FindRecordMatchesAppIdAndMutexes) {
  TTestLog log;
  log.Add(utCompiledCode, {"code1", "lead"}, kUninstallCompiledCodeVersion);
  log.Add(utCompiledCode, {"other"}, 7);
  log.Add(utCompiledCode, {"code2", "lead2", "dir"}, kUninstallCompiledCodeVersion);
  log.Add(utAppMutex, {"MutexA,MutexB"}, 0);
  std::vector<std::string> s;
  // Two records have this type and version. The later one is returned, with two of its three
  // strings; the one stored with 7 does not match.
  ASSERT_TRUE(log.FindRecord(utCompiledCode, kUninstallCompiledCodeVersion, 1, s));
  EXPECT_EQ(s, (std::vector<std::string>{"code2", "lead2"}));
  EXPECT_FALSE(log.FindRecord(utCompiledCode, 8, 0, s));
  EXPECT_FALSE(log.FindRecord(utRunProgram, 0, 0, s));

  std::vector<std::string> asked;
  // The callback receives the stored list whole, commas included, and its answer becomes the
  // result.
  EXPECT_TRUE(log.AnyMutexPresent([&](const std::string& names) { asked.push_back(names); return true; }));
  EXPECT_EQ(asked, (std::vector<std::string>{"MutexA,MutexB"}));
  EXPECT_FALSE(log.AnyMutexPresent([](const std::string&) { return false; }));

  log.AppId = "MyApp";
  std::string f = Saved(log);
  // The third copy is cut inside the header, which must give a plain mismatch.
  TMemoryStream a(f), b(f), c(f.substr(0, 400));
  EXPECT_TRUE(TUninstallLog::MatchesAppId(a, "MyApp"));
  EXPECT_FALSE(TUninstallLog::MatchesAppId(b, "myapp"));
  EXPECT_FALSE(TUninstallLog::MatchesAppId(c, "MyApp"));
  std::string g = f;
  // Byte 300 is in the name field, so the ID still matches and the checksum alone causes the
  // refusal. Storing 0x11111111 as the CRC then makes the same altered header match.
  g[300] = 'q';
  TMemoryStream d(g);
  EXPECT_FALSE(TUninstallLog::MatchesAppId(d, "MyApp"));
  PutU32(g, 444, 0x11111111);
  TMemoryStream e(g);
  EXPECT_TRUE(TUninstallLog::MatchesAppId(e, "MyApp"));

  log.Flags = 0x1F;
  log.Clear();
  EXPECT_EQ(log.Count(), 0);
  EXPECT_EQ(log.AppId, "");
  EXPECT_EQ(log.Flags, 0);
}

TEST_F(UninstallLog, AppIdAndNameAreCutTo127) {
  TTestLog log;
  log.AppId = std::string(200, 'i');
  // 128 is the shortest length that gets cut, because each 128-byte field keeps its last byte for
  // the terminating zero.
  log.AppName = std::string(128, 'n');
  std::string f = Saved(log);
  EXPECT_EQ(f[64 + 126], 'i');
  EXPECT_EQ(f[64 + 127], '\0');
  TTestLog back;
  ASSERT_EQ(LoadError(f, &back), "");
  EXPECT_EQ(back.AppId, std::string(127, 'i'));
  EXPECT_EQ(back.AppName, std::string(127, 'n'));
}

}  // namespace
}  // namespace orvo
