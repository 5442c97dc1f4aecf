/*
 * Reads the fixed version record of a file and splits off the two halves of the file version.
 * GetVersionInfo asks the Windows version API first and, on NT, falls back to GetVXDVersionInfo,
 * which follows the offsets in the file's own headers when the API reports no resource. Both paths
 * load the resource into a temporary buffer and finish in QueryFixedRecord, which copies the
 * record out. A failed read or check gives false.
 */
#include "install/VersionNumbers.h"

#include <cstring>
#include <vector>

#include "base/PathFunc.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/SystemFunc.h"
#include "win/Syscall.h"

namespace orvo {
namespace {

// The size comes from the file itself; this ceiling keeps a damaged value from causing a huge
// allocation.
constexpr DWORD kMaxVxdResourceSize = 0x100000;

// The API returns a pointer into `block`, so the record is copied before the caller's buffer goes
// away.
bool QueryFixedRecord(const void* block, VS_FIXEDFILEINFO& info) {
  void* value = nullptr;
  UINT len = 0;
  char root[] = "\\";
  if (!VerQueryValueA(block, root, &value, &len) || !value || len < sizeof(VS_FIXEDFILEINFO)) return false;
  std::memcpy(&info, value, sizeof info);
  return true;
}

// A short read counts as failure, so callers may use the whole buffer after true.
bool ReadAt(HANDLE h, DWORD offset, void* buf, DWORD size) {
  if (SetFilePointer(h, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR)
    return false;
  DWORD got = 0;
  return sys::ReadFile(h, buf, size, &got, nullptr) && got == size;
}

// The top byte is widened before the shift; as a plain int, 0x80 or more would be shifted into the
// sign bit.
uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool GetVXDVersionInfo(const std::string& fileName, VS_FIXEDFILEINFO& info) {
  TFileHandle h(sys::CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return false;
  unsigned char dos[64];
  if (!ReadAt(h.Get(), 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
  unsigned char le[196];
  // The DOS header holds the offset of the LE header at byte 60. That header in turn gives the
  // resource's offset at 0xB8 and its length at 0xBC, both within the 196 bytes read.
  uint32_t leOffset = Le32(dos + 60);
  if (!ReadAt(h.Get(), leOffset, le, sizeof le)) return false;
  if (le[0] != 'L' || le[1] != 'E' || le[2] != 0 || le[3] != 0) return false;
  uint32_t resOffset = Le32(le + 0xB8), resLength = Le32(le + 0xBC);
  if (resLength <= 12) return false;
  unsigned char header[12];
  if (!ReadAt(h.Get(), resOffset, header, sizeof header)) return false;
  uint32_t size = Le32(header + 8);
  // The lower bound also makes sure the two length bytes picked out below come from the file and
  // not from the zero fill.
  if (size > kMaxVxdResourceSize || size < 4) return false;
  // The version block is read into a buffer that the version API can walk; a
  // little slack behind it keeps a damaged length inside our memory.
  std::vector<unsigned char> data(size + 64, 0);
  if (!ReadAt(h.Get(), resOffset + 12, data.data(), size)) return false;
  uint16_t blockLength = static_cast<uint16_t>(data[0] | (data[1] << 8));
  if (blockLength > size) return false;
  return QueryFixedRecord(data.data(), info);
}

bool GetVersionInfo(const std::string& fileName, VS_FIXEDFILEINFO& info) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(fileName.c_str(), &handle);
  if (size > 0) {
    std::vector<unsigned char> data(size);
    // Once the API has reported a size its result is final; a failure here does not lead to the
    // VxD path.
    if (!GetFileVersionInfoA(fileName.c_str(), handle, size, data.data())) return false;
    return QueryFixedRecord(data.data(), info);
  }
  if (!UsingWinNT()) return false;
  return GetVXDVersionInfo(fileName, info);
}

bool GetVersionNumbers(const std::string& fileName, DWORD& versionMS, DWORD& versionLS) {
  VS_FIXEDFILEINFO info{};
  // On failure the caller's two values stay untouched.
  if (!GetVersionInfo(fileName, info)) return false;
  versionMS = info.dwFileVersionMS;
  versionLS = info.dwFileVersionLS;
  return true;
}

}  // namespace orvo
