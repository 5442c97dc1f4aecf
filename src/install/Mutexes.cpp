/*
 * Tries to open each listed mutex by name and stops at the first that exists.
 */
#include "install/Mutexes.h"

#include <windows.h>

#include "win/HandleTypes.h"

namespace orvo {

bool CheckForMutexes(const std::string& mutexes) {
  size_t pos = 0;
  while (pos <= mutexes.size()) {
    size_t comma = mutexes.find(',', pos);
    if (comma == std::string::npos) comma = mutexes.size();
    size_t b = pos, e = comma;
    while (b < e && static_cast<unsigned char>(mutexes[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(mutexes[e - 1]) <= 32) --e;
    // Blank items are skipped: "A, ,B" tries only "A" and "B", and an empty list gives false.
    if (e > b) {
      std::string name = mutexes.substr(b, e - b);
      THandle h(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()));
      if (h) return true;
    }
    pos = comma + 1;
  }
  return false;
}

}  // namespace orvo
