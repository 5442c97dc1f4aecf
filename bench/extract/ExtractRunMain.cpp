// The benchmark's extraction run as a program of its own (the Win32 build runs
// under Wine): bench_extract_run WORK.
#include <cstdio>

#include "ExtractRun.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_extract_run WORKDIR\n");
    return 2;
  }
  return orvo::bench::ExtractOnly(argv[1]);
}
