// A compile error with its position; its text is "FILE(LINE:COL): Error: MESSAGE".
#pragma once
#include <string>

#include "base/Exception.h"

namespace orvo::pascal {

class TCompileError : public Exception {
public:
  TCompileError(const std::string& file, int line, int col, const std::string& msg)
      : Exception(file + "(" + std::to_string(line) + ":" + std::to_string(col) + "): Error: " + msg),
        line_(line), col_(col), detail_(msg) {}
  int Line() const { return line_; }
  int Col() const { return col_; }
  const std::string& Detail() const { return detail_; }

private:
  int line_, col_;
  std::string detail_;
};

}  // namespace orvo::pascal
