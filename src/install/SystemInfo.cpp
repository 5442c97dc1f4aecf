/*
 * Wraps single Win32 queries and one broadcast for the rest of the program. The functions share no
 * state and need no order of calls. A failed query comes back as false or an empty string.
 */
#include "install/SystemInfo.h"

#include "base/PathFunc.h"
#include "base/StrFormat.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/SystemFunc.h"

namespace orvo {

std::string RootKeyName(HKEY rootKey) {
  if (rootKey == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
  if (rootKey == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
  if (rootKey == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
  if (rootKey == HKEY_USERS) return "HKEY_USERS";
  if (rootKey == HKEY_PERFORMANCE_DATA) return "HKEY_PERFORMANCE_DATA";
  if (rootKey == HKEY_CURRENT_CONFIG) return "HKEY_CURRENT_CONFIG";
  if (rootKey == HKEY_DYN_DATA) return "HKEY_DYN_DATA";
  // Only the low 32 bits are shown, so a handle value of 0x1234 gives "[1234]".
  return Format("[%x]", static_cast<unsigned>(reinterpret_cast<uintptr_t>(rootKey)));
}

bool GetSpaceOnDisk(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes) {
  using TGetDiskFreeSpaceEx = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  // Looked up at run time because the first Windows 95 release lacks this export; the older call
  // further down serves such systems.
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
  // The older call wants a root directory: "C:\Dir\Sub" becomes "C:\". A path without a drive
  // letter is passed whole, with a trailing backslash.
  std::string root = full.size() >= 2 && full[1] == ':' ? full.substr(0, 2) + "\\" : AddBackslash(full);
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  if (!GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
    return false;
  // Widened before multiplying so that large disks fit: 512 * 8 = 4096 bytes per cluster times
  // 1048576 clusters is 4 GiB, already beyond 32 bits.
  uint64_t cluster = static_cast<uint64_t>(bytesPerSector) * sectorsPerCluster;
  freeBytes = cluster * freeClusters;
  totalBytes = cluster * totalClusters;
  return true;
}

std::string GetComputerNameString() {
  char buf[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD n = sizeof buf;
  if (!GetComputerNameA(buf, &n)) return {};
  // On success n leaves out the terminator, unlike the count from GetUserNameA below.
  return std::string(buf, n);
}

std::string GetUserNameString() {
  char buf[257];
  DWORD n = sizeof buf;
  if (!GetUserNameA(buf, &n) || n == 0) return {};
  return std::string(buf, n - 1);  // the count includes the terminator
}

void BroadcastEnvironmentChange() {
  DWORD_PTR result = 0;
  // Blocks while the windows handle the message; neither the return value nor result is looked at.
  SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("Environment"), SMTO_ABORTIFHUNG,
                      5000, &result);
}

bool GetFileLastWriteTime(const std::string& fileName, FILETIME& time) {
  // Cleared first, so a missing file or a directory leaves a zero time.
  time = FILETIME{};
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(fileName.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  time = data.ftLastWriteTime;
  return true;
}

}  // namespace orvo
