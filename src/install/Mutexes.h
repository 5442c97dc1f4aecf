// Whether a program named by the package's AppMutex list is running.
#pragma once
#include <string>

namespace orvo {

// True when a mutex of any of the comma-separated names (blanks trimmed) exists.
bool CheckForMutexes(const std::string& mutexes);

}  // namespace orvo
