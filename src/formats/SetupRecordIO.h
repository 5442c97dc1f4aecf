// The generic record encoding of the setup data: N strings (a 32-bit
// little-endian length, then the bytes), then an F-byte packed fixed part with
// little-endian integers, one-byte Booleans and enumerations, and bit sets.
// Blobs are a signed 32-bit length (0 or less: empty) and the bytes.
//
// Readers work on the decompressed content of a compressed block. Data that
// runs past its end is corrupt data (ECompressDataError), and nothing is
// allocated ahead of the bytes that actually arrived, whatever a length says.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "base/ByteStream.h"
#include "base/Exception.h"
#include "formats/SetupRecordFields.h"

namespace orvo {

// A stream whose size is not known ahead (a decompressing block reader)
// reports this size; its reads still fail at the real end.
constexpr uint64_t kUnknownStreamSize = UINT64_MAX;
// True when `bytes` more can still come from the stream: always for a stream
// of unknown size, else when they fit in what remains.
bool StreamCanHold(TByteStream& in, uint64_t bytes);

// Reads exactly `count` bytes or raises ECompressDataError.
void ReadRecordBytes(TByteStream& in, void* buffer, uint32_t count);
std::string ReadRecordString(TByteStream& in);
void WriteRecordString(TByteStream& out, const std::string& s);
// A blob, read in pieces of at most 8192 bytes.
std::string ReadBlob(TByteStream& in);
void WriteBlob(TByteStream& out, const std::string& blob);

namespace detail {

// The unsigned integer a stored field is handled as (an enumeration by its underlying type).
template <class T, bool = std::is_enum_v<T>>
struct TStoredUnsigned { using Type = std::make_unsigned_t<T>; };
template <class T>
struct TStoredUnsigned<T, true> { using Type = std::make_unsigned_t<std::underlying_type_t<T>>; };

template <class T>
constexpr uint32_t StoredSize() {
  if constexpr (std::is_same_v<T, bool>) return 1;
  else return sizeof(T);
}

template <class T>
void GetFixed(const uint8_t* p, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    value = p[0] != 0;
  } else {
    using U = typename TStoredUnsigned<T>::Type;
    U u = 0;
    for (unsigned i = 0; i < sizeof(U); ++i) u = static_cast<U>(u | (static_cast<U>(p[i]) << (8 * i)));
    value = static_cast<T>(u);
  }
}

template <class T>
void PutFixed(uint8_t* p, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    p[0] = value ? 1 : 0;
  } else {
    using U = typename TStoredUnsigned<T>::Type;
    U u = static_cast<U>(value);
    for (unsigned i = 0; i < sizeof(U); ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
  }
}

[[noreturn]] void RecordLayoutError(const char* field);

// Walks a record's field table against its stored bytes; Decode reads, else writes.
template <bool Decode>
class TRecordCoder {
public:
  TRecordCoder(TByteStream& stream, uint32_t numStrings, uint32_t fixedSize)
      : stream_(stream), numStrings_(numStrings), fixed_(fixedSize, 0) {}

  void String(const char* name, std::string& s) {
    if (fixedStarted_ || stringsDone_ >= numStrings_) RecordLayoutError(name);
    if constexpr (Decode) s = ReadRecordString(stream_);
    else WriteRecordString(stream_, s);
    ++stringsDone_;
  }
  template <class T>
  void Field(uint32_t offset, const char* name, T& value) {
    uint8_t* p = Place(offset, StoredSize<T>(), name);
    if constexpr (Decode) GetFixed(p, value);
    else PutFixed(p, value);
  }
  void Version(uint32_t offset, const char* name, TSetupVersionData& v) {
    Place(offset, kSetupVersionDataSize, name);
    Field(offset, name, v.WinVersion);
    Field(offset + 4, name, v.NTVersion);
    Field(offset + 8, name, v.NTServicePack);
  }
  template <size_t N>
  void Bytes(uint32_t offset, const char* name, std::array<uint8_t, N>& bytes) {
    uint8_t* p = Place(offset, N, name);
    if constexpr (Decode) std::memcpy(bytes.data(), p, N);
    else std::memcpy(p, bytes.data(), N);
  }
  template <unsigned B, class E, class Names>
  void Options(uint32_t offset, const char* name, TOptionSet<B, E>& set, const Names&) {
    constexpr uint32_t n = TOptionSet<B, E>::kBytes;
    uint8_t* p = Place(offset, n, name);
    if constexpr (Decode) {
      uint64_t raw = 0;
      for (uint32_t i = 0; i < n; ++i) raw |= uint64_t{p[i]} << (8 * i);
      set = TOptionSet<B, E>::FromRaw(raw);
    } else {
      for (uint32_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(set.Raw() >> (8 * i));
    }
  }
  void LeadBytes(uint32_t offset, const char* name, TLeadByteSet& set) {
    uint8_t* p = Place(offset, 32, name);
    if constexpr (Decode) {
      set = TLeadByteSet();
      for (unsigned b = 0; b < 256; ++b)
        if (p[b / 8] & (1u << (b % 8))) set.Add(static_cast<uint8_t>(b));
    } else {
      for (unsigned b = 0; b < 256; ++b)
        if (set.Contains(static_cast<uint8_t>(b))) p[b / 8] = static_cast<uint8_t>(p[b / 8] | (1u << (b % 8)));
    }
  }

  // Reads the fixed part if no field did (a record of strings only), or writes it.
  void Finish() {
    if (stringsDone_ != numStrings_) RecordLayoutError("(string count)");
    StartFixed();
    if constexpr (!Decode) {
      if (!fixed_.empty()) stream_.Write(fixed_.data(), static_cast<uint32_t>(fixed_.size()));
    }
  }

private:
  void StartFixed() {
    if (fixedStarted_) return;
    fixedStarted_ = true;
    if constexpr (Decode) {
      if (!fixed_.empty()) ReadRecordBytes(stream_, fixed_.data(), static_cast<uint32_t>(fixed_.size()));
    }
  }
  uint8_t* Place(uint32_t offset, uint32_t size, const char* name) {
    if (stringsDone_ != numStrings_) RecordLayoutError(name);
    if (offset > fixed_.size() || size > fixed_.size() - offset) RecordLayoutError(name);
    StartFixed();
    return fixed_.data() + offset;
  }

  TByteStream& stream_;
  uint32_t numStrings_;
  uint32_t stringsDone_ = 0;
  bool fixedStarted_ = false;
  std::vector<uint8_t> fixed_;
};

}  // namespace detail

// Reads one record: NumStrings strings, then FixedSize bytes decoded into the
// record's non-string fields.
template <class R>
void ReadRecord(TByteStream& in, R& record, uint32_t numStrings, uint32_t fixedSize) {
  detail::TRecordCoder<true> coder(in, numStrings, fixedSize);
  VisitRecord(coder, record);
  coder.Finish();
}

template <class R>
void WriteRecord(TByteStream& out, const R& record, uint32_t numStrings, uint32_t fixedSize) {
  detail::TRecordCoder<false> coder(out, numStrings, fixedSize);
  VisitRecord(coder, const_cast<R&>(record));  // the encoder only reads the fields
  coder.Finish();
}

}  // namespace orvo
