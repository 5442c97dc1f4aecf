/*
 * Makes sure a folder exists by calling itself for the parent first, so folders are created and
 * recorded from the top down. The recursion ends at a root or at a folder that already exists. A
 * created folder goes into the list for deletion after setup, into the uninstall log, or, with
 * cdNoUninstall alone, into neither.
 */
#include "install/CreateDirTree.h"

#include <windows.h>
#include <shlobj.h>

#include "base/Exception.h"
#include "base/PathFunc.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "formats/UninstallLog.h"
#include "setup/Logging.h"
#include "setup/SetupSession.h"
#include "win/FileFunc.h"
#include "win/SysErrorMessage.h"
#include "win/Syscall.h"

namespace orvo {

bool CreateDirTree(TUninstallLog& log, const std::string& dirName, int flags) {
  const TLeadByteSet& lead = SetupData.Header.LeadBytes;
  const std::string dir = RemoveBackslashUnlessRoot(PathExpand(dirName), lead);
  if (ExtractFileName(dir, lead).empty()) return false;  // a root
  bool created = false;
  if (DirExists(dir)) {
    // An existing folder is normally left unrecorded. With the flag it is recorded below, yet the
    // result stays false.
    if (!(flags & cdAlwaysUninstall)) return false;
  } else {
    const std::string parent = ExtractFileDir(dir, lead);
    // Parents lose cdAlwaysUninstall, so an existing parent is not recorded for removal merely
    // because its subfolder is.
    if (!parent.empty() && parent != dir) CreateDirTree(log, parent, flags & ~cdAlwaysUninstall);
    LogFmt("Creating directory: %s", dir);
    if (!sys::CreateDirectoryA(dir.c_str(), nullptr)) {
      // Read at once, before building the message can change it.
      const DWORD code = ::GetLastError();
      throw Exception(FmtSetupMessage(msgLastErrorMessage, {FmtSetupMessage1(msgErrorCreatingFolder, dir),
                                                            std::to_string(code), SysErrorMessage(code)}));
    }
    if (flags & cdNotifyChange) {
      ::SHChangeNotify(SHCNE_MKDIR, SHCNF_PATH, dir.c_str(), nullptr);
      ::SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATH | SHCNF_FLUSH, RemoveBackslashUnlessRoot(parent, lead).c_str(),
                       nullptr);
    }
    created = true;
  }
  if (flags & cdDeleteAfterInstall)
    DeleteDirsAfterInstall.push_back(dir);
  else if (!(flags & cdNoUninstall))
    log.Add(utDeletePath, {dir}, utDeletePath_IsDir | (flags & cdNotifyChange ? utDeletePath_CallChangeNotify : 0));
  return created;
}

}  // namespace orvo
