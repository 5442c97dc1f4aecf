// Environment, the system's folders and the platform.
#pragma once
#include <cstdint>
#include <string>

namespace orvo {

// The environment variable's value; empty when it is not set.
std::string GetEnv(const std::string& name);

// The Windows and system directories, without a trailing separator.
std::string GetWinDir();
std::string GetSystemDir();
// The user's temporary directory with a trailing separator: the first of TMP,
// TEMP and (NT platform only) USERPROFILE that names an existing directory,
// else the Windows directory; as a full path.
std::string GetTempDir();

// True on the NT platform (false on Windows 95/98/Me).
bool UsingWinNT();

// The Windows version as one value: major << 24 | minor << 16 | build, and the
// NT service-pack level as major << 8 | minor (0 on Windows 95/98/Me).
struct TWindowsVersion {
  uint32_t version = 0;
  uint16_t servicePack = 0;
  bool nt = false;
  unsigned Major() const { return version >> 24; }
  unsigned Minor() const { return (version >> 16) & 0xFF; }
  unsigned Build() const { return version & 0xFFFF; }
};
TWindowsVersion GetWindowsVersion();

}  // namespace orvo
