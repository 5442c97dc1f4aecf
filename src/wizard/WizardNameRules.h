// The rules for the directory and Start-menu group names the user types:
// how the edits are normalised and which message a bad name gets. Pure
// string rules (the drive-root test of the directory is the caller's).
#pragma once
#include <string>

#include "base/LeadBytes.h"

namespace orvo {

// A failed rule: the message number and its "%1" (empty when it has none).
struct TNameProblem {
  int Message = 0;  // 0: the name passes
  std::string Arg;
  explicit operator bool() const { return Message != 0; }
};

struct TDirNameRules {
  bool AllowUNC = false;   // UNC paths accepted
  bool AllowRoot = false;  // a drive root accepted
};

// Repeats {trim; "/" to "\"; doubled backslashes collapsed except a leading
// pair; trailing backslashes stripped unless a root} until the length holds.
std::string NormalizeDirName(const std::string& s, const TLeadByteSet& lead);
// Length, UNC, form, characters and path components of a normalised directory.
TNameProblem CheckDirName(const std::string& dir, const TDirNameRules& rules, const TLeadByteSet& lead);
// The directory's drive root ("C:\" or "\\server\share\"), for the existence test.
std::string DirNameDriveRoot(const std::string& dir, const TLeadByteSet& lead);

// Repeats {trim; leading "/" and "\" dropped; "/" to "\"; doubled
// backslashes collapsed; trailing backslashes stripped} until the length holds.
std::string NormalizeGroupName(const std::string& s, const TLeadByteSet& lead);
// A group with a component made only of dots is refused as well: it would
// lead out of the Start menu folder.
TNameProblem CheckGroupName(const std::string& group, const TLeadByteSet& lead);

// A new folder's name in the browse dialog (directories: 92 and 5; groups: 94 and 6).
TNameProblem CheckNewFolderName(const std::string& name, bool group);

}  // namespace orvo
