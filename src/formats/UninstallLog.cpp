/*
 * Writes and reads the uninstall log: records held in a list become one byte stream, cut into
 * checksummed blocks behind a fixed header. Saving runs each record through TBlockStreamWriter,
 * then fills in the header from the position the last block left, so the blocks come before the
 * header that describes them. Loading goes the other way: the header is validated first, its end
 * offset and flags set up TBlockStreamReader, and its record count drives the loop. Record strings
 * stay packed in memory and are unpacked by the lookups.
 */
#include "formats/UninstallLog.h"

#include <array>
#include <cstring>

#include "base/Crc32.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"

namespace orvo {
namespace {

// Built byte by byte, so neither host byte order nor alignment matters: C0 01 00 00 gives 448.
uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void SetU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Header field offsets.
constexpr size_t kOffAppId = 64, kOffAppName = 192, kOffVersion = 320, kOffRecordCount = 324,
                 kOffEndOffset = 328, kOffFlags = 332, kOffCRC = 444, kNameField = 128;

std::string FieldString(const uint8_t* p) {
  size_t n = 0;
  while (n < kNameField && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}
void SetFieldString(uint8_t* p, const std::string& s) {
  std::memset(p, 0, kNameField);
  // Copying at most 127 bytes into the cleared 128 leaves a zero at the end; a longer string is
  // cut there without an error.
  std::memcpy(p, s.data(), s.size() < kUninstallLogMaxAppIdLength ? s.size() : kUninstallLogMaxAppIdLength);
}
void SetIdField(uint8_t* p) {
  std::memset(p, 0, kUninstallLogIdSize);
  // The - 1 leaves out the literal's own terminator. The zeros up to byte 64 belong to the ID,
  // since the header check compares all 64 bytes.
  std::memcpy(p, kUninstallLogId, sizeof(kUninstallLogId) - 1);
}

[[noreturn]] void RaiseLogError(int id, const std::string& fileName) {
  throw EUninstallLogError(id, FmtSetupMessage1(id, fileName));
}

// Reads the concatenated data of the blocks between offset 448 and the end offset.
class TBlockStreamReader {
public:
  TBlockStreamReader(TByteStream& file, uint32_t endOffset, bool checkCRCs, const std::string& fileName)
      : file_(file), end_(endOffset), checkCRCs_(checkCRCs), fileName_(fileName) {
    file_.Seek(kUninstallLogHeaderSize);
    pos_ = kUninstallLogHeaderSize;
    uint64_t size = file_.Size();
    limit_ = size < end_ ? size : end_;
  }

  // An upper bound of the record bytes still to come, to check a record's
  // data size before anything is allocated for it.
  uint64_t Available() const { return (buffer_.size() - used_) + (limit_ > pos_ ? limit_ - pos_ : 0); }

  // Serves count bytes across block borders, so the caller need not know where a block ends.
  void Read(void* out, size_t count) {
    auto* p = static_cast<uint8_t*>(out);
    while (count) {
      if (used_ == buffer_.size()) NextBlock();
      size_t n = buffer_.size() - used_;
      // NextBlock() accepts size 0; the loop still ends, because each block header moves pos_ on
      // by 12 towards end_.
      if (n == 0) continue;  // an empty block: take the next one
      if (n > count) n = count;
      std::memcpy(p, buffer_.data() + used_, n);
      used_ += n;
      p += n;
      count -= n;
    }
  }

private:
  [[noreturn]] void Corrupt() { RaiseLogError(msgUninstallDataCorrupted, fileName_); }

  void ReadFile(void* out, uint32_t count) {
    if (count == 0) return;
    uint32_t done = 0;
    while (done < count) {
      uint32_t n = file_.Read(static_cast<uint8_t*>(out) + done, count - done);
      if (n == 0) Corrupt();
      done += n;
    }
    pos_ += count;
  }

  void NextBlock() {
    // Header and data are each checked against the end offset before they are read, so bytes
    // behind the last saved block are not taken for another one.
    if (pos_ + kUninstallLogBlockHeaderSize > end_) Corrupt();
    uint8_t h[kUninstallLogBlockHeaderSize];
    ReadFile(h, sizeof(h));
    uint32_t size = GetU32(h), notSize = GetU32(h + 4), crc = GetU32(h + 8);
    // The complement guards the size itself, which the data CRC does not cover; the 4096 limit
    // bounds the resize below.
    if (size != ~notSize || size > kUninstallLogBlockSize) Corrupt();
    if (pos_ + size > end_) Corrupt();
    buffer_.resize(size);
    used_ = 0;
    ReadFile(buffer_.data(), size);
    if (checkCRCs_ && Crc32Of(buffer_.data(), size) != crc) Corrupt();
  }

  TByteStream& file_;
  uint64_t end_, limit_, pos_;
  bool checkCRCs_;
  const std::string& fileName_;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
};

// Collects record bytes into 4096-byte blocks and writes each full one.
class TBlockStreamWriter {
public:
  explicit TBlockStreamWriter(TByteStream& file) : file_(file) { buffer_.reserve(kUninstallLogBlockSize); }

  // Fills each block to exactly 4096 bytes before flushing it, so a record may be split: with 4090
  // bytes buffered, a 10-byte record header puts 6 bytes here and 4 in the next block. The tail
  // stays in memory until the caller calls Flush().
  void Write(const void* data, size_t count) {
    auto* p = static_cast<const uint8_t*>(data);
    while (count) {
      size_t n = kUninstallLogBlockSize - buffer_.size();
      if (n > count) n = count;
      buffer_.insert(buffer_.end(), p, p + n);
      p += n;
      count -= n;
      if (buffer_.size() == kUninstallLogBlockSize) Flush();
    }
  }
  // Writes what is left as a last, shorter block.
  void Flush() {
    if (buffer_.empty()) return;
    uint32_t size = static_cast<uint32_t>(buffer_.size());
    uint8_t h[kUninstallLogBlockHeaderSize];
    SetU32(h, size);
    SetU32(h + 4, ~size);
    SetU32(h + 8, Crc32Of(buffer_.data(), size));
    file_.Write(h, sizeof(h));
    file_.Write(buffer_.data(), size);
    buffer_.clear();
  }

private:
  TByteStream& file_;
  std::vector<uint8_t> buffer_;
};

bool ReadHeader(TByteStream& file, uint8_t* header) {
  file.Seek(0);
  uint32_t done = 0;
  while (done < kUninstallLogHeaderSize) {
    uint32_t n = file.Read(header + done, static_cast<uint32_t>(kUninstallLogHeaderSize - done));
    if (n == 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

std::string PackUninstallStrings(const std::vector<std::string>& strings) {
  std::string out;
  for (const auto& s : strings) {
    size_t n = s.size();
    // Lengths up to 252 fit the prefix byte because 0xFD to 0xFF serve as markers. 253 is stored
    // as FD FD 00, 300 as FD 2C 01.
    if (n <= 252) {
      out.push_back(static_cast<char>(n));
    } else if (n <= 0xFFFF) {
      out.push_back('\xFD');
      out.push_back(static_cast<char>(n & 0xFF));
      out.push_back(static_cast<char>(n >> 8));
    } else {
      out.push_back('\xFE');
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    }
    out += s;
  }
  out.push_back('\xFF');
  return out;
}

namespace {

// Unpacks up to maxCount strings; returns how many were complete.
size_t UnpackInto(std::string_view data, size_t maxCount, const std::function<std::string&(size_t)>& slot) {
  auto* p = reinterpret_cast<const uint8_t*>(data.data());
  size_t pos = 0, size = data.size(), i = 0;
  // i rises only after a string was stored, so each break leaves it at the number of complete
  // strings. pos never passes size, which keeps the size - pos checks from wrapping.
  for (; i < maxCount && pos < size; ++i) {
    uint8_t b = p[pos++];
    uint64_t len;
    if (b == 0xFF) break;
    if (b == 0xFD) {
      if (size - pos < 2) break;
      len = p[pos] | p[pos + 1] << 8;
      pos += 2;
    } else if (b == 0xFE) {
      if (size - pos < 4) break;
      len = GetU32(p + pos);
      pos += 4;
    } else {
      len = b;
    }
    if (len > size - pos) break;
    slot(i).assign(data.substr(pos, len));
    pos += len;
  }
  return i;
}

}  // namespace

std::vector<std::string> UnpackUninstallStrings(std::string_view data, size_t maxCount) {
  // Sized up front so that the result has maxCount entries whatever the data holds;
  // AnyMutexPresent() relies on this when it takes element 0.
  std::vector<std::string> out(maxCount);
  UnpackInto(data, maxCount, [&](size_t i) -> std::string& { return out[i]; });
  return out;
}

std::vector<std::string> UnpackAllUninstallStrings(std::string_view data) {
  std::vector<std::string> out;
  // Each string uses at least its one prefix byte, so data.size() is a limit that never cuts the
  // list short.
  size_t n = UnpackInto(data, data.size(), [&](size_t) -> std::string& { return out.emplace_back(); });
  out.resize(n);
  return out;
}

// Fills in the fields even when the check fails, so a caller must look at *valid before relying on
// them; a null valid skips the check.
TUninstallLogHeader ParseUninstallLogHeader(const uint8_t* header, bool* valid) {
  TUninstallLogHeader h;
  h.AppId = FieldString(header + kOffAppId);
  h.AppName = FieldString(header + kOffAppName);
  h.Version = static_cast<int32_t>(GetU32(header + kOffVersion));
  h.RecordCount = GetU32(header + kOffRecordCount);
  h.EndOffset = GetU32(header + kOffEndOffset);
  h.Flags = GetU32(header + kOffFlags);
  h.CRC = GetU32(header + kOffCRC);
  if (valid) {
    uint8_t id[kUninstallLogIdSize];
    SetIdField(id);
    *valid = (h.CRC == kUninstallLogUncheckedCRC || h.CRC == Crc32Of(header, kOffCRC)) &&
             std::memcmp(header, id, kUninstallLogIdSize) == 0;
  }
  return h;
}

void TUninstallLog::Add(uint16_t type, const std::vector<std::string>& strings, int32_t extraData) {
  records_.push_back({type, extraData, PackUninstallStrings(strings)});
  if (Version < kUninstallLogVersion) Version = kUninstallLogVersion;
}

void TUninstallLog::Clear() {
  while (!records_.empty()) records_.pop_back();
  AppId.clear();
  AppName.clear();
  Flags = 0;
}

void TUninstallLog::Save(TByteStream& file, bool append, bool updateAppName, const std::string& fileName) {
  std::array<uint8_t, kUninstallLogHeaderSize> header{};
  if (!append) {
    file.Seek(0);
    // A zeroed placeholder puts the first block at offset 448. Its empty ID fails the header
    // check, so a save broken off before the real header is written does not load as a log.
    file.Write(header.data(), kUninstallLogHeaderSize);
    WriteBlocksAndHeader(file, header.data(), append, updateAppName);
    return;
  }
  file.Seek(0);
  file.ReadExact(header.data(), kUninstallLogHeaderSize);
  // The header is not checked, but an end offset outside the file would
  // write the new blocks into a hole the file never paid for.
  uint32_t end = GetU32(header.data() + kOffEndOffset);
  if (end < kUninstallLogHeaderSize || end > file.Size()) RaiseLogError(msgUninstallDataCorrupted, fileName);
  // The earlier installations' log must survive a failed append as it was:
  // its header and its length are put back before the failure goes on.
  const std::array<uint8_t, kUninstallLogHeaderSize> oldHeader = header;
  const uint64_t oldSize = file.Size();
  try {
    // New blocks start right behind the last old one; a short block there is left as it is, not
    // filled up.
    file.Seek(end);
    WriteBlocksAndHeader(file, header.data(), append, updateAppName);
  } catch (...) {
    try {
      file.Seek(0);
      file.Write(oldHeader.data(), kUninstallLogHeaderSize);
      file.Seek(oldSize);
      file.Truncate();
      file.Flush();
    } catch (...) {
      // The first failure is the one to report.
    }
    // The inner handler has finished by now, so this rethrows the write failure, not one from the
    // restore.
    throw;
  }
}

void TUninstallLog::WriteBlocksAndHeader(TByteStream& file, uint8_t* header, bool append, bool updateAppName) {
  // Starts from the stored count, which is 0 in a fresh header: 12 old records plus 3 new ones
  // give 15.
  uint32_t count = GetU32(header + kOffRecordCount);
  TBlockStreamWriter blocks(file);
  for (const auto& rec : records_) {
    uint8_t rh[kUninstallLogRecordHeaderSize];
    rh[0] = static_cast<uint8_t>(rec.Type);
    rh[1] = static_cast<uint8_t>(rec.Type >> 8);
    SetU32(rh + 2, static_cast<uint32_t>(rec.ExtraData));
    SetU32(rh + 6, static_cast<uint32_t>(rec.Data.size()));
    blocks.Write(rh, sizeof(rh));
    blocks.Write(rec.Data.data(), rec.Data.size());
    ++count;
  }
  blocks.Flush();
  // Only after Flush() has written the last partial block does the position equal the end offset.
  SetU32(header + kOffEndOffset, static_cast<uint32_t>(file.Position()));
  SetU32(header + kOffRecordCount, count);
  SetIdField(header);
  SetFieldString(header + kOffAppId, AppId);
  if (!append || updateAppName) SetFieldString(header + kOffAppName, AppName);
  int32_t version = static_cast<int32_t>(GetU32(header + kOffVersion));
  SetU32(header + kOffVersion, static_cast<uint32_t>(version > Version ? version : Version));
  // Flags are merged, so one set by an earlier installation outlasts later ones that lack it.
  SetU32(header + kOffFlags, GetU32(header + kOffFlags) | Flags);
  // Has to come after the other fields are set, as it covers bytes 0 to 443.
  SetU32(header + kOffCRC, Crc32Of(header, kOffCRC));
  // The blocks reach the file before the header that counts them.
  file.Flush();
  file.Seek(0);
  file.Write(header, kUninstallLogHeaderSize);
  file.Flush();
}

void TUninstallLog::Load(TByteStream& file, const std::string& fileName) {
  uint8_t header[kUninstallLogHeaderSize];
  if (!ReadHeader(file, header)) RaiseLogError(msgUninstallDataCorrupted, fileName);
  bool valid = false;
  TUninstallLogHeader h = ParseUninstallLogHeader(header, &valid);
  if (!valid) RaiseLogError(msgUninstallDataCorrupted, fileName);
  if (h.Version > kUninstallLogVersion) RaiseLogError(msgUninstallUnsupportedVer, fileName);

  // Records gather in a local list and are spliced in at the end, so a damaged block or record
  // leaves the object as it was.
  std::list<TUninstallRec> records;
  TBlockStreamReader blocks(file, h.EndOffset, (h.Flags & ufNoBlockCRCs) == 0, fileName);
  for (uint32_t i = 0; i < h.RecordCount; ++i) {
    uint8_t rh[kUninstallLogRecordHeaderSize];
    blocks.Read(rh, sizeof(rh));
    TUninstallRec rec;
    rec.Type = static_cast<uint16_t>(rh[0] | rh[1] << 8);
    rec.ExtraData = static_cast<int32_t>(GetU32(rh + 2));
    uint32_t size = GetU32(rh + 6);
    // The size comes from the file, so it is compared with the bytes that can still follow before
    // resize() allocates; otherwise a damaged value could ask for almost 4 GiB.
    if (size > blocks.Available()) RaiseLogError(msgUninstallDataCorrupted, fileName);
    rec.Data.resize(size);
    blocks.Read(rec.Data.data(), size);
    records.push_back(std::move(rec));
  }
  AppId = h.AppId;
  AppName = h.AppName;
  Flags = static_cast<uint8_t>(h.Flags & 0xFF);
  records_.splice(records_.end(), records);
}

// Reads the header alone, not the blocks, so a true result says nothing about the records. An
// exception from the stream counts as no match.
bool TUninstallLog::MatchesAppId(TByteStream& file, const std::string& appId) {
  try {
    uint8_t header[kUninstallLogHeaderSize];
    if (!ReadHeader(file, header)) return false;
    bool valid = false;
    TUninstallLogHeader h = ParseUninstallLogHeader(header, &valid);
    return valid && h.AppId == appId;
  } catch (...) {
    return false;
  }
}

bool TUninstallLog::FindRecord(uint16_t type, int32_t extraData, size_t highestIndex,
                               std::vector<std::string>& strings) const {
  // Searching from the back makes the latest of several matching records win. When none matches,
  // strings is left untouched.
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if (it->Type == type && it->ExtraData == extraData) {
      strings = UnpackUninstallStrings(it->Data, highestIndex + 1);
      return true;
    }
  }
  return false;
}

bool TUninstallLog::AnyMutexPresent(const std::function<bool(const std::string&)>& checkForMutexes) const {
  for (const auto& rec : records_)
    if (rec.Type == utAppMutex && checkForMutexes(UnpackUninstallStrings(rec.Data, 1)[0])) return true;
  return false;
}

// Takes the raw code, as a loaded record may carry any 16-bit value; 0x83, for one, ends in the
// default branch.
const char* UninstallRecTypName(uint16_t type) {
  switch (type) {
    case utUserDefined: return "utUserDefined";
    case utInstallBegin: return "utInstallBegin";
    case utInstallEnd: return "utInstallEnd";
    case utCompiledCode: return "utCompiledCode";
    case utRunProgram: return "utRunProgram";
    case utDeletePath: return "utDeletePath";
    case utRemoveFile: return "utRemoveFile";
    case utIniRemoveEntry: return "utIniRemoveEntry";
    case utIniRemoveSection: return "utIniRemoveSection";
    case utRegRemoveKeyTree: return "utRegRemoveKeyTree";
    case utRegEmptyValue: return "utRegEmptyValue";
    case utRegRemoveKeyIfEmpty: return "utRegRemoveKeyIfEmpty";
    case utRegRemoveValue: return "utRegRemoveValue";
    case utSharedCountDecrement: return "utSharedCountDecrement";
    case utAssocRefresh: return "utAssocRefresh";
    case utAppMutex: return "utAppMutex";
    default: return nullptr;
  }
}

}  // namespace orvo
