/*
 * Loads the library once, by its full system-folder path; a failed load is not tried again.
 */
#include "win/SystemLibrary.h"

#include <string>

#include "win/SystemFunc.h"

namespace orvo {

FARPROC TSystemLibrary::Address(const char* name) {
  std::call_once(once_, [this] { module_ = ::LoadLibraryA((GetSystemDir() + "\\" + fileName_).c_str()); });
  return module_ ? ::GetProcAddress(module_, name) : nullptr;
}

}  // namespace orvo
