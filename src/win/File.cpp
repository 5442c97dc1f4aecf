/*
 * Turns Win32 file calls into a byte stream whose failures arrive as exceptions. An object either
 * opens its handle and closes it on destruction, or borrows one and leaves it open. Reads, writes,
 * seeks and truncation share the handle's single file position, so their order matters.
 */
#include "win/File.h"

#include "base/Exception.h"
#include "win/Syscall.h"
#include "win/SysErrorMessage.h"

namespace orvo {

void RaiseFileError(DWORD code) {
  InstallSysErrorMessage();
  throw EFileError(code);
}

// Call this directly after the failed call, because another system call in between may overwrite
// the thread's last error.
void RaiseLastFileError() { RaiseFileError(::GetLastError()); }

HANDLE TFile::Open(const std::string& fileName, FileCreateMode create, FileAccessMode access,
                   FileShareMode share) {
  // These three tables are indexed by the enum values, so their order must follow the enum
  // declarations; FileCreateMode::OpenExisting is 2 and picks OPEN_EXISTING.
  static const DWORD kDisposition[] = {CREATE_ALWAYS, CREATE_NEW, OPEN_EXISTING, OPEN_ALWAYS, TRUNCATE_EXISTING};
  static const DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE, GENERIC_WRITE | DELETE};
  static const DWORD kShare[] = {0, FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
  HANDLE h = sys::CreateFileA(fileName.c_str(), kAccess[static_cast<int>(access)], kShare[static_cast<int>(share)],
                              nullptr, kDisposition[static_cast<int>(create)], FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseLastFileError();
  return h;
}

// Opening happens before the delegated constructor runs, so when it throws there is no object and
// no destructor closes an invalid handle.
TFile::TFile(const std::string& fileName, FileCreateMode create, FileAccessMode access, FileShareMode share)
    : TFile(TOpened{Open(fileName, create, access, share)}) {}

TFile::TFile(HANDLE existing) : handle_(existing), owns_(false) {}

TFile::~TFile() {
  if (owns_) ::CloseHandle(handle_);
}

uint32_t TFile::Read(void* buffer, uint32_t count) {
  DWORD n = 0;
  if (!sys::ReadFile(handle_, buffer, count, &n, nullptr)) {
    // The code is saved first because both the pipe test and the exception need it.
    DWORD err = ::GetLastError();
    if (!owns_ && err == ERROR_BROKEN_PIPE) return 0;
    RaiseFileError(err);
  }
  return n;
}

void TFile::Flush() {
  if (!sys::FlushFileBuffers(handle_)) RaiseLastFileError();
}

void TFile::Write(const void* buffer, uint32_t count) {
  DWORD n = 0;
  if (!sys::WriteFile(handle_, buffer, count, &n, nullptr)) RaiseLastFileError();
  // A call can succeed yet store fewer bytes, so the count is checked as well.
  if (n != count) RaiseFileError(kErrorWriteFault);
}

uint64_t TFile::Position() {
  LARGE_INTEGER zero{}, pos{};
  // Moving by zero from the current position changes nothing and reports where the handle stands.
  if (!sys::SetFilePointerEx(handle_, zero, &pos, FILE_CURRENT)) RaiseLastFileError();
  return static_cast<uint64_t>(pos.QuadPart);
}

uint64_t TFile::Size() {
  LARGE_INTEGER size{};
  if (!sys::GetFileSizeEx(handle_, &size)) RaiseLastFileError();
  return static_cast<uint64_t>(size.QuadPart);
}

void TFile::Seek(uint64_t position) {
  LARGE_INTEGER to;
  // The system's offset is signed, so a position of 2^63 or more turns negative and the seek
  // fails.
  to.QuadPart = static_cast<LONGLONG>(position);
  if (!sys::SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN)) RaiseLastFileError();
}

void TFile::SeekToEnd() {
  LARGE_INTEGER zero{};
  if (!sys::SetFilePointerEx(handle_, zero, nullptr, FILE_END)) RaiseLastFileError();
}

void TFile::Truncate() {
  if (!sys::SetEndOfFile(handle_)) RaiseLastFileError();
}

// The byte-stream interface's file opener for the Win32 build. A file opened
// for writing is not shared: nobody reads a half-written uninstall log, and a
// log another process holds open is not written at all.
std::unique_ptr<TByteStream> OpenFileStream(const std::string& path, FileOpenMode mode) {
  switch (mode) {
    case FileOpenMode::Read:
      return std::make_unique<TFile>(path, FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::Read);
    case FileOpenMode::CreateAlways:
      return std::make_unique<TFile>(path, FileCreateMode::CreateAlways, FileAccessMode::ReadWrite,
                                     FileShareMode::None);
    case FileOpenMode::ReadWrite:
    default:
      return std::make_unique<TFile>(path, FileCreateMode::OpenExisting, FileAccessMode::ReadWrite,
                                     FileShareMode::None);
  }
}

}  // namespace orvo
