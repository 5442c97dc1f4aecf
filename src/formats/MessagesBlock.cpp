/*
 * Converts messages and font options to and from their stored bytes. On the writing side a block
 * is built, the options record is put behind it, and for an executable a tail with the block's
 * offset closes the whole. On the reading side the tail yields that offset, and the stream reader
 * loads the block found there and passes it to the same parser that handles blocks in memory.
 * Damaged blocks and records all end in one fixed error text.
 */
#include "formats/MessagesBlock.h"

#include <cstring>
#include <vector>

#include "base/Crc32.h"
#include "base/Exception.h"

namespace orvo {
namespace {

// Assembled byte by byte, so the result depends neither on the alignment of p nor on the machine's
// byte order.
uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void PutU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

[[noreturn]] void Corrupt() { throw Exception(kMessagesCorruptText); }

// The 64-byte ID field: the text and zero bytes up to 64.
const uint8_t* IdField() {
  // Built once, on the first call; the returned pointer stays valid from then on.
  static const std::array<uint8_t, kMessagesIdSize> id = [] {
    std::array<uint8_t, kMessagesIdSize> a{};
    std::memcpy(a.data(), kMessagesId, sizeof(kMessagesId) - 1);
    return a;
  }();
  return id.data();
}

}  // namespace

TMessagesHeader ReadMessagesHeader(const void* block) {
  auto* p = static_cast<const uint8_t*>(block) + kMessagesIdSize;
  // The values fill the struct by position, so its fields must stay in the order of the stored
  // header.
  return {GetU32(p), GetU32(p + 4), GetU32(p + 8), GetU32(p + 12)};
}

TSetupMessageTable ParseMessagesBlock(const void* block, size_t size) {
  auto* p = static_cast<const uint8_t*>(block);
  // The checks run in this order; each failure is the same corrupt-file error.
  if (size <= kMessagesHeaderSize) Corrupt();
  if (std::memcmp(p, IdField(), kMessagesIdSize) != 0) Corrupt();
  TMessagesHeader h = ReadMessagesHeader(p);
  // The complement guards the size itself, which the CRC does not cover. A size of 81 (0x51) needs
  // 0xFFFFFFAE here, and a header of zeros fails.
  if (h.TotalSize != ~h.NotTotalSize) Corrupt();
  if (size != h.TotalSize) Corrupt();
  if (h.NumMessages != kSetupMessageCount) Corrupt();
  // Covers everything after the header, including bytes behind the last message that the loop
  // below ignores.
  if (Crc32Of(p + kMessagesHeaderSize, size - kMessagesHeaderSize) != h.CRCMessages) Corrupt();
  if (p[size - 1] != 0) Corrupt();
  TSetupMessageTable table;
  size_t pos = kMessagesHeaderSize;
  for (auto& message : table) {
    // Reached when the block holds fewer strings than the table has entries.
    if (pos >= size) Corrupt();
    // The last byte is zero, so every string that starts ends inside the block.
    size_t len = std::strlen(reinterpret_cast<const char*>(p + pos));
    message.assign(reinterpret_cast<const char*>(p + pos), len);
    pos += len + 1;
  }
  return table;
}

std::string BuildMessagesBlock(const TSetupMessageTable& messages) {
  std::string body;
  for (const auto& m : messages) {
    // A zero byte inside a text would end it early and shift every later message by one place.
    if (m.find('\0') != std::string::npos) throw Exception("A message must not contain a zero byte");
    body += m;
    body.push_back('\0');
  }
  // The body comes first because the header needs its length and CRC. With 221 empty messages it
  // has 221 bytes, and the total is 301.
  uint32_t total = static_cast<uint32_t>(kMessagesHeaderSize + body.size());
  std::string block(reinterpret_cast<const char*>(IdField()), kMessagesIdSize);
  PutU32(block, kSetupMessageCount);
  PutU32(block, total);
  PutU32(block, ~total);
  PutU32(block, Crc32Of(body.data(), body.size()));
  block += body;
  return block;
}

std::string BuildLanguageOptionsRecord(const TLanguageOptionsRecord& options) {
  // Starting from zeros pads the name field without further code.
  std::string r(kLanguageOptionsSize, '\0');
  std::memcpy(r.data(), kLanguageOptionsId, 8);
  // Counts bytes: with the length byte at 8, a name of 31 fills the field exactly up to offset 40.
  size_t len = options.DialogFontName.size() < 31 ? options.DialogFontName.size() : 31;
  r[8] = static_cast<char>(len);
  std::memcpy(r.data() + 9, options.DialogFontName.data(), len);
  uint32_t size = static_cast<uint32_t>(options.DialogFontSize);
  for (int i = 0; i < 4; ++i) r[40 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return r;
}

TLanguageOptionsRecord ParseLanguageOptionsRecord(const void* record, size_t size) {
  auto* p = static_cast<const uint8_t*>(record);
  // The size is tested first, so a short record is refused before its ID is compared.
  if (size != kLanguageOptionsSize || std::memcmp(p, kLanguageOptionsId, 8) != 0) Corrupt();
  TLanguageOptionsRecord o;
  // A length byte above 31 would run past the field: cut it to the field.
  size_t len = p[8] < 31 ? p[8] : 31;
  o.DialogFontName.assign(reinterpret_cast<const char*>(p + 9), len);
  o.DialogFontSize = static_cast<int32_t>(GetU32(p + 40));
  return o;
}

std::string BuildMessagesFile(std::string_view block, const TLanguageOptionsRecord& options) {
  std::string file(block);
  file += BuildLanguageOptionsRecord(options);
  return file;
}

void AppendMessagesTail(TByteStream& exe, std::string_view block, const TLanguageOptionsRecord& options) {
  // Taken before anything is appended: this is both the place to write and the block offset stored
  // in the tail.
  uint64_t size = exe.Size();
  exe.Seek(size);
  std::string data = BuildMessagesFile(block, options);
  // Appends four characters without the terminator; with the offset they make up the 8 bytes of
  // the tail.
  data += kMessagesTailId;
  PutU32(data, static_cast<uint32_t>(size));
  exe.Write(data.data(), static_cast<uint32_t>(data.size()));
}

std::optional<uint32_t> ReadMessagesTail(TByteStream& exe) {
  uint64_t size = exe.Size();
  if (size < kMessagesTailSize) throw EFileError(kErrorHandleEof);
  // The tail sits at the low 32 bits of the size minus 8, as the uninstaller
  // has always computed it.
  exe.Seek(static_cast<uint32_t>(size) - kMessagesTailSize);
  uint8_t tail[kMessagesTailSize];
  exe.ReadExact(tail, sizeof(tail));
  // Having no tail is a normal answer, not an error.
  if (std::memcmp(tail, kMessagesTailId, 4) != 0) return std::nullopt;
  return GetU32(tail + 4);
}

TLoadedMessages ReadMessagesFromStream(TByteStream& file, uint64_t offset) {
  file.Seek(offset);
  uint8_t header[kMessagesHeaderSize];
  if (file.Read(header, kMessagesIdSize) != kMessagesIdSize) Corrupt();
  if (std::memcmp(header, IdField(), kMessagesIdSize) != 0) Corrupt();
  uint32_t got = 0;
  while (got < 16) {
    uint32_t n = file.Read(header + kMessagesIdSize + got, 16 - got);
    if (n == 0) Corrupt();
    got += n;
  }
  TMessagesHeader h = ReadMessagesHeader(header);
  // The size is used for an allocation below, so it is checked here, ahead of the full validation
  // in ParseMessagesBlock.
  if (h.NotTotalSize != ~h.TotalSize || h.TotalSize < kMessagesHeaderSize + 1 ||
      h.NumMessages != kSetupMessageCount)
    Corrupt();
  // The file must hold the whole block before a buffer is made for it.
  if (file.Size() < offset || file.Size() - offset < h.TotalSize) Corrupt();
  std::vector<uint8_t> block(h.TotalSize);
  // Back to the start, because the parser wants the header together with the messages. Once the
  // loop is done the stream stands at the options record.
  file.Seek(offset);
  uint32_t done = 0;
  while (done < h.TotalSize) {
    uint32_t n = file.Read(block.data() + done, h.TotalSize - done);
    if (n == 0) Corrupt();
    done += n;
  }
  TLoadedMessages loaded;
  loaded.Messages = ParseMessagesBlock(block.data(), block.size());
  uint8_t record[kLanguageOptionsSize];
  uint32_t have = 0;
  while (have < kLanguageOptionsSize) {
    uint32_t n = file.Read(record + have, kLanguageOptionsSize - have);
    // A record cut short is not refused here: `have` stays below 44 and the size test in
    // ParseLanguageOptionsRecord raises the error.
    if (n == 0) break;
    have += n;
  }
  loaded.Options = ParseLanguageOptionsRecord(record, have);
  return loaded;
}

}  // namespace orvo
