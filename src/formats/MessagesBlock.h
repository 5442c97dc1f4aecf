// The messages block: the 221 UTF-8 messages of one language behind an 80-byte
// header, as each language entry of the setup data carries it and as the
// uninstaller finds it appended to itself ("OMsg" tail) or in its ".msg" file,
// followed there by the 44-byte language options record.
//
// Block layout (little-endian):
//   0  64  ID "Orvo Setup Messages (4.1.4vxq)", zero padded
//  64   4  NumMessages (221)
//  68   4  TotalSize: the whole block, header included (at least 81)
//  72   4  NotTotalSize: ~TotalSize
//  76   4  CRCMessages: CRC-32 of bytes 80..TotalSize-1
//  80   .  the messages, each zero-terminated; the last byte is zero; bytes
//          after the 221st message are ignored
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/ByteStream.h"
#include "formats/MsgIds.h"

namespace orvo {

constexpr size_t kMessagesIdSize = 64;
constexpr size_t kMessagesHeaderSize = 80;
constexpr char kMessagesId[] = "Orvo Setup Messages (4.1.4vxq)";
// The fixed English text of every messages-block failure: no messages may be
// loaded yet when a block turns out damaged.
constexpr char kMessagesCorruptText[] = "The setup files are corrupted. Please obtain a new copy of the program.";
constexpr char kMessagesFileMissingText[] =
    "Messages file \"%s\" is missing. Please correct the problem or obtain a new copy of the program.";

using TSetupMessageTable = std::array<std::string, kSetupMessageCount>;

// The 80-byte header fields after the ID.
struct TMessagesHeader {
  uint32_t NumMessages = 0;
  uint32_t TotalSize = 0;
  uint32_t NotTotalSize = 0;
  uint32_t CRCMessages = 0;
};

// Validates a whole block and returns its 221 messages; raises Exception with
// kMessagesCorruptText on any fault.
TSetupMessageTable ParseMessagesBlock(const void* block, size_t size);
// Reads the header fields of a block of at least 80 bytes (no checks).
TMessagesHeader ReadMessagesHeader(const void* block);
// Builds a block from 221 messages (each must be free of zero bytes).
std::string BuildMessagesBlock(const TSetupMessageTable& messages);

// The 44-byte language options record that follows a block stored outside the
// setup data:
//   0   8  ID "!ulo!000"
//   8  32  DialogFontName: one length byte (0..31), the characters, zeros
//  40   4  DialogFontSize (signed)
constexpr size_t kLanguageOptionsSize = 44;
constexpr char kLanguageOptionsId[] = "!ulo!000";

struct TLanguageOptionsRecord {
  std::string DialogFontName;  // at most 31 bytes are stored
  int32_t DialogFontSize = 0;
};

std::string BuildLanguageOptionsRecord(const TLanguageOptionsRecord& options);
// Raises the corrupt-file error unless `size` is 44 and the ID matches.
TLanguageOptionsRecord ParseLanguageOptionsRecord(const void* record, size_t size);

// The uninstaller's messages tail: its last 8 bytes are "OMsg" and the offset
// of the appended block.
constexpr char kMessagesTailId[] = "OMsg";
constexpr size_t kMessagesTailSize = 8;

// Appends block, options record and tail to the end of an executable's stream;
// the tail's offset is the size before the append.
void AppendMessagesTail(TByteStream& exe, std::string_view block, const TLanguageOptionsRecord& options);
// The ".msg" file of a detached uninstaller: block and options record.
std::string BuildMessagesFile(std::string_view block, const TLanguageOptionsRecord& options);
// The block offset named by the stream's tail, or nothing when its last eight
// bytes do not begin with "OMsg". A stream shorter than 8 bytes raises EFileError.
std::optional<uint32_t> ReadMessagesTail(TByteStream& exe);

// What LoadSetupMessages read from a file: the messages and the options record.
struct TLoadedMessages {
  TSetupMessageTable Messages;
  TLanguageOptionsRecord Options;
};

// Reads and validates a block at `offset` of the stream and the options record
// after it (the uninstaller's copy); raises the corrupt-file error on any fault.
TLoadedMessages ReadMessagesFromStream(TByteStream& file, uint64_t offset);

}  // namespace orvo
