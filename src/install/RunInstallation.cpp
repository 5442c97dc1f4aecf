/*
 * Runs the whole installation and turns a failure into an exit code, a report and a rollback.
 * RunInstallation works out the progress total and calls Install, which takes the entry lists in a
 * fixed order. The steps share one TInstallRun, whose in-memory uninstall log collects the records
 * needed to undo them. For an uninstallable setup that log is written to disk near the end, once
 * its closing record is in. When something throws, RollBack deletes the uninstaller files this run
 * made and replays the log from memory.
 */
#include "install/RunInstallation.h"

#include <windows.h>

#include <cstring>

#include "base/Exception.h"
#include "base/PathFunc.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/CreateDirTree.h"
#include "install/EntryProtocol.h"
#include "install/InstallStatus.h"
#include "install/InstallSteps.h"
#include "install/SystemNames.h"
#include "install/TempNames.h"
#include "install/Win32Failure.h"
#include "setup/ExpandConst.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/RunMode.h"
#include "setup/SetupEntryConditions.h"
#include "script/DebugClient.h"
#include "setup/SetupSession.h"
#include "setup/TopLevelException.h"
#include "win/Application.h"
#include "uninstall/UninstallLogReplay.h"
#include "win/File.h"
#include "win/FileFunc.h"
#include "win/SystemFunc.h"
#include "win/Syscall.h"

namespace orvo {

namespace {

// The raw 16 bytes of a SYSTEMTIME in local time, as the log's begin and end records hold them.
std::string LocalTimeBytes() {
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  std::string s(sizeof(st), '\0');
  std::memcpy(s.data(), &st, sizeof(st));
  return s;
}

// The 32-byte set as stored: bit b of byte b div 8 for lead byte b... as bit b mod 8.
std::string LeadBytesData(const TLeadByteSet& lead) {
  // Lead byte 0x81 is 129, so it sets bit 1 of byte 16: 129 / 8 is 16 and 129 % 8 is 1.
  std::string s(32, '\0');
  for (unsigned b = 0; b < 256; ++b)
    if (lead.Contains(static_cast<uint8_t>(b))) s[b / 8] = static_cast<char>(s[b / 8] | (1 << (b % 8)));
  return s;
}

[[noreturn]] void InternalError(const std::string& detail) {
  throw Exception(FmtSetupMessage1(msgErrorInternal, detail));
}

// The work the progress counter will count, so the bar can be scaled against it.
uint64_t ProgressTotal() {
  uint64_t total = 0;
  for (const auto& e : SetupData.FileEntries) {
    // Entries whose conditions do not hold are left out, so that their bytes do not inflate the
    // total.
    if (!ShouldProcessFileEntry(SetupEntryConditions(), &WizardComponents, &WizardTasks, EntryConditionsOf(e),
                                e.Options.Has(TSetupFileOption::DontCopy), e.DestName, true))
      continue;
    // A valid index into the location table gives the size of data stored in the package. With a
    // negative or too large index the entry's own ExternalSize counts instead, if it is positive.
    if (e.LocationEntry >= 0 && static_cast<size_t>(e.LocationEntry) < SetupData.FileLocationEntries.size())
      total += static_cast<uint64_t>(SetupData.FileLocationEntries[e.LocationEntry].DataSize);
    else if (e.ExternalSize > 0)
      total += static_cast<uint64_t>(e.ExternalSize);
  }
  // Icons weigh one unit per entry that passes its conditions, while the ini and registry lists
  // below weigh one unit each however long they are. Three such icons plus both lists add five
  // units.
  if (HasIcons)
    for (const auto& e : SetupData.IconEntries)
      if (ShouldProcessIconEntry(SetupEntryConditions(), &WizardComponents, &WizardTasks, WizardNoIcons,
                                 {e.Components, e.Tasks, e.Languages, ""}))
        total += kInstallProgressEntryWeight;
  if (!SetupData.IniEntries.empty()) total += kInstallProgressEntryWeight;
  if (!SetupData.RegistryEntries.empty()) total += kInstallProgressEntryWeight;
  return total;
}

// Tests the language condition alone: no component or task selection is passed, and those
// conditions are left empty.
bool LanguageHolds(const std::string& languages) {
  return ShouldProcessEntry(SetupEntryConditions(), nullptr, nullptr, {"", "", languages, ""});
}

void SetRestartFromSelection() {
  // One selected component with the restart option, in a matching language, settles the question,
  // so the loop stops there. The tasks are then checked in the same way; neither loop ever sets
  // the flag back to false.
  for (const auto& c : SetupData.ComponentEntries)
    if (c.Options.Has(TSetupComponentOption::Restart) && WizardComponents.IndexOf(c.Name) >= 0 &&
        LanguageHolds(c.Languages)) {
      NeedsRestart = true;
      break;
    }
  ProcessInstallEvents();
  for (const auto& t : SetupData.TaskEntries)
    if (t.Options.Has(TSetupTaskOption::Restart) && WizardTasks.IndexOf(t.Name) >= 0 && LanguageHolds(t.Languages)) {
      NeedsRestart = true;
      break;
    }
  ProcessInstallEvents();
}

// Saves the log. A new log over an earlier one (UninstallLogMode 2) is written
// to a new temporary file first and renamed over it, so a failure never
// leaves the earlier log cut short.
void SaveUninstallLog(TInstallRun& run) {
  const bool updateAppName = SetupData.Header.Options.Has(TSetupHeaderOption::UpdateUninstallLogAppName);
  // These two cases write straight to the final name: appending has to extend the existing file,
  // and a log file created by this run holds no earlier log to protect.
  if (run.AppendUninstallData || run.UninstallDataCreated) {
    run.UninstLog.Save(run.UninstallDataFilename, run.AppendUninstallData, updateAppName);
    return;
  }
  // The temporary file lies in the log's own folder because this MoveFileEx call, made without the
  // copy flag, cannot move a file to another volume.
  const std::string temp =
      GenerateUniqueName(ExtractFilePath(run.UninstallDataFilename, SetupData.Header.LeadBytes), ".tmp");
  try {
    {
      // The inner block closes the file before the rename; opened without sharing, it would
      // otherwise block the move.
      TFile f(temp, FileCreateMode::CreateNew, FileAccessMode::ReadWrite, FileShareMode::None);
      run.UninstLog.Save(f, false, updateAppName, run.UninstallDataFilename);
    }
    if (!sys::MoveFileExA(temp.c_str(), run.UninstallDataFilename.c_str(), MOVEFILE_REPLACE_EXISTING))
      RaiseLastFunctionFailedError("MoveFileEx");
  } catch (...) {
    sys::DeleteFileA(temp.c_str());
    throw;
  }
}

// Does the steps in order and lets the first exception out; undoing is left to RunInstallation.
// Steps that change the system must add their records to run.UninstLog, because the rollback works
// from that log.
void Install(TInstallRun& run) {
  const TSetupHeader& h = SetupData.Header;
  const bool createAppDir = h.Options.Has(TSetupHeaderOption::CreateAppDir);

  run.AppId = ExpandConst(h.AppId);
  // Checked after expansion, since a constant in the setting may expand to nothing. The registry
  // key's base name and the log's identity are both taken from this expanded value.
  if (run.AppId.empty()) InternalError("Failed to get a non empty installation \"AppId\"");
  if (run.AppId.size() > kUninstallLogMaxAppIdLength) InternalError("\"AppId\" cannot exceed 127 characters");
  run.UninstallRegKeyBaseName = UninstallRegKeyBaseName(run.AppId);

  TSetupUninstallLog& log = run.UninstLog;
  log.AppName = ExpandedAppName;
  log.AppId = run.AppId;
  log.Flags = ufModernLog;
  if (IsAdmin) log.Flags |= ufAdminInstalled;
  if (h.Options.Has(TSetupHeaderOption::UninstallRestartComputer)) log.Flags |= ufAlwaysRestart;
  if (h.Options.Has(TSetupHeaderOption::ChangesEnvironment)) log.Flags |= ufChangesEnvironment;

  // The begin record and the compiled code record go in before the entry steps run, so they come
  // ahead of the records those steps add.
  log.Add(utInstallBegin,
          {GetComputerNameString(), GetUserNameString(), createAppDir ? WizardDirValue : "", LocalTimeBytes()}, 0);
  // A package without a program group has neither constant: empty then.
  auto expandOrEmpty = [](const char* constant) {
    try {
      return ExpandConst(constant);
    } catch (const Exception&) {
      return std::string();
    }
  };
  log.Add(utCompiledCode,
          {h.CompiledCodeText, LeadBytesData(h.LeadBytes), createAppDir ? ExpandConst("{app}") : "",
           expandOrEmpty("{group}"), expandOrEmpty("{groupname}"), ExpandConst("{language}")},
          kUninstallCompiledCodeVersion);

  SetRestartFromSelection();

  // Deletions come before folders and files are created, so these entries cannot remove what this
  // run is about to install.
  ProcessInstallDeleteEntries();
  ProcessInstallEvents();

  if (!h.AppMutex.empty()) log.Add(utAppMutex, {h.AppMutex}, 0);
  if (h.Options.Has(TSetupHeaderOption::ChangesAssociations)) log.Add(utAssocRefresh, {""}, 0);

  RecordUninstallDeleteEntries(run);
  ProcessInstallEvents();

  SetInstallStatus(FmtSetupMessage(msgStatusCreateDirs, {}));
  CreateDirTree(log, WizardDirValue, 0);
  ProcessDirEntries(run);
  ProcessInstallEvents();

  const bool uninstallable = h.Options.Has(TSetupHeaderOption::Uninstallable);
  if (uninstallable) {
    SetInstallStatus(FmtSetupMessage(msgStatusSaveUninstall, {}));
    ChooseUninstallerFiles(run);
    // Published to the session here, before the file, icon and registry steps run, though the
    // uninstaller itself is put in place only after them.
    UninstallExeFilename = run.UninstallExeFilename;
  }

  SetInstallStatus(FmtSetupMessage(msgStatusExtractFiles, {}));
  ProcessFileEntries(run);
  ProcessInstallEvents();

  if (HasIcons) {
    SetInstallStatus(FmtSetupMessage(msgStatusCreateIcons, {}));
    ProcessIconEntries(run);
  }
  ProcessInstallEvents();
  if (!SetupData.IniEntries.empty()) {
    SetInstallStatus(FmtSetupMessage(msgStatusCreateIniEntries, {}));
    ProcessIniEntries(run);
  }
  ProcessInstallEvents();
  if (!SetupData.RegistryEntries.empty()) {
    SetInstallStatus(FmtSetupMessage(msgStatusCreateRegistryEntries, {}));
    ProcessRegistryEntries(run);
  }
  ProcessInstallEvents();

  SetInstallStatus("");
  // NeedsRestart may already be set by a component, a task or an earlier step; AskNeedRestart then
  // leaves the script's event uncalled.
  AskNeedRestart();
  ProcessInstallEvents();

  // Registration waits until the file, ini and registry entries are done, so the files are
  // registered with those in place.
  if (!run.RegisterFilesList.empty()) {
    SetInstallStatus(FmtSetupMessage(msgStatusRegisterFiles, {}));
    RegisterFiles(run);
  }
  ProcessInstallEvents();

  if (uninstallable) {
    SetInstallStatus(FmtSetupMessage(msgStatusSaveUninstall, {}));
    PutUninstallerInPlace(run);
    WriteDetachedMessagesFile(run);
    if (h.Options.Has(TSetupHeaderOption::CreateUninstallRegKey)) WriteUninstallRegKey(run);
    RecordUninstallRunEntries(run);
    // The end record must be added before the save: anything added to the log afterwards would
    // stay in memory and be missing from the file.
    log.Add(utInstallEnd, {LocalTimeBytes()}, 0);
    SaveUninstallLog(run);
    DebugNotifyUninstExe(run.UninstallExeFilename);
  }
  ProcessInstallEvents();
}

void RollBack(TInstallRun& run) {
  Log("Rolling back changes.");
  // A failure to update the display must not keep the changes from being undone, so it is
  // swallowed here.
  try {
    SetInstallStatus(FmtSetupMessage(msgStatusRollback, {}));
    if (TInstallingPageView* view = InstallingPageView()) view->BeginRollback();
  } catch (...) {
  }
  if (!run.UninstallTempExeFilename.empty()) sys::DeleteFileA(run.UninstallTempExeFilename.c_str());
  // The executable, the log file and the messages file are deleted only when this run is marked as
  // having created them, which leaves those of an earlier installation in place.
  if (run.UninstallExeState == TUninstallExeState::Created) sys::DeleteFileA(run.UninstallExeFilename.c_str());
  if (run.UninstallDataCreated) sys::DeleteFileA(run.UninstallDataFilename.c_str());
  if (run.UninstallMsgCreated) sys::DeleteFileA(run.UninstallMsgFilename.c_str());
  // Works from the log in memory, so it does not matter whether the log had been saved when the
  // failure came.
  Replay(run.UninstLog, false, {});
  if (TInstallingPageView* view = InstallingPageView(); view && view->WizardVisible()) ::Sleep(1500);
}

}  // namespace

void AskNeedRestart() {
  // Without a script, or without this function in it, NeedsRestart keeps its value.
  if (!CodeRunner || !CodeRunner->FunctionExists("NeedRestart")) return;
  if (NeedsRestart) {
    Log("Not calling NeedRestart because a restart has already been deemed necessary.");
    return;
  }
  try {
    if (CodeRunner->RunBooleanFunction("NeedRestart", {}, false, false)) {
      NeedsRestart = true;
      Log("Will restart because NeedRestart returned True.");
    }
  } catch (const EAbort&) {
    // A cancel has to reach RunInstallation, which gives it an exit code of its own. Other
    // exceptions are reported below and the installation goes on with NeedsRestart unchanged.
    throw;
  } catch (...) {
    Log("NeedRestart raised an exception.");
    TApplication::Instance().HandleException(std::current_exception());
  }
}

bool RunInstallation() {
  Log("Starting the installation process.");
  ::SetCurrentDirectoryA(WinSystemDir.empty() ? GetSystemDir().c_str() : WinSystemDir.c_str());
  if (EngineModuleFilename.empty()) EngineModuleFilename = ModuleFileName();
  // Declared outside the try block, so the handler can still reach the log and the file states for
  // the rollback.
  TInstallRun run;
  InstallProgress = 0;
  try {
    InstallProgressTotal = ProgressTotal();
    SetInstallProgress(0);
    Install(run);
  } catch (...) {
    // Rethrowing inside the catch-all finds out the exception's type. EAbort counts as a cancel:
    // exit code 5, with no error report. Everything else gives exit code 4, is logged and is
    // reported to the user.
    bool aborted = false;
    try {
      throw;
    } catch (const EAbort&) {
      aborted = true;
    } catch (...) {
    }
    if (aborted) {
      Log("User canceled the installation process.");
      SetupExitCode = 5;
    } else {
      // These defaults remain for a type that is neither caught below; a std::exception supplies
      // its text but is logged under this class name.
      std::string className = "Exception";
      std::string message;
      try {
        throw;
      } catch (const Exception& e) {
        className = e.ClassName();
        message = e.Message();
      } catch (const std::exception& e) {
        message = e.what();
      } catch (...) {
      }
      LogFmt("Fatal exception during installation process (%s):\r\n%s", className, message);
      SetupExitCode = 4;
      TApplication::Instance().HandleException(std::current_exception());
      // Both reports come before RollBack, so the changes are still in place until this call
      // returns.
      LoggedMsgBox(FmtSetupMessage(msgSetupAborted, {}), "", mbCriticalError, MB_OK, true, IDOK);
    }
    if (!run.LogCleared) RollBack(run);
    return false;
  }
  SetInstallStatus("");
  // From here on nothing is to be rolled back, so the log is marked as cleared and then emptied.
  run.LogCleared = true;
  run.UninstLog.Clear();
  run.RegisterFilesList.clear();
  Log("Installation process succeeded.");
  return true;
}

}  // namespace orvo
