// The state of one installation run, shared by the driver and the entry
// installers: the in-memory uninstall log, the uninstaller's files and their
// state, and the files queued for registration.
#pragma once
#include <string>
#include <vector>

#include "install/SetupUninstallLog.h"

namespace orvo {

// A file the file step queued for registration after the files are in place.
struct TRegisterFilesListRec {
  std::string FileName;
  bool IsTypeLib = false;        // a type library rather than a COM server
  bool NoErrorMessages = false;  // failures are only logged
};

enum class TUninstallExeState {
  NotWritten = 0,
  Created = 1,   // the uninstaller ".exe" is new
  Replacing = 2, // an earlier uninstaller stays until the new one, waiting in a temporary file, replaces it
};

struct TInstallRun {
  TSetupUninstallLog UninstLog;
  std::string AppId;
  // AppId, or for 58 characters and more its first 48, "~" and the CRC-32 in hex.
  std::string UninstallRegKeyBaseName;
  std::string UninstallExeFilename, UninstallDataFilename, UninstallMsgFilename;
  bool AppendUninstallData = false;   // the ".dat" holds this AppId's log and is extended
  bool UninstallDataCreated = false;  // this run created the ".dat" (deleted on rollback)
  bool UninstallMsgCreated = false;   // this run created the ".msg" (deleted on rollback)
  TUninstallExeState UninstallExeState = TUninstallExeState::NotWritten;
  std::string UninstallTempExeFilename;  // state 2's waiting file (deleted on rollback)
  std::vector<TRegisterFilesListRec> RegisterFilesList;
  bool LogCleared = false;  // the uninstall data is saved: no rollback any more
};

// The key name part of the uninstall registration key for `appId`.
std::string UninstallRegKeyBaseName(const std::string& appId);

}  // namespace orvo
