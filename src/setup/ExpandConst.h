// Constants in the package's strings: "{name}" replaced at run time by
// directories, user data, registry, INI, command-line and environment values,
// script results and custom messages. Errors raise message 54 with the detail.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "base/LeadBytes.h"

namespace orvo {

// Extra name/value pairs tried after every built-in name.
using TCustomConsts = std::vector<std::pair<std::string, std::string>>;

std::string ExpandConst(const std::string& s);
std::string ExpandConstEx(const std::string& s, const TCustomConsts& customConsts);
// The value of one constant, its name given without braces.
std::string ExpandIndividualConst(const std::string& name, const TCustomConsts& customConsts = {});

// The values the uninstaller restores from its log ("app", "group",
// "groupname", "language", "tmp") and the lead-byte set stored with them.
struct TUninstallConstValues {
  std::string App, Group, GroupName, Language, TempDir;
  TLeadByteSet LeadBytes;
};
extern TUninstallConstValues UninstallConstValues;

// Set while the debugger asks for a value: "code" constants are refused then.
extern bool EvaluatingForDebugger;

// Decodes "%xx" (two hexadecimal digits) in a constant's argument, outside nested
// constants (they decode their own); false when a
// "%" is not followed by two hexadecimal digits.
bool DecodeConstArgument(const std::string& s, std::string& out);
// The first `c` outside nested constants (lead bytes skipped), or npos.
size_t ConstPos(char c, const std::string& s, const TLeadByteSet& lead);

}  // namespace orvo
