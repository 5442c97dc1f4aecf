// Which Windows family the helpers run on, and the folders they use.
#pragma once
#include <string>

namespace orvo {

// Windows 95/98/Me (the 9x family) rather than the NT family.
bool IsWin9x();
// Major.minor of Windows as one number (major << 8 | minor), e.g. 0x0501 for XP.
unsigned WindowsVersionMajorMinor();

std::string GetWinDir();     // the Windows directory, no trailing backslash
std::string GetSystemDir();  // the system directory, no trailing backslash
// The user's temporary directory with a trailing backslash: the first of TMP,
// TEMP and (NT family only) USERPROFILE that names an existing directory, else
// the Windows directory.
std::string GetTempDir();

std::string AddBackslash(const std::string& path);
// Removes a trailing backslash unless the path is a root ("C:\").
std::string RemoveBackslashUnlessRoot(const std::string& path);
// The folder part of a path, without its trailing backslash (unless a root).
std::string PathExtractDir(const std::string& path);
std::string PathExpand(const std::string& path);  // a full path
bool DirExists(const std::string& path);
bool FileOrDirExists(const std::string& path);
bool NewFileExists(const std::string& path);  // a file, not a directory

}  // namespace orvo
