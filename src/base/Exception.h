// The engine's exception family. Every failure carries the text the user will
// see; it is built at the throw site.
#pragma once
#include <cstdint>
#include <exception>
#include <string>

namespace orvo {

class Exception : public std::exception {
public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }
  const char* what() const noexcept override { return message_.c_str(); }
  // The class name, reported when an exception is not an Exception.
  virtual const char* ClassName() const noexcept { return "Exception"; }

private:
  std::string message_;
};

// The silent abort: ends a sequence without a message; the top level only logs it.
class EAbort : public Exception {
public:
  EAbort() : Exception("Operation aborted") {}
  const char* ClassName() const noexcept override { return "EAbort"; }
};

// A failed file operation, with the Windows error code it came from.
class EFileError : public Exception {
public:
  // Takes the system's text for the code, or "File I/O error %d" when there is none.
  explicit EFileError(uint32_t code);
  EFileError(uint32_t code, std::string message) : Exception(std::move(message)), errorCode_(code) {}
  uint32_t ErrorCode() const noexcept { return errorCode_; }
  const char* ClassName() const noexcept override { return "EFileError"; }

private:
  uint32_t errorCode_ = 0;
};

// A decompression failure; the two kinds below tell the data's fault from the decoder's.
class ECompressError : public Exception {
public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "ECompressError"; }
};

// Damaged compressed data; the decompressors and the block reader raise it.
class ECompressDataError : public ECompressError {
public:
  using ECompressError::ECompressError;
  const char* ClassName() const noexcept override { return "ECompressDataError"; }
};

// A decompressor reporting a failure that is not the data's fault (memory, bad call).
class ECompressInternalError : public ECompressError {
public:
  using ECompressError::ECompressError;
  const char* ClassName() const noexcept override { return "ECompressInternalError"; }
};

// Windows error codes that portable code raises itself.
constexpr uint32_t kErrorWriteFault = 29;    // ERROR_WRITE_FAULT
constexpr uint32_t kErrorHandleEof = 38;     // ERROR_HANDLE_EOF
constexpr uint32_t kErrorNotSupported = 50;  // ERROR_NOT_SUPPORTED
constexpr uint32_t kErrorFileExists = 80;    // ERROR_FILE_EXISTS
constexpr uint32_t kErrorDirNotEmpty = 145;  // ERROR_DIR_NOT_EMPTY

// The system's text for a Windows error code, empty when it has none. Natively a
// small table of the codes portable code raises; the Win32 layer installs the
// system's own lookup (FormatMessage) through SetSystemErrorTextProvider.
using SystemErrorTextFn = std::string (*)(uint32_t code);
void SetSystemErrorTextProvider(SystemErrorTextFn fn);
std::string SystemErrorText(uint32_t code);

}  // namespace orvo
