// Reading the setup data stream: the 64-byte identification, compressed block 1
// (header, entry lists except file locations, wizard images, library images)
// and compressed block 2 (the file location entries).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "base/ByteStream.h"
#include "base/Exception.h"
#include "formats/InstallOnThisVersion.h"
#include "formats/SetupData.h"

namespace orvo {

// The message numbers a failed read reports.
constexpr int kMsgSetupFileCorrupt = 148;               // corrupt compressed data
constexpr int kMsgSetupFileCorruptOrWrongVer = 149;     // wrong or short identification
// Their built-in English texts, used until a language's messages are loaded.
extern const char kSetupFileCorruptText[];
extern const char kSetupFileCorruptOrWrongVerText[];

// The setup data cannot be used; the engine shows MessageID as a critical error.
class ESetupDataError : public Exception {
public:
  ESetupDataError(int messageID, std::string text) : Exception(std::move(text)), messageID_(messageID) {}
  int MessageID() const noexcept { return messageID_; }
  const char* ClassName() const noexcept override { return "ESetupDataError"; }

private:
  int messageID_;
};

// Opens a reader of the compressed block at the file's position; destroying it
// leaves the file behind the block. The stream's Size() is kUnknownStreamSize
// (SetupRecordIO.h) when the decompressed size is not known, as with the block
// reader; counts and lengths are then checked only against the data that arrives.
using TBlockReaderFactory = std::function<std::unique_ptr<TByteStream>(TByteStream& file)>;

struct TSetupDataReadOptions {
  // Drop records that fail InstallOnThisVersion on this system; off to read every record.
  bool ApplyVersionTest = true;
  TWindowsVersionInfo System;
  // Called right after the type entries, still inside block 1: the engine
  // activates the language and checks the header's versions and privileges here.
  std::function<void(TSetupData&)> AfterTypeEntries;
  // The text of message 148 or 149 in the active language; empty: built-in English.
  std::function<std::string(int messageID)> MessageText;
  // The block reader; empty: the LZMA compressed block reader (SetupBlockReader).
  TBlockReaderFactory OpenBlock;
};

// Reads and checks the 64-byte identification; raises ESetupDataError 149.
void ReadSetupDataID(TByteStream& file, const TSetupDataReadOptions& options = {});

// The decompressed content of block 1 into `data` (header, kinds 0-7 and 9-15,
// images, libraries). Raises ECompressDataError for data running past the end.
void ReadSetupBlock1(TByteStream& block, TSetupData& data, const TSetupDataReadOptions& options = {});
// The decompressed content of block 2: Header.NumFileLocationEntries records.
void ReadFileLocationBlock(TByteStream& block, TSetupData& data);

// The whole stream at `offset` of `file`. Corrupt compressed data (from the
// block reader or records running past their block) becomes ESetupDataError 148;
// other exceptions (EAbort from the hook, file errors) pass unchanged.
void LoadSetupData(TByteStream& file, uint64_t offset, TSetupData& data, const TSetupDataReadOptions& options = {});

}  // namespace orvo
