// The one interface through which platform-free format code reads and writes
// bytes. The engine implements it with the Win32 file API (TFile), native tools
// and tests with POSIX files or memory.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvo {

class TByteStream {
public:
  virtual ~TByteStream() = default;
  // Reads up to `count` bytes; returns how many were read, 0 at end of data.
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;
  // Writes all `count` bytes or raises EFileError.
  virtual void Write(const void* buffer, uint32_t count) = 0;
  virtual uint64_t Position() = 0;
  virtual uint64_t Size() = 0;
  virtual void Seek(uint64_t position) = 0;
  // Makes what was written durable before later writes (a log's blocks before
  // the header that counts them); streams without buffers have nothing to do.
  virtual void Flush() {}
  // Ends the stream at the current position (the file class's Truncate). Streams
  // that cannot change their size raise EFileError 50 (not supported).
  virtual void Truncate();

  // A short read raises EFileError 38 (end of file reached).
  void ReadExact(void* buffer, uint32_t count);
  // The size as a 32-bit signed value, 0x7FFFFFFF when it does not fit.
  int32_t CappedSize();
  // Bytes left between the position and the end: what a count read from the
  // stream may be checked against before anything is allocated for it.
  uint64_t Remaining();
};

// A stream over bytes in memory; writes extend it.
class TMemoryStream : public TByteStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> data) : data_(std::move(data)) {}
  explicit TMemoryStream(const std::string& data) : data_(data.begin(), data.end()) {}

  uint32_t Read(void* buffer, uint32_t count) override;
  void Write(const void* buffer, uint32_t count) override;
  uint64_t Position() override { return pos_; }
  uint64_t Size() override { return data_.size(); }
  void Seek(uint64_t position) override;
  void Truncate() override;

  const std::vector<uint8_t>& Data() const { return data_; }
  std::vector<uint8_t>& Data() { return data_; }

private:
  std::vector<uint8_t> data_;
  uint64_t pos_ = 0;
};

// A sink that keeps nothing: counts what is written (reading and verifying
// without storing).
class TDiscardStream : public TByteStream {
public:
  uint32_t Read(void*, uint32_t) override { return 0; }
  void Write(const void*, uint32_t count) override { pos_ += count; }
  uint64_t Position() override { return pos_; }
  uint64_t Size() override { return pos_; }
  void Seek(uint64_t position) override { pos_ = position; }
  void Truncate() override {}

private:
  uint64_t pos_ = 0;
};

enum class FileOpenMode { Read, CreateAlways, ReadWrite };

// Opens a file with the host's own file API: POSIX natively, TFile on Win32.
std::unique_ptr<TByteStream> OpenFileStream(const std::string& path, FileOpenMode mode);

}  // namespace orvo
