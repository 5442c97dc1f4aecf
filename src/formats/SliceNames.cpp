/*
 * Turns slice indexes into disk numbers and file names, and a setup path into a bare name.
 */
#include "formats/SliceNames.h"

#include "base/StrFormat.h"

namespace orvo {

int32_t SliceDiskNumber(int32_t sliceIndex, int32_t sliceCountPerDisk) {
  return sliceIndex / sliceCountPerDisk + 1;
}

std::string SliceFileName(const std::string& baseName, int32_t sliceIndex, int32_t sliceCountPerDisk) {
  int32_t disk = SliceDiskNumber(sliceIndex, sliceCountPerDisk);
  if (sliceCountPerDisk == 1) return Format("%s-%d.bin", baseName.c_str(), int(disk));
  // With 3 slices per disk, index 4 is disk 4 / 3 + 1 = 2 and letter 'a' + 1, giving base-2b.bin.
  char letter[2] = {char('a' + sliceIndex % sliceCountPerDisk), 0};
  return Format("%s-%d%s.bin", baseName.c_str(), int(disk), letter);
}

std::string DiskFolderName(int32_t diskNumber) { return Format("..\\DISK%d\\", int(diskNumber)); }

std::string SliceBaseName(const std::string& setupFilename) {
  size_t slash = setupFilename.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? setupFilename : setupFilename.substr(slash + 1);
  size_t dot = name.rfind('.');
  // Only the last dot counts: setup.en.exe gives setup.en.
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace orvo
