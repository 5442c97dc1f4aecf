/*
 * Merges an entry's attributes into those the file already has.
 */
#include "install/ApplyAttribs.h"

#include <windows.h>

#include "win/Syscall.h"

namespace orvo {

void ApplyAttribs(const std::string& fileName, uint32_t attribs) {
  if (attribs == 0) return;
  const DWORD present = ::GetFileAttributesA(fileName.c_str());
  if (present == INVALID_FILE_ATTRIBUTES) return;
  // FILE_ATTRIBUTE_NORMAL is valid only alone: 0x80 with 0x01 added becomes 0x01.
  sys::SetFileAttributesA(fileName.c_str(), (present | attribs) & ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
}

}  // namespace orvo
