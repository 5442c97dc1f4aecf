// The progress of "orvo-pack build" on stderr: on a terminal a bar redrawn in
// place, otherwise (a log, a pipe) a plain line at every 10%.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace orvo::pack {

// "512 bytes", "18.5 KB", "3.2 MB": a size for people.
std::string SizeText(uint64_t bytes);

class TBuildProgress {
public:
  // `total`: the bytes of file data the build will read.
  explicit TBuildProgress(uint64_t total) : TBuildProgress(total, stderr, IsTerminal(stderr)) {}
  TBuildProgress(uint64_t total, FILE* out, bool terminal) : total_(total), out_(out), terminal_(terminal) {}
  void Add(uint64_t bytes);
  // Ends the bar's line.
  void Done();

  static bool IsTerminal(FILE* f);

private:
  uint64_t total_, done_ = 0;
  FILE* out_;
  bool terminal_;
  int shown_ = -1;  // the percentage shown last
};

}  // namespace orvo::pack
