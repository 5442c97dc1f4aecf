// INI entries: values written through the profile API (an empty file name is
// WIN.INI), with their key and section removals recorded for uninstall.
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/AbortRetryIgnore.h"
#include "install/EntryProtocol.h"
#include "install/InstallStatus.h"
#include "install/InstallSteps.h"
#include "setup/ExpandConst.h"
#include "setup/SetupSession.h"
#include "win/IniFunc.h"

namespace orvo {

// Writes the values of the entries whose conditions hold, then records their removal. The records
// depend on the uninstall flags and not on the write, so they are made even when an existing key
// was kept or the user ignored a failed write.
void ProcessIniEntries(TInstallRun& run) {
  using O = TSetupIniOption;
  for (const auto& e : SetupData.IniEntries) {
    if (!ShouldInstallEntry(EntryConditionsOf(e))) continue;
    NotifyDebuggerOfEntry(seIni, static_cast<size_t>(&e - SetupData.IniEntries.data()));
    RunEntryInstallEvent(e.BeforeInstall);
    const std::string file = ExpandConst(e.Filename);
    const std::string section = ExpandConst(e.Section);
    const std::string key = ExpandConst(e.Entry);
    // With CreateKeyIfDoesntExist a key that is already present keeps its value; without it the
    // value is overwritten.
    if (!key.empty() && e.Options.Has(O::HasValue) &&
        (!e.Options.Has(O::CreateKeyIfDoesntExist) || !IniKeyExists(section, key, file))) {
      const std::string value = ExpandConst(e.Value);
      // Repeats until the write succeeds or the user chooses to go on without it.
      while (!SetIniString(section, key, value, file))
        if (AskAbortRetryIgnore(FmtSetupMessage1(msgErrorIniEntry, file), FmtSetupMessage(msgEntryRetryIgnoreAbort, {})))
          break;
    }
    if (e.Options.Has(O::UninsDeleteEntireSection)) run.UninstLog.Add(utIniRemoveSection, {file, section}, 0);
    if (e.Options.Has(O::UninsDeleteSectionIfEmpty))
      run.UninstLog.Add(utIniRemoveSection, {file, section}, utIniRemoveSection_OnlyIfEmpty);
    if (e.Options.Has(O::UninsDeleteEntry) && !key.empty()) run.UninstLog.Add(utIniRemoveEntry, {file, section, key}, 0);
    RunEntryInstallEvent(e.AfterInstall);
  }
  // The step adds one weight in total, however many entries it has, whereas each finished shortcut
  // adds its own.
  AddInstallProgress(kInstallProgressEntryWeight);
}

}  // namespace orvo
