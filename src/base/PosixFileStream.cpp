// OpenFileStream for native builds: a TByteStream over a POSIX file descriptor.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/ByteStream.h"
#include "base/Exception.h"

namespace orvo {
namespace {

// Raises EFileError with the Windows code nearest to errno, and the host's text.
[[noreturn]] void RaiseErrno(int err) {
  uint32_t code;
  switch (err) {
    case ENOENT: code = 2; break;
    case EACCES: case EPERM: code = 5; break;
    case EEXIST: code = kErrorFileExists; break;
    default: code = 0x1F; break;  // ERROR_GEN_FAILURE
  }
  throw EFileError(code, std::strerror(err));
}

// Owns the descriptor. Reads, writes and Truncate all work at the descriptor's own position, of
// which no copy is kept here.
class PosixFileStream : public TByteStream {
public:
  PosixFileStream(const std::string& path, FileOpenMode mode) {
    // Only CreateAlways creates a missing file, and it empties an existing one; the other modes
    // need the file to exist.
    int flags = mode == FileOpenMode::Read ? O_RDONLY
              : mode == FileOpenMode::CreateAlways ? (O_RDWR | O_CREAT | O_TRUNC)
                                                   : O_RDWR;
    fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    // Throwing from the constructor keeps the destructor from running, so close never gets the
    // failed descriptor.
    if (fd_ < 0) RaiseErrno(errno);
  }
  ~PosixFileStream() override { ::close(fd_); }

  // May return fewer bytes than asked; 0 for a nonzero count means end of file. Only a call
  // interrupted by a signal is repeated.
  uint32_t Read(void* buffer, uint32_t count) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, count);
      if (n >= 0) return static_cast<uint32_t>(n);
      if (errno != EINTR) RaiseErrno(errno);
    }
  }
  // Repeats until all bytes are taken: if 60 of 100 are accepted, the next pass offers the other
  // 40. When it throws, bytes already accepted stay written.
  void Write(const void* buffer, uint32_t count) override {
    auto* p = static_cast<const uint8_t*>(buffer);
    while (count) {
      ssize_t n = ::write(fd_, p, count);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) RaiseErrno(errno);
      // Without this, a write that accepts nothing would loop forever.
      if (n == 0) throw EFileError(kErrorWriteFault);
      p += n;
      count -= static_cast<uint32_t>(n);
    }
  }
  uint64_t Position() override {
    off_t p = ::lseek(fd_, 0, SEEK_CUR);
    if (p < 0) RaiseErrno(errno);
    return static_cast<uint64_t>(p);
  }
  uint64_t Size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) RaiseErrno(errno);
    return static_cast<uint64_t>(st.st_size);
  }
  void Flush() override {
    // fsync reports EINVAL for descriptors that cannot be synchronised, such as pipes; that does
    // not count as a failure.
    if (::fsync(fd_) != 0 && errno != EINVAL) RaiseErrno(errno);
  }
  void Seek(uint64_t position) override {
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) RaiseErrno(errno);
  }

  void Truncate() override {
    // Cuts the file at the current position, so callers seek to the wanted length first.
    if (::ftruncate(fd_, ::lseek(fd_, 0, SEEK_CUR)) != 0) RaiseErrno(errno);
  }

private:
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<TByteStream> OpenFileStream(const std::string& path, FileOpenMode mode) {
  return std::make_unique<PosixFileStream>(path, mode);
}

}  // namespace orvo
