/*
 * Reads the environment, the system's folders and the Windows version. A failed system call shows
 * as an empty string, false or a zero version. GetTempDir builds on GetEnv, UsingWinNT and
 * GetWinDir; both version functions share QueryVersion.
 */
#include "win/SystemFunc.h"

#include <windows.h>

#include <vector>

#include "base/PathFunc.h"
#include "win/FileFunc.h"

namespace orvo {

std::string GetEnv(const std::string& name) {
  std::vector<char> buf(256);
  for (;;) {
    DWORD n = ::GetEnvironmentVariableA(name.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // A value that fits gives its length without the terminator. One of 300 characters first
    // answers 301; after the resize the second call answers 300.
    if (n < buf.size()) return std::string(buf.data(), n);
    buf.resize(n);  // n includes the terminator; the value may also have grown
  }
}

std::string GetWinDir() {
  char buf[MAX_PATH];
  UINT n = ::GetWindowsDirectoryA(buf, sizeof buf);
  return RemoveBackslashUnlessRoot(n && n < sizeof buf ? std::string(buf, n) : std::string());
}

std::string GetSystemDir() {
  char buf[MAX_PATH];
  UINT n = ::GetSystemDirectoryA(buf, sizeof buf);
  return RemoveBackslashUnlessRoot(n && n < sizeof buf ? std::string(buf, n) : std::string());
}

std::string GetTempDir() {
  const char* vars[] = {"TMP", "TEMP", "USERPROFILE"};
  const int count = UsingWinNT() ? 3 : 2;
  for (int i = 0; i < count; ++i) {
    std::string v = GetEnv(vars[i]);
    if (!v.empty() && DirExists(v)) return AddBackslash(PathExpand(v));
  }
  return AddBackslash(PathExpand(GetWinDir()));
}

namespace {
bool QueryVersion(OSVERSIONINFOEXA& vi) {
  vi = {};
  vi.dwOSVersionInfoSize = sizeof vi;
  if (::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&vi))) return true;
  // Systems before NT 4 SP6 know only the short structure.
  vi.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  return ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&vi)) != FALSE;
}
}  // namespace

bool UsingWinNT() {
  OSVERSIONINFOEXA vi;
  return QueryVersion(vi) && vi.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

TWindowsVersion GetWindowsVersion() {
  TWindowsVersion v;
  OSVERSIONINFOEXA vi;
  if (!QueryVersion(vi)) return v;
  v.nt = vi.dwPlatformId == VER_PLATFORM_WIN32_NT;
  // Version 5.1 build 2600 gives 0x05010A28. The build is cut to its low 16 bits, as Windows
  // 95/98/Me put the version in the upper ones.
  v.version = (vi.dwMajorVersion & 0xFF) << 24 | (vi.dwMinorVersion & 0xFF) << 16 | (vi.dwBuildNumber & 0xFFFF);
  // The size left by QueryVersion tells which structure was filled; the short one has no
  // service-pack numbers, so the level stays 0.
  if (v.nt && vi.dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA))
    v.servicePack = static_cast<uint16_t>((vi.wServicePackMajor & 0xFF) << 8 | (vi.wServicePackMinor & 0xFF));
  return v;
}

}  // namespace orvo
