// The uninstall log: the records of every change an installation made, kept in
// memory while installing and saved to `unins???.dat`.
//
// File layout (little-endian): a 448-byte header
//     0  64  ID "Orvo Setup Uninstall Log (b)", zero padded
//    64 128  AppId, zero-terminated (at most 127 characters)
//   192 128  AppName, zero-terminated (at most 127 characters)
//   320   4  version: the highest record-format version of any writer
//   324   4  record count
//   328   4  end offset: just after the last block
//   332   4  flags (low byte: uf... values; upper bytes kept as read)
//   336 108  reserved
//   444   4  CRC-32 of bytes 0..443 (0x11111111 is accepted unchecked)
// then blocks of 12 bytes (size 1..4096, ~size, CRC-32 of the data) plus data.
// The blocks' data form one stream of records: type (16 bits), extra value
// (32 bits), data size (32 bits), data. Records do not align with blocks; the
// writer fills every block to 4096 bytes but the last of each save.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteStream.h"
#include "base/Exception.h"
#include "formats/UninstallRecordTypes.h"

namespace orvo {

constexpr size_t kUninstallLogHeaderSize = 448;
constexpr size_t kUninstallLogIdSize = 64;
constexpr char kUninstallLogId[] = "Orvo Setup Uninstall Log (b)";
constexpr uint32_t kUninstallLogBlockSize = 4096;
constexpr uint32_t kUninstallLogBlockHeaderSize = 12;
constexpr uint32_t kUninstallLogRecordHeaderSize = 10;
constexpr uint32_t kUninstallLogUncheckedCRC = 0x11111111;
constexpr size_t kUninstallLogMaxAppIdLength = 127;

// A log that cannot be loaded. The text is message 171 (damaged file) or 180
// (unknown format version) of the active messages, %1 = the file name.
class EUninstallLogError : public Exception {
public:
  EUninstallLogError(int messageId, std::string text) : Exception(std::move(text)), messageId_(messageId) {}
  int MessageId() const noexcept { return messageId_; }
  const char* ClassName() const noexcept override { return "EUninstallLogError"; }

private:
  int messageId_;
};

// One record: type, extra value and its packed strings.
struct TUninstallRec {
  uint16_t Type = 0;
  int32_t ExtraData = 0;
  std::string Data;  // packed strings (PackUninstallStrings)
};

// Packs strings: each with a length prefix (one byte for 0..252; 0xFD and 16
// bits; 0xFE and 32 bits), then the end byte 0xFF.
std::string PackUninstallStrings(const std::vector<std::string>& strings);
// Unpacks at most `maxCount` strings, stopping early at 0xFF or at the end of
// the data; missing strings are empty. A length that runs past the data ends
// the unpacking there.
std::vector<std::string> UnpackUninstallStrings(std::string_view data, size_t maxCount);
// Every string the data holds, up to the end byte (for inspection).
std::vector<std::string> UnpackAllUninstallStrings(std::string_view data);

// The 448-byte header as stored.
struct TUninstallLogHeader {
  std::string AppId;
  std::string AppName;
  int32_t Version = 0;
  uint32_t RecordCount = 0;
  uint32_t EndOffset = 0;
  uint32_t Flags = 0;
  uint32_t CRC = 0;
};
// Reads the header fields from 448 bytes; `valid` tells whether ID and CRC pass.
TUninstallLogHeader ParseUninstallLogHeader(const uint8_t* header, bool* valid);

class TUninstallLog {
public:
  virtual ~TUninstallLog() = default;

  // Called by the replay, with the current exception, when undoing a record
  // raised anything but an abort.
  virtual void ReportError(std::exception_ptr error) = 0;
  // Asked before a shared file whose use count reached zero is deleted.
  virtual bool ConfirmSharedFileRemoval(const std::string& fileName) { return true; }
  // Called once before the replay and after every record it removed.
  virtual void ReportProgress(int32_t startingCount, int32_t currentCount) {}

  // Appends a record and raises the log's version to 33.
  void Add(uint16_t type, const std::vector<std::string>& strings, int32_t extraData);
  // Removes all records and empties AppId, AppName and the flags.
  void Clear();

  // Writes the records to a freshly created stream (append false) or behind
  // the blocks of an existing log (append true; its header is not checked and
  // its blocks are kept byte for byte). AppName is written when not appending
  // or when `updateAppName`. An existing log whose end offset lies outside the
  // file raises EUninstallLogError 171 (`fileName` names it) and is not changed;
  // an append that fails puts the existing log's header and length back.
  void Save(TByteStream& file, bool append, bool updateAppName, const std::string& fileName = "");
  // The same, creating or opening the file by name.
  void Save(const std::string& fileName, bool append, bool updateAppName);

  // Reads a log into the empty list; raises EUninstallLogError (message 171
  // or 180, %1 = fileName) and keeps nothing on a fault.
  void Load(TByteStream& file, const std::string& fileName);

  // Whether the stream or file is a readable log whose AppId equals `appId`
  // exactly; never raises.
  static bool MatchesAppId(TByteStream& file, const std::string& appId);
  static bool MatchesAppId(const std::string& fileName, const std::string& appId);

  // The newest record of `type` with extra value `extraData`: unpacks up to
  // highestIndex + 1 of its strings into `strings`.
  bool FindRecord(uint16_t type, int32_t extraData, size_t highestIndex, std::vector<std::string>& strings) const;

  // Whether any mutex named in a utAppMutex record exists; `checkForMutexes`
  // answers for one comma-separated list.
  bool AnyMutexPresent(const std::function<bool(const std::string&)>& checkForMutexes) const;

  // Records in file order; the replay walks them newest first and erases them.
  std::list<TUninstallRec>& Records() { return records_; }
  const std::list<TUninstallRec>& Records() const { return records_; }
  int32_t Count() const { return static_cast<int32_t>(records_.size()); }

  std::string AppId;
  std::string AppName;
  bool RestartNeeded = false;
  uint8_t Flags = 0;
  int32_t Version = 0;

private:
  // Writes the records as blocks at the stream's position, then the header
  // (`header`: the 448 bytes to fill, the existing ones when appending).
  void WriteBlocksAndHeader(TByteStream& file, uint8_t* header, bool append, bool updateAppName);

  std::list<TUninstallRec> records_;
};

}  // namespace orvo
