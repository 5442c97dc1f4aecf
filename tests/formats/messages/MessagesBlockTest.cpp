/*
 * Tests the binary messages block, the 44-byte options record that follows it, and the tail that
 * lets an uninstaller find both in its own executable. Blocks are assembled by hand from the byte
 * layout, so reader and writer are checked against something other than each other. Damaged copies
 * must then fail with one fixed error text. Loading goes through the shared SetupMessages table: a
 * refused AssignSetupMessages keeps the old texts, while a failed LoadSetupMessages leaves the
 * table emptied.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/ByteStream.h"
#include "base/Crc32.h"
#include "formats/MessagesBlock.h"
#include "formats/SetupMessages.h"

namespace orvo {
namespace {

// Stores the low byte first. The four bytes must already exist in s, as nothing is appended.
void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// A block built by hand from the layout: 64-byte ID, NumMessages, TotalSize,
// NotTotalSize, CRC of bytes 80.., then the zero-terminated texts.
std::string HandBlock(int count, const std::string& tailAfterMessages = "") {
  std::string body;
  // The zero is added as a one-character string, because a "\0" literal would append nothing.
  for (int i = 0; i < count; ++i) body += "m" + std::to_string(i) + std::string(1, '\0');
  body += tailAfterMessages;
  std::string b(80, '\0');
  // Copies the 30 characters without a terminator; bytes 30 to 63 stay zero as the padding of the
  // ID.
  std::memcpy(b.data(), "Orvo Setup Messages (4.1.4vxq)", 30);
  // For 221 messages the body takes 10 * 3 + 90 * 4 + 121 * 5 = 995 bytes, so the total is 1075.
  uint32_t total = static_cast<uint32_t>(80 + body.size());
  PutU32(b, 64, static_cast<uint32_t>(count));
  PutU32(b, 68, total);
  PutU32(b, 72, ~total);
  PutU32(b, 76, Crc32Of(body.data(), body.size()));
  return b + body;
}

// Recomputes the CRC (and optionally sizes) after a test altered the body.
void Reseal(std::string& b) {
  // Leaves NumMessages alone, so a test can pair a valid checksum with a wrong count. The block
  // must hold at least its 80 header bytes, or the body size would wrap.
  PutU32(b, 68, static_cast<uint32_t>(b.size()));
  PutU32(b, 72, ~static_cast<uint32_t>(b.size()));
  PutU32(b, 76, Crc32Of(b.data() + 80, b.size() - 80));
}

TEST(MessagesBlock, HandBuiltBlockIsReadAndReproduced) {
  std::string fixture = HandBlock(221);
  TSetupMessageTable t = ParseMessagesBlock(fixture.data(), fixture.size());
  EXPECT_EQ(t[0], "m0");
  EXPECT_EQ(t[220], "m220");
  EXPECT_EQ(BuildMessagesBlock(t), fixture);
}

TEST(MessagesBlock, BytesAfterTheLastMessageAreIgnored) {
  // The spare bytes are counted in TotalSize and in the CRC, so the block is valid and reading
  // simply stops after message 220.
  std::string b = HandBlock(221, std::string("spare\0", 6));
  EXPECT_EQ(ParseMessagesBlock(b.data(), b.size())[220], "m220");
}

TEST(MessagesBlock, EveryFaultIsTheCorruptFileError) {
  struct Case { const char* name; std::string block; };
  // The count field lies before byte 80, outside the CRC, so changing it keeps the checksum valid.
  // The case with a bad last byte is resealed for the same reason: the missing terminator has to
  // be noticed by itself.
  std::vector<Case> cases;
  cases.push_back({"header only", HandBlock(221).substr(0, 80)});
  { std::string b = HandBlock(221); b[63] = 'x'; cases.push_back({"ID padding differs", b}); }
  { std::string b = HandBlock(221); b[0] = 'o'; cases.push_back({"ID text differs", b}); }
  { std::string b = HandBlock(221); PutU32(b, 72, 0); cases.push_back({"NotTotalSize wrong", b}); }
  { std::string b = HandBlock(221); b.push_back('\0'); cases.push_back({"size beyond TotalSize", b}); }
  { std::string b = HandBlock(221); b.pop_back(); cases.push_back({"size short of TotalSize", b}); }
  { std::string b = HandBlock(220); PutU32(b, 64, 220); cases.push_back({"220 messages", b}); }
  { std::string b = HandBlock(222); PutU32(b, 64, 222); cases.push_back({"222 messages", b}); }
  { std::string b = HandBlock(221); b[85] ^= 1; cases.push_back({"one message byte altered", b}); }
  { std::string b = HandBlock(221); b.back() = 'z'; Reseal(b); cases.push_back({"last byte not zero", b}); }
  { std::string b = HandBlock(220); PutU32(b, 64, 221); cases.push_back({"strings end before 221", b}); }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseMessagesBlock(c.block.data(), c.block.size());
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "The setup files are corrupted. Please obtain a new copy of the program.");
    }
  }
}

TEST(MessagesBlock, AssignKeepsTheTableOnFailureAndDecodes) {
  std::string good = HandBlock(221);
  AssignSetupMessages(good);
  DecodeMessagesToUnicode();
  EXPECT_EQ(SetupMessagesW[7], u"m7");
  std::string bad = good;
  // Byte 90 is the "3" of "m3". The CRC is not renewed, so the block is refused and the table from
  // the good load must still be there.
  bad[90] ^= 0x40;
  EXPECT_THROW(AssignSetupMessages(bad), Exception);
  EXPECT_EQ(SetupMessages[7], "m7");
}

TEST(MessagesBlock, LanguageOptionsRecordLayout) {
  std::string r = BuildLanguageOptionsRecord({"Tahoma", 8});
  // Eight ID bytes, a length byte and the six letters make 15. The name field is padded up to byte
  // 40, and the four-byte font size brings the record to 44.
  std::string expect("!ulo!000\x06Tahoma", 15);
  expect.resize(40, '\0');
  expect += std::string("\x08\0\0\0", 4);
  EXPECT_EQ(r, expect);
  // Names longer than 31 bytes are cut to the field.
  TLanguageOptionsRecord o = ParseLanguageOptionsRecord(BuildLanguageOptionsRecord({std::string(40, 'F'), -11}).data(), 44);
  EXPECT_EQ(o.DialogFontName, std::string(31, 'F'));
  EXPECT_EQ(o.DialogFontSize, -11);
  std::string badId = r;
  badId[4] = '?';
  EXPECT_THROW(ParseLanguageOptionsRecord(badId.data(), 44), Exception);
}

// An uninstaller executable in memory: its own bytes, then the appended block,
// options record and "OMsg" tail.
TEST(MessagesBlock, UninstallerTailRoundTrip) {
  TMemoryStream exe(std::string("MZ-program-bytes"));
  std::string block = HandBlock(221);
  AppendMessagesTail(exe, block, {"Verdana", 9});
  const auto& d = exe.Data();
  // The 16 program bytes are followed by the block, the 44-byte record and an 8-byte tail.
  ASSERT_EQ(d.size(), 16 + block.size() + 44 + 8);
  EXPECT_EQ(std::string(d.end() - 8, d.end() - 4), "OMsg");
  // The last four bytes hold the offset of the block, low byte first; 16 is the old length of the
  // executable.
  EXPECT_EQ(d[d.size() - 4], 16);

  auto offset = ReadMessagesTail(exe);
  ASSERT_TRUE(offset.has_value());
  EXPECT_EQ(*offset, 16u);
  TLanguageOptionsRecord o = LoadSetupMessages(exe, *offset);
  EXPECT_EQ(o.DialogFontName, "Verdana");
  EXPECT_EQ(o.DialogFontSize, 9);
  EXPECT_EQ(SetupMessages[219], "m219");

  TMemoryStream plain(std::string("no tail here, just bytes"));
  // A file without the ID gives an empty result, but one shorter than the 8-byte tail is a read
  // error.
  EXPECT_FALSE(ReadMessagesTail(plain).has_value());
  TMemoryStream tiny(std::string("OMsg"));
  EXPECT_THROW(ReadMessagesTail(tiny), EFileError);
}

TEST(MessagesBlock, StreamLoadFaults) {
  std::string block = HandBlock(221);
  // The block comes first and the options record right behind it, so cutting at block.size() - 1
  // damages the block, and passing the block alone leaves out the record.
  std::string file = BuildMessagesFile(block, {"Tahoma", 8});
  struct Case { const char* name; std::string bytes; uint64_t offset; };
  std::vector<Case> cases = {
      {"short ID", file.substr(0, 40), 0},
      {"short header", file.substr(0, 70), 0},
      {"block cut", file.substr(0, block.size() - 1), 0},
      {"options record missing", block, 0},
      {"options record short", file.substr(0, file.size() - 1), 0},
      {"offset past the block", file, 1},
  };
  { std::string f = file; PutU32(f, 68, 0x7FFFFFF0); PutU32(f, 72, ~0x7FFFFFF0u); cases.push_back({"TotalSize beyond file", f, 0}); }
  { std::string f = file; PutU32(f, 68, 80); PutU32(f, 72, ~80u); cases.push_back({"TotalSize 80", f, 0}); }
  { std::string f = file; f[block.size()] = '?'; cases.push_back({"options ID", f, 0}); }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream s(c.bytes);
    // A leftover text makes it visible that a failing load still clears the table.
    SetupMessages[3] = "stale";
    try {
      LoadSetupMessages(s, c.offset);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), kMessagesCorruptText);
    }
    EXPECT_EQ(SetupMessages[3], "");  // the table was emptied first
  }
}

}  // namespace
}  // namespace orvo
