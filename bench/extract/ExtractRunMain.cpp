// The benchmark's measured runs as a program of its own (the Win32 build runs
// under Wine): bench_extract_run [--decode-only] WORK.
#include <cstdio>
#include <cstring>

#include "ExtractRun.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--decode-only") == 0) return orvo::bench::DecodeOnly(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_extract_run [--decode-only] WORKDIR\n");
    return 2;
  }
  return orvo::bench::ExtractOnly(argv[1]);
}
