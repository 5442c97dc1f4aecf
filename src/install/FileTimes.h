// Time stamps of files.
#pragma once
#include <windows.h>

#include <string>

namespace orvo {

// Whether the name is an existing file (not a directory), with its last-write time (UTC).
bool GetFileLastWriteTime(const std::string& fileName, FILETIME& time);

}  // namespace orvo
