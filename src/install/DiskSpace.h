// Free and total space of a disk.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace orvo {

// Free bytes available to the caller and total bytes of the disk holding `path`.
bool GetSpaceOnDisk(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes);

}  // namespace orvo
