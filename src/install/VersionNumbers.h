// File version numbers from version resources, including VxD drivers, whose
// resource the NT family cannot read itself.
#pragma once
#include <windows.h>

#include <string>

namespace orvo {

// The whole fixed version record (52 bytes); false when the file has none.
bool GetVersionInfo(const std::string& fileName, VS_FIXEDFILEINFO& info);

// The high and low halves of the file version; false when there is no version information.
bool GetVersionNumbers(const std::string& fileName, DWORD& versionMS, DWORD& versionLS);

// Reads the version resource of a VxD (an "MZ" file with an "LE" header) directly.
bool GetVXDVersionInfo(const std::string& fileName, VS_FIXEDFILEINFO& info);

}  // namespace orvo
