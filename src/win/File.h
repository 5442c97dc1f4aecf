// Binary file access over a Windows file handle. Every failed call raises
// EFileError with the system's code and text.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "base/ByteStream.h"
#include "win/HandleTypes.h"

namespace orvo {

enum class FileCreateMode { CreateAlways, CreateNew, OpenExisting, OpenAlways, TruncateExisting };
// WriteDelete: write, and rename through the handle (RenameOpenFile).
enum class FileAccessMode { Read, Write, ReadWrite, WriteDelete };
enum class FileShareMode { None, Read, Write, ReadWrite };

// Raises EFileError for `code` (the system's text, else "File I/O error %d").
[[noreturn]] void RaiseFileError(DWORD code);
[[noreturn]] void RaiseLastFileError();

class TFile : public TByteStream {
public:
  // Opens or creates the file (normal attributes, no security descriptor).
  TFile(const std::string& fileName, FileCreateMode create, FileAccessMode access, FileShareMode share);
  // Wraps a handle the caller keeps owning (a pipe, a standard handle).
  explicit TFile(HANDLE existing);
  ~TFile() override;
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  // Returns the bytes read, 0 at end of file. On a handle the object did not
  // open, a broken pipe is the end of the data.
  uint32_t Read(void* buffer, uint32_t count) override;
  // Writes all bytes; a short write raises EFileError 29 (write fault).
  void Write(const void* buffer, uint32_t count) override;
  uint64_t Position() override;
  uint64_t Size() override;
  void Seek(uint64_t position) override;
  // Makes what was written durable (FlushFileBuffers) before later writes depend on it.
  void Flush() override;
  void Seek32(uint32_t position) { Seek(position); }
  void SeekToEnd();
  // Cuts the file at the current position.
  void Truncate();
  HANDLE Handle() const { return handle_; }

protected:
  // For the writer, which widens the access before opening.
  static HANDLE Open(const std::string& fileName, FileCreateMode create, FileAccessMode access,
                     FileShareMode share);
  struct TOpened { HANDLE h; };
  explicit TFile(TOpened opened) : handle_(opened.h), owns_(true) {}

private:
  HANDLE handle_;
  bool owns_;
};

}  // namespace orvo
