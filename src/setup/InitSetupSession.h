// Setup initialization and its end: from the command line to the point where
// the wizard can start, and back.
#pragma once
#include <string>

#include "base/CmdLine.h"

namespace orvo {

// This process's command line and own file.
void InitSetupSession();
// The same for the given command line and program file (tests).
void InitSetupSession(const TCommandLine& cmdLine, const std::string& cmdTail, const std::string& moduleFileName);

// Script clean-up (asking it for a custom exit code when `askCustomExitCode`),
// files to delete, libraries, the temporary directory, the restart.
void DeinitSetupSession(bool askCustomExitCode);

// The folder values behind "{win}", "{sys}", "{pf}", "{cf}" and the like; the
// uninstaller sets them up for its script.
void InitFolderConstants();

// The "/Password=" test: returns `need` unless a given password is accepted.
bool HandlePasswordSwitch(bool need);

// Major "." minor (two digits unless a multiple of 10), "." build when
// non-zero, " Service Pack " major ["." minor] when non-zero.
std::string VersionText(uint32_t version, uint16_t servicePack);

// Rights as setup sees them; tests replace the probe (null restores the system's).
using TUserRightsFn = void (*)(bool& isAdmin, bool& isPowerUserOrAdmin);
void SetUserRightsFunction(TUserRightsFn fn);

// The total size of the files matching `pattern` (wildcards allowed; hidden
// files skipped for wildcard patterns; directories not counted; with
// `recurse`, non-hidden subdirectories searched for the same name).
bool GetExternalFileSize(const std::string& pattern, bool recurse, int64_t& size);

}  // namespace orvo
