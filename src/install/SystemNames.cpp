/*
 * Fetches each name into a fixed stack buffer and cuts it by the count the call returns.
 */
#include "install/SystemNames.h"

namespace orvo {

std::string GetComputerNameString() {
  char buf[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD n = sizeof buf;
  if (!GetComputerNameA(buf, &n)) return {};
  // This count excludes the terminator.
  return std::string(buf, n);
}

std::string GetUserNameString() {
  char buf[257];
  DWORD n = sizeof buf;
  if (!GetUserNameA(buf, &n) || n == 0) return {};
  return std::string(buf, n - 1);  // the count includes the terminator
}

}  // namespace orvo
