// Bytes in, load as script debug information: it loads or raises its own
// error. What loads saves back to the same bytes (the format has one spelling
// of each content), and its line lookups answer for any position; entries
// marked as continuations (kLineContinues) are no line starts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Exception.h"
#include "pascal/DebugInfo.h"

using namespace orvo::pascal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  TDebugInfo info;
  try {
    info = LoadDebugInfo(bytes);
  } catch (const orvo::Exception&) {
    return 0;
  }
  if (SaveDebugInfo(info) != bytes) std::abort();
  for (uint32_t proc = 0; proc <= info.procs.size() && proc < 64; ++proc) {
    const size_t n = proc < info.procs.size() ? info.procs[proc].lines.size() : 0;
    for (uint32_t pos : {0u, 1u, 0xFFFFFFFFu}) {
      uint32_t line = 0, col = 0;
      bool found = info.FindLine(proc, pos, line, col);
      if (found && n == 0) std::abort();
      info.IsLineStart(proc, pos);
    }
    for (size_t i = 0; i < n && i < 64; ++i) {
      const TLineEntry& e = info.procs[proc].lines[i];
      uint32_t line = 0, col = 0;
      // a position is a line start when an entry there is not a continuation of a statement's earlier line
      bool start = false;
      for (const TLineEntry& other : info.procs[proc].lines)
        if (other.pos == e.pos && !(other.col & kLineContinues)) start = true;
      if (!info.FindLine(proc, e.pos, line, col) || info.IsLineStart(proc, e.pos) != start) std::abort();
    }
  }
  return 0;
}
