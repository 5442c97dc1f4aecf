// Debug information, kept apart from the code: per procedure a line table
// (code position -> source line and column) and the names of its locals, and
// the names of the globals. Positions are (procedure number, word offset).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvo::pascal {

struct TLineEntry {
  uint32_t pos;  // first code word of the line's code
  uint32_t line;
  uint32_t col;  // with kLineContinues: a later line of a statement that began earlier (no line start)
};
// Marks entries inside a statement that spans lines, so a runtime error is
// reported at the line of the failing part while the debugger still stops
// once per statement line.
constexpr uint32_t kLineContinues = 0x80000000u;

struct TDebugVar {
  std::string name;
  std::string typeName;
  std::vector<std::string> fields;  // field names of records, in order
};

struct TDebugProc {
  std::vector<TLineEntry> lines;  // ascending by pos
  std::vector<TDebugVar> locals;  // parameters, then Result (functions), then locals
};

struct TDebugInfo {
  std::string fileName;
  std::vector<TDebugVar> globals;
  std::vector<TDebugProc> procs;

  // The source position of a code position; false when unknown.
  bool FindLine(uint32_t proc, uint32_t pos, uint32_t& line, uint32_t& col) const;
  // Whether pos starts a line of the procedure (a line hook fires there); continuation entries do not.
  bool IsLineStart(uint32_t proc, uint32_t pos) const;
};

std::string SaveDebugInfo(const TDebugInfo& info);
TDebugInfo LoadDebugInfo(const std::string& bytes);  // throws on damaged data

}  // namespace orvo::pascal
