// The engine's own command-line tokenizer (not the C runtime's): the rules for
// quotes and blanks that setup, the uninstaller and the loader protocol share.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// The command line after the program name: the name ends at the first byte in
// 1..32 outside double quotes (each quote toggles); the blanks after it are skipped.
std::string_view GetCmdTail(std::string_view cmdLine);

// Reads the next parameter from `tail` starting at `pos`: skips blanks and pairs
// of adjacent double quotes, then takes bytes up to a blank outside quotes;
// quotes toggle quoting and are dropped. Returns an empty string at the end.
std::string GetParamStr(std::string_view tail, size_t& pos);

// The parameters of a whole command line: the non-empty ones before the first
// empty one. Index 0 of NewParamStr is the module file name.
class TCommandLine {
public:
  TCommandLine(std::string_view cmdLine, std::string moduleFileName);
  int NewParamCount() const { return static_cast<int>(params_.size()); }
  // Parameter `index` (1-based); 0 gives the module name, out of range gives "".
  std::string NewParamStr(int index) const;

private:
  std::string module_;
  std::vector<std::string> params_;
};

}  // namespace orvo
