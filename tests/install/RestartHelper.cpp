// restart_helper.exe replace TEMP DEST | delete TEMP | list | checksum
// Runs one restart-time helper for the whole-program restart test.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "install/PendingRenames.h"
#include "install/RestartReplace.h"

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::strcmp(argv[1], "replace") == 0) orvo::RestartReplace(argv[2], argv[3]);
    else if (argc == 3 && std::strcmp(argv[1], "delete") == 0) orvo::RestartReplace(argv[2], "");
    else if (argc == 2 && std::strcmp(argv[1], "list") == 0)
      orvo::EnumPendingRenames([](const std::string& n) { std::printf("%s\n", n.c_str()); });
    else {
      std::fprintf(stderr, "usage: restart_helper replace TEMP DEST | delete TEMP | list\n");
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
