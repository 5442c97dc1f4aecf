/*
 * Recognises a messages block at the start of a file, or at the offset an uninstaller's tail
 * gives, and turns it into JSON. Detection and inspection look in the same order, start first and
 * tail second. The header then decides how the messages are loaded, and both ways fill one table
 * that is listed at the end.
 */
#include <cstring>

#include "InspectFormats.h"
#include "PackInspector.h"
#include "formats/MessagesBlock.h"
#include "formats/SetupMessages.h"

namespace orvo::pack {

namespace {

// A file too short to hold the ID at this offset gives false, not an error. The call moves the
// file position, so callers seek again before reading.
bool StartsWithMessagesId(TByteStream& file, uint64_t offset) {
  char id[sizeof(kMessagesId) - 1];
  if (file.Size() < offset + sizeof(id)) return false;
  file.Seek(offset);
  return file.Read(id, sizeof(id)) == sizeof(id) && std::memcmp(id, kMessagesId, sizeof(id)) == 0;
}

std::optional<uint32_t> TailOffset(TByteStream& file) {
  if (file.Size() < kMessagesTailSize) return std::nullopt;
  return ReadMessagesTail(file);
}

}  // namespace

bool DetectMessagesFile(TByteStream& file) {
  if (StartsWithMessagesId(file, 0)) return true;
  auto offset = TailOffset(file);
  return offset && StartsWithMessagesId(file, *offset);
}

TJson InspectMessagesFile(TByteStream& file) {
  uint64_t offset = 0;
  bool tail = false;
  if (!StartsWithMessagesId(file, 0)) {
    auto at = TailOffset(file);
    if (!at) throw Exception("not a messages file");
    offset = *at;
    tail = true;
  }
  // Read the header to tell a bare block (a language entry's data) from one
  // followed by its language options record.
  file.Seek(offset);
  uint8_t header[kMessagesHeaderSize];
  if (file.Read(header, sizeof(header)) != sizeof(header)) throw Exception(kMessagesCorruptText);
  TMessagesHeader h = ReadMessagesHeader(header);
  TJson j = TJson::object();
  j["kind"] = "messages";
  j["Container"] = tail ? "uninstaller with OMsg tail" : "messages block or .msg file";
  j["BlockOffset"] = offset;
  j["ID"] = kMessagesId;
  j["NumMessages"] = h.NumMessages;
  j["TotalSize"] = h.TotalSize;
  j["NotTotalSize"] = h.NotTotalSize;
  j["CRCMessages"] = h.CRCMessages;

  TSetupMessageTable messages;
  // A block that fills the file exactly has no options record after it: TotalSize 5000 in a
  // 5000-byte file is bare, in a 5200-byte file it is not.
  bool bare = !tail && file.Size() == h.TotalSize;
  if (bare) {
    // The limit, 67108864 bytes, is tested before a buffer of that size is allocated.
    if (h.TotalSize > 64 * 1024 * 1024) throw Exception(kMessagesCorruptText);
    std::string block(h.TotalSize, '\0');
    // Reading the header moved the position; a bare block starts at 0.
    file.Seek(0);
    file.ReadExact(block.data(), h.TotalSize);
    messages = ParseMessagesBlock(block.data(), block.size());
  } else {
    TLoadedMessages loaded = ReadMessagesFromStream(file, offset);
    messages = loaded.Messages;
    j["LanguageOptions"] = {{"ID", kLanguageOptionsId},
                            {"DialogFontName", ByteStringJson(loaded.Options.DialogFontName)},
                            {"DialogFontSize", loaded.Options.DialogFontSize}};
  }
  if (tail) j["TailOffset"] = offset;
  TJson list = TJson::array();
  for (int i = 0; i < kSetupMessageCount; ++i)
    list.push_back({{"ID", i}, {"Name", SetupMessageName(i)}, {"Text", ByteStringJson(messages[i])}});
  j["Messages"] = list;
  return j;
}

// After the setup data inspector: a loader executable is never taken for an uninstaller.
const TPackInspectorRegistration kMessagesInspector({"messages", DetectMessagesFile, InspectMessagesFile});

}  // namespace orvo::pack
