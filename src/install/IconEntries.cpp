// Shortcut entries: ".lnk" files (".pif" for MS-DOS programs) and folder
// shortcuts, each recorded for removal unless it is never to be uninstalled.
#include <windows.h>
#include <shlobj.h>

#include "base/Exception.h"
#include "base/PathFunc.h"
#include "base/StringFunc.h"
#include "install/CreateDirTree.h"
#include "install/EntryProtocol.h"
#include "install/InstallStatus.h"
#include "install/InstallSteps.h"
#include "install/PifFile.h"
#include "install/ShellLink.h"
#include "setup/ExpandConst.h"
#include "setup/Logging.h"
#include "setup/SetupEntryConditions.h"
#include "setup/SetupSession.h"
#include "setup/TopLevelException.h"
#include "win/Application.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/RegistryFunc.h"
#include "win/Syscall.h"

namespace orvo {

namespace {

using O = TSetupIconOption;

// Looks up a bare program name such as "app.exe" among the registered application paths and
// returns the path stored there. When the key or its value cannot be read, the name comes back
// unchanged, so the shortcut is still made.
std::string AppPathsTarget(const std::string& target) {
  TRegKey key;
  if (sys::RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                         ("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + target).c_str(), 0,
                         KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS)
    return target;
  std::string value;
  return RegQueryStringValue(key.Get(), "", value) ? value : target;
}

// Makes one shortcut and records its removal. Errors leave as exceptions for ProcessIconEntries to
// report. Progress advances on the last line only, so a shortcut that is skipped or fails adds
// nothing.
void InstallIcon(TInstallRun& run, const TSetupIconEntry& e) {
  const TLeadByteSet& lead = SetupData.Header.LeadBytes;
  Log("-- Icon entry --");
  std::string target = ExpandConst(e.Filename);
  if (e.Options.Has(O::UseAppPaths)) target = AppPathsTarget(target);
  if (e.Options.Has(O::CreateOnlyIfFileExists) && !FileExists(target)) return;

  // Tested on the unexpanded name, since the constant is gone after ExpandConst. The 8 is the
  // length of the prefix with its backslash.
  const bool inGroup = e.IconName.compare(0, 8, "{group}\\") == 0;
  const std::string name = ExpandConst(e.IconName);
  const std::string lnk = name + ".lnk";
  const std::string pif = name + ".pif";
  LogFmt("Filename: %s", lnk);
  ShowCurrentFileName(lnk);

  // The choice for the shortcut also governs its folder, and never uninstalling takes precedence
  // over lying in the group.
  const bool neverUninstall = e.Options.Has(O::UninsNeverUninstall);
  const int flags = neverUninstall ? cdNotifyChange | cdNoUninstall
                    : inGroup      ? cdNotifyChange | cdAlwaysUninstall
                                   : cdNotifyChange;
  CreateDirTree(run.UninstLog, ExtractFileDir(lnk, lead), flags);

  // Both forms are removed because the kind of file written can change between installations; an
  // old ".lnk" would otherwise remain beside a new ".pif".
  sys::DeleteFileA(lnk.c_str());
  sys::DeleteFileA(pif.c_str());
  // The name that comes back tells what was really written, and the steps below go by it.
  const std::string written =
      CreateShellLink(lnk, ExpandConst(e.Comment), target, ExpandConst(e.Parameters), ExpandConst(e.WorkingDir),
                      ExpandConst(e.IconFilename), e.IconIndex, e.ShowCmd, e.HotKey, e.Options.Has(O::FolderShortcut));
  IconsCreated = true;
  // The option alone is not enough: only a directory that exists is recorded and announced as a
  // folder.
  const bool folderShortcut = e.Options.Has(O::FolderShortcut) && DirExists(written);
  // Recorded before anything else can fail, so a rollback removes it.
  if (!neverUninstall) {
    if (folderShortcut) {
      run.UninstLog.Add(utDeletePath, {written}, utDeletePath_IsDir | utDeletePath_CallChangeNotify);
      run.UninstLog.Add(utRemoveFile, {AddBackslash(written, lead) + "target.lnk"}, 0);
      run.UninstLog.Add(utRemoveFile, {AddBackslash(written, lead) + "Desktop.ini"}, 0);
    } else {
      // Both names are recorded, whichever of them was written.
      run.UninstLog.Add(utRemoveFile, {lnk}, utRemoveFile_CallChangeNotify);
      run.UninstLog.Add(utRemoveFile, {pif}, utRemoveFile_CallChangeNotify);
    }
  }
  // The close-on-exit setting applies to ".pif" files only, and icNoSetting leaves the file as it
  // was made.
  if (e.CloseOnExit != icNoSetting && !folderShortcut && SameText(ExtractFileExt(written, lead), ".pif"))
    ModifyPifFile(written, e.CloseOnExit == icYes);
  ::SHChangeNotify(folderShortcut ? SHCNE_MKDIR : SHCNE_CREATE, SHCNF_PATH, written.c_str(), nullptr);
  ::SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATH | SHCNF_FLUSH, ExtractFileDir(written, lead).c_str(), nullptr);
  AddInstallProgress(kInstallProgressEntryWeight);
}

}  // namespace

// An abort passes through and ends the whole step. After any other failure the loop continues, and
// the AfterInstall event of the failed entry still runs.
void ProcessIconEntries(TInstallRun& run) {
  for (const auto& e : SetupData.IconEntries) {
    if (ShouldProcessIconEntry(SetupEntryConditions(), &WizardComponents, &WizardTasks, WizardNoIcons,
                               EntryConditionsOf(e))) {
      NotifyDebuggerOfEntry(seIcon, static_cast<size_t>(&e - SetupData.IconEntries.data()));
      RunEntryInstallEvent(e.BeforeInstall);
      try {
        InstallIcon(run, e);
      } catch (const EAbort&) {
        throw;
      } catch (...) {
        // A shortcut that cannot be made is reported; the others are still made.
        TApplication::Instance().HandleException(std::current_exception());
      }
      RunEntryInstallEvent(e.AfterInstall);
    }
    ProcessInstallEvents();
    // Cleared here because InstallIcon may leave early, by a return or an exception, with its name
    // still shown.
    ShowCurrentFileName("");
  }
}

}  // namespace orvo
