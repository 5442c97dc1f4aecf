/*
 * Reads and writes the length-prefixed strings and blobs that setup records are built from. Both
 * readers take four length bytes, reject a length that a stream of known size cannot hold, and
 * then fetch the data in pieces through ReadRecordBytes, which turns an early end into a
 * corrupt-data error.
 */
#include "formats/SetupRecordIO.h"

#include <algorithm>

namespace orvo {

namespace {
const char kRecordsCorrupt[] = "Compressed block is corrupted";

void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetLE32(const uint8_t* p) {
  // The bytes are widened to unsigned before shifting, so a high top byte cannot overflow a signed
  // int. Bytes 01 02 00 00 give 513.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Appends `length` bytes from the stream in pieces, so the string grows only
// with data that was really there.
void ReadPieces(TByteStream& in, std::string& out, uint64_t length, uint32_t piece) {
  while (length > 0) {
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(length, piece));
    size_t at = out.size();
    out.resize(at + n);
    ReadRecordBytes(in, out.data() + at, n);
    length -= n;
  }
}
}  // namespace

namespace detail {
void RecordLayoutError(const char* field) {
  throw Exception(std::string("Internal error: record field table does not match its layout at ") + field);
}
}  // namespace detail

bool StreamCanHold(TByteStream& in, uint64_t bytes) {
  return in.Size() == kUnknownStreamSize || bytes <= in.Remaining();
}

void ReadRecordBytes(TByteStream& in, void* buffer, uint32_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    // A read may return fewer bytes than asked, so the loop goes on until count is 0; only a read
    // of 0 bytes means the end.
    uint32_t n = in.Read(p, count);
    if (n == 0) throw ECompressDataError(kRecordsCorrupt);
    p += n;
    count -= n;
  }
}

std::string ReadRecordString(TByteStream& in) {
  uint8_t len[4];
  ReadRecordBytes(in, len, 4);
  std::string s;
  const uint32_t n = GetLE32(len);
  if (!StreamCanHold(in, n)) throw ECompressDataError(kRecordsCorrupt);
  ReadPieces(in, s, n, 65536);
  return s;
}

void WriteRecordString(TByteStream& out, const std::string& s) {
  if (s.size() > 0xFFFFFFFFu) throw Exception("String too long for a setup record");
  uint8_t len[4];
  PutLE32(len, static_cast<uint32_t>(s.size()));
  out.Write(len, 4);
  if (!s.empty()) out.Write(s.data(), static_cast<uint32_t>(s.size()));
}

std::string ReadBlob(TByteStream& in) {
  uint8_t len[4];
  ReadRecordBytes(in, len, 4);
  // The length is signed: FF FF FF FF reads as -1 and gives an empty blob.
  int32_t n = static_cast<int32_t>(GetLE32(len));
  std::string blob;
  if (n > 0) {
    if (!StreamCanHold(in, static_cast<uint64_t>(n))) throw ECompressDataError(kRecordsCorrupt);
    ReadPieces(in, blob, static_cast<uint64_t>(n), 8192);
  }
  return blob;
}

void WriteBlob(TByteStream& out, const std::string& blob) {
  // A larger size would read back as a negative length, and so as an empty blob.
  if (blob.size() > 0x7FFFFFFFu) throw Exception("Blob too large for the setup data");
  uint8_t len[4];
  PutLE32(len, static_cast<uint32_t>(blob.size()));
  out.Write(len, 4);
  if (!blob.empty()) out.Write(blob.data(), static_cast<uint32_t>(blob.size()));
}

}  // namespace orvo
