/*
 * Wraps the Windows calls for version, folders and path tests, together with the plain string
 * helpers that keep trailing backslashes consistent. The folder getters build on those helpers,
 * and GetTempDir falls back on GetWinDir.
 */
#include "install/Platform.h"

#include <windows.h>

namespace orvo {

// GetVersion sets its top bit on the 9x family.
bool IsWin9x() { return (GetVersion() & 0x80000000u) != 0; }

unsigned WindowsVersionMajorMinor() {
  DWORD v = GetVersion();
  // GetVersion has the major number in the lowest byte and the minor in the next, so XP's 0x0105
  // turns into 0x0501, which compares in version order.
  return ((v & 0xFF) << 8) | ((v >> 8) & 0xFF);
}

std::string GetWinDir() {
  char buf[MAX_PATH];
  UINT n = GetWindowsDirectoryA(buf, MAX_PATH);
  // A result of MAX_PATH or more is the size needed, not a length written, so the buffer is not
  // used and the result is empty.
  return RemoveBackslashUnlessRoot(std::string(buf, n < MAX_PATH ? n : 0));
}

std::string GetSystemDir() {
  char buf[MAX_PATH];
  UINT n = GetSystemDirectoryA(buf, MAX_PATH);
  return RemoveBackslashUnlessRoot(std::string(buf, n < MAX_PATH ? n : 0));
}

std::string GetTempDir() {
  const char* vars[] = {"TMP", "TEMP", "USERPROFILE"};
  for (int i = 0; i < 3; ++i) {
    if (i == 2 && IsWin9x()) break;
    char buf[MAX_PATH];
    DWORD n = GetEnvironmentVariableA(vars[i], buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) continue;
    std::string dir(buf, n);
    if (DirExists(dir)) return AddBackslash(PathExpand(dir));
  }
  return AddBackslash(GetWinDir());
}

std::string AddBackslash(const std::string& path) {
  if (!path.empty() && path.back() != '\\' && path.back() != '/') return path + "\\";
  return path;
}

std::string RemoveBackslashUnlessRoot(const std::string& path) {
  std::string p = path;
  // "C:\dir\\" becomes "C:\dir", while "C:\" and a lone "\" stay as they are.
  while (p.size() > 1 && p.back() == '\\') {
    if (p.size() == 3 && p[1] == ':') break;  // "C:\"
    if (p.size() == 1) break;
    p.pop_back();
  }
  return p;
}

std::string PathExtractDir(const std::string& path) {
  size_t i = path.find_last_of("\\/:");
  if (i == std::string::npos) return {};
  // The colon is kept because "C:" means the drive's current folder: "C:a.txt" gives "C:", but
  // "C:\a.txt" gives "C:\".
  if (path[i] == ':') return path.substr(0, i + 1);
  return RemoveBackslashUnlessRoot(path.substr(0, i + 1));
}

std::string PathExpand(const std::string& path) {
  char buf[MAX_PATH * 2];
  char* filePart = nullptr;
  DWORD n = GetFullPathNameA(path.c_str(), sizeof buf, buf, &filePart);
  // On failure or a result too long for the buffer the caller gets its own path back, unexpanded.
  if (n == 0 || n >= sizeof buf) return path;
  return std::string(buf, n);
}

bool DirExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileOrDirExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool NewFileExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace orvo
