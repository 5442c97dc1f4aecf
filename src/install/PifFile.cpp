/*
 * Reads one flag byte of a .pif file and writes it back only when the wanted bit differs.
 */
#include "install/PifFile.h"

#include <windows.h>

#include "win/HandleTypes.h"
#include "win/Syscall.h"

namespace orvo {

bool ModifyPifFile(const std::string& fileName, bool closeOnExit) {
  TFileHandle h(sys::CreateFileA(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return false;
  DWORD high = 0;
  DWORD low = GetFileSize(h.Get(), &high);
  // INVALID_FILE_SIZE can also be the low half of a real size, so the last error decides.
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  if (high == 0 && low < 369) return false;
  if (SetFilePointer(h.Get(), 99, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
  unsigned char b = 0;
  DWORD got = 0;
  if (!sys::ReadFile(h.Get(), &b, 1, &got, nullptr) || got != 1) return false;
  // With 0x12 and closeOnExit false the bit is set but unwanted, so 0x02 is written.
  if (((b & 0x10) != 0) != closeOnExit) {
    b ^= 0x10;
    DWORD written = 0;
    // The read moved the file pointer to 100.
    if (SetFilePointer(h.Get(), 99, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !sys::WriteFile(h.Get(), &b, 1, &written, nullptr) || written != 1)
      return false;
  }
  return true;
}

}  // namespace orvo
