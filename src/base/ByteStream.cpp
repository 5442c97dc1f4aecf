/*
 * Builds the stream helpers on the virtual Read, Size and Position, and implements the stream held
 * in memory. Its position may lie past the end of the data.
 */
#include "base/ByteStream.h"

#include <cstring>
#include <limits>

#include "base/Exception.h"

namespace orvo {

void TByteStream::ReadExact(void* buffer, uint32_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    uint32_t n = Read(p + done, count - done);
    // Read may deliver less than asked, so only a result of 0 counts as the end.
    if (n == 0) throw EFileError(kErrorHandleEof);
    done += n;
  }
}

void TByteStream::Truncate() { throw EFileError(kErrorNotSupported); }

int32_t TByteStream::CappedSize() {
  uint64_t s = Size();
  return s > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
             ? std::numeric_limits<int32_t>::max()
             : static_cast<int32_t>(s);
}

uint64_t TByteStream::Remaining() {
  uint64_t s = Size(), p = Position();
  // A position past the end gives 0 instead of wrapping to a huge count.
  return p < s ? s - p : 0;
}

uint32_t TMemoryStream::Read(void* buffer, uint32_t count) {
  if (pos_ >= data_.size()) return 0;
  uint64_t left = data_.size() - pos_;
  uint32_t n = count < left ? count : static_cast<uint32_t>(left);
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return n;
}

void TMemoryStream::Write(const void* buffer, uint32_t count) {
  // After a Seek past the end, resize fills the gap with zeros before the new bytes.
  if (pos_ + count > data_.size()) data_.resize(pos_ + count);
  if (count) std::memcpy(data_.data() + pos_, buffer, count);
  pos_ += count;
}

void TMemoryStream::Seek(uint64_t position) { pos_ = position; }

void TMemoryStream::Truncate() {
  data_.resize(pos_);  // past the end this extends with zeros, as a file does
}

}  // namespace orvo
