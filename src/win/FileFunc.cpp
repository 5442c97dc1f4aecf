/*
 * Answers questions about paths from a single attribute query and wraps the system's path
 * conversions and handle-based rename. The existence tests report an unreadable path as absent,
 * whatever the cause. The path conversions fall back to their input, so callers get no sign of
 * failure.
 */
#include "win/FileFunc.h"

#include <windows.h>

#include <vector>

#include "base/PathFunc.h"
#include "win/Syscall.h"

namespace orvo {
namespace {

// INVALID_FILE_ATTRIBUTES when the path cannot be read.
DWORD Attributes(const std::string& name) {
  // Trailing separators go first, but a root such as "C:\" needs its own to stay a root.
  return ::GetFileAttributesA(RemoveBackslashUnlessRoot(name).c_str());
}

}  // namespace

bool FileOrDirExists(const std::string& name) { return Attributes(name) != INVALID_FILE_ATTRIBUTES; }

bool FileExists(const std::string& name) {
  DWORD a = Attributes(name);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirExists(const std::string& name) {
  DWORD a = Attributes(name);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirExistsAndIsNotReparsePoint(const std::string& name) {
  DWORD a = Attributes(name);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string PathExpand(const std::string& name) {
  std::vector<char> buf(4096);
  char* filePart = nullptr;
  DWORD n = ::GetFullPathNameA(name.c_str(), static_cast<DWORD>(buf.size()), buf.data(), &filePart);
  // On success n excludes the terminator; when the buffer is too small it is the size needed, so n
  // >= 4096 means nothing usable was written.
  if (n == 0 || n >= buf.size()) return name;
  return std::string(buf.data(), n);
}

std::string GetShortName(const std::string& name) {
  char buf[MAX_PATH];
  DWORD n = ::GetShortPathNameA(name.c_str(), buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return name;
  return std::string(buf, n);
}

bool CanRenameOpenFile() { return sys::HasSetFileInformationByHandle(); }

bool RenameOpenFile(void* h, const std::string& newName) {
  // The explicit length keeps the terminator out of n. An empty name gives 0 and is refused below.
  const int n = ::MultiByteToWideChar(CP_ACP, 0, newName.data(), static_cast<int>(newName.size()), nullptr, 0);
  if (n <= 0) return false;
  // FILE_RENAME_INFO (class FileRenameInfo, 3): the replace flag, the root
  // folder handle, the name's length in bytes and the name.
  struct TRenameInfo {
    BOOL ReplaceIfExists;
    HANDLE RootDirectory;
    DWORD FileNameLength;
    WCHAR FileName[1];
  };
  // The name starts inside the structure, so the size counts from its offset. For a name of 3
  // characters, 4 * 2 = 8 bytes follow the offset, while FileNameLength is 6.
  std::vector<uint8_t> buffer(offsetof(TRenameInfo, FileName) + (static_cast<size_t>(n) + 1) * sizeof(WCHAR));
  auto* info = reinterpret_cast<TRenameInfo*>(buffer.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(n * sizeof(WCHAR));
  ::MultiByteToWideChar(CP_ACP, 0, newName.data(), static_cast<int>(newName.size()), info->FileName, n);
  info->FileName[n] = 0;
  return sys::SetFileInformationByHandle(h, 3, info, static_cast<DWORD>(buffer.size())) != FALSE;
}

}  // namespace orvo
