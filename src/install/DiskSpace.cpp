/*
 * Asks GetDiskFreeSpaceExA when kernel32 exports it, and otherwise computes the sizes from cluster
 * counts. The outputs are written only on success.
 */
#include "install/DiskSpace.h"

#include "base/PathFunc.h"
#include "win/FileFunc.h"

namespace orvo {

bool GetSpaceOnDisk(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes) {
  using TGetDiskFreeSpaceEx = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  auto getEx = reinterpret_cast<TGetDiskFreeSpaceEx>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA"));
  if (getEx) {
    ULARGE_INTEGER avail{}, total{};
    if (!getEx(AddBackslash(path).c_str(), &avail, &total, nullptr)) return false;
    freeBytes = avail.QuadPart;
    totalBytes = total.QuadPart;
    return true;
  }
  std::string full = PathExpand(path);
  // The older call wants a root: C:\Dir\Sub becomes C:\, while a path without a drive letter is
  // kept whole.
  std::string root = full.size() >= 2 && full[1] == ':' ? full.substr(0, 2) + "\\" : AddBackslash(full);
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  if (!GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
    return false;
  // Widened before multiplying: 4096-byte clusters times 2,000,000 free ones is 8,192,000,000
  // bytes, too much for 32 bits.
  uint64_t cluster = static_cast<uint64_t>(bytesPerSector) * sectorsPerCluster;
  freeBytes = cluster * freeClusters;
  totalBytes = cluster * totalClusters;
  return true;
}

}  // namespace orvo
