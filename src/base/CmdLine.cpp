/*
 * Splits a command line into parameters: GetCmdTail drops the program name, then the constructor
 * calls GetParamStr with a running position until an empty string comes back. A zero byte is not a
 * blank, so it ends the scan.
 */
#include "base/CmdLine.h"

namespace orvo {
namespace {
bool IsBlank(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}
}  // namespace

std::string_view GetCmdTail(std::string_view s) {
  size_t i = 0;
  bool inQuote = false;
  while (i < s.size() && s[i] != '\0') {
    if (s[i] == '"') inQuote = !inQuote;
    else if (!inQuote && IsBlank(s[i])) break;
    ++i;
  }
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::string GetParamStr(std::string_view s, size_t& pos) {
  for (;;) {
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    // Pairs are skipped only ahead of a parameter, so `"" abc` yields `abc` rather than an empty
    // string that would end the list.
    if (pos + 1 < s.size() && s[pos] == '"' && s[pos + 1] == '"') { pos += 2; continue; }
    break;
  }
  std::string out;
  bool inQuote = false;
  while (pos < s.size() && s[pos] != '\0') {
    char c = s[pos];
    // Quotes may open in mid-parameter: `/D="a b" c` gives `/D=a b`, then `c`.
    if (c == '"') inQuote = !inQuote;
    else if (!inQuote && IsBlank(c)) break;
    else out.push_back(c);
    ++pos;
  }
  return out;
}

TCommandLine::TCommandLine(std::string_view cmdLine, std::string moduleFileName)
    : module_(std::move(moduleFileName)) {
  std::string_view tail = GetCmdTail(cmdLine);
  size_t pos = 0;
  for (;;) {
    std::string p = GetParamStr(tail, pos);
    if (p.empty()) break;
    params_.push_back(std::move(p));
  }
}

std::string TCommandLine::NewParamStr(int index) const {
  if (index == 0) return module_;
  if (index < 0 || index > NewParamCount()) return {};
  return params_[static_cast<size_t>(index - 1)];
}

}  // namespace orvo
