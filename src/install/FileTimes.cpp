/*
 * Reads a file's last-write time by name with a single attribute query, leaving the time zero on
 * failure.
 */
#include "install/FileTimes.h"

namespace orvo {

bool GetFileLastWriteTime(const std::string& fileName, FILETIME& time) {
  time = FILETIME{};
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(fileName.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  time = data.ftLastWriteTime;
  return true;
}

}  // namespace orvo
