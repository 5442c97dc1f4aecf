// A compatibility library whose answer the test chooses: ORVO_GTAPI_ANSWER
// holds "True" or "False" and the reasons as a decimal number. Each call is
// also appended to the file named by ORVO_GTAPI_CALLS, when set, so a test
// can tell that the check did (not) run.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" __declspec(dllexport) unsigned char WINAPI ToolbarCompatibilityCheck(uint32_t* reasons) {
  char answer[64] = "";
  GetEnvironmentVariableA("ORVO_GTAPI_ANSWER", answer, sizeof answer);
  char word[16] = "";
  unsigned long bits = 0;
  std::sscanf(answer, "%15s %lu", word, &bits);
  *reasons = static_cast<uint32_t>(bits);
  const bool yes = std::strcmp(word, "True") == 0;
  char calls[MAX_PATH] = "";
  if (GetEnvironmentVariableA("ORVO_GTAPI_CALLS", calls, sizeof calls)) {
    if (FILE* f = std::fopen(calls, "a")) {
      std::fprintf(f, "ToolbarCompatibilityCheck %s %lu\n", yes ? "True" : "False", bits);
      std::fclose(f);
    }
  }
  return yes ? 1 : 0;
}
