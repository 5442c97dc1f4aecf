// File-system tests and path forms that ask the system.
#pragma once
#include <string>

namespace orvo {

// The path's attributes can be read (trailing separators removed unless root).
bool FileOrDirExists(const std::string& name);
// Exists and is not a directory.
bool FileExists(const std::string& name);
// Exists and is a directory.
bool DirExists(const std::string& name);
// A directory that is not a reparse point (a junction or mounted folder), so
// that recursive deletion never follows one out of the tree.
bool DirExistsAndIsNotReparsePoint(const std::string& name);

// Whether RenameOpenFile works here (Windows Vista and later); the file to
// rename is then opened with DELETE access.
bool CanRenameOpenFile();
// Renames the open file `h` to `newName` (a full path in the same folder),
// failing with ERROR_ALREADY_EXISTS where a file of that name exists. False
// with the last error set.
bool RenameOpenFile(void* h, const std::string& newName);

// The system's full path of `name` (4096-byte buffer); `name` unchanged on
// failure or when the result does not fit.
std::string PathExpand(const std::string& name);
// The system's short (8.3) form of `name`; `name` unchanged on failure.
std::string GetShortName(const std::string& name);

}  // namespace orvo
