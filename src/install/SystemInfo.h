// Small system queries and notifications the installer and the scripts use.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace orvo {

// "HKEY_LOCAL_MACHINE" and the other root key names; "[%x]" for any other value.
std::string RootKeyName(HKEY rootKey);

// Free bytes available to the caller and total bytes of the disk holding `path`.
bool GetSpaceOnDisk(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes);

std::string GetComputerNameString();  // empty on failure
std::string GetUserNameString();      // empty on failure

// Tells all top-level windows that the environment changed (WM_SETTINGCHANGE
// "Environment", hung windows skipped, 5 s at most).
void BroadcastEnvironmentChange();

// Whether the name is an existing file (not a directory), with its last-write time (UTC).
bool GetFileLastWriteTime(const std::string& fileName, FILETIME& time);

}  // namespace orvo
