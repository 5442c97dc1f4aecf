/*
 * Supplies the running session's conditions, selections and stream positions to the general entry
 * helpers, so the install loops pass only what belongs to their entry.
 */
#include "install/EntryProtocol.h"

#include "script/DebugClient.h"

#include "setup/SetupEntryConditions.h"
#include "setup/SetupSession.h"

namespace orvo {

bool ShouldInstallEntry(const TEntryConditions& conditions) {
  return ShouldProcessEntry(SetupEntryConditions(), &WizardComponents, &WizardTasks, conditions);
}

void NotifyDebuggerOfEntry(TSetupEntryKind kind, size_t index) {
  if (!DebugClientActive()) return;
  int section;
  switch (kind) {
    case seDir: section = 0; break;
    case seFile: section = 1; break;
    case seIcon: section = 2; break;
    case seIni: section = 3; break;
    case seRegistry: section = 4; break;
    case seInstallDelete: section = 5; break;
    case seUninstallDelete: section = 6; break;
    case seRun: section = 7; break;
    case seUninstallRun: section = 8; break;
    // Kinds without a section number are not reported.
    default: return;
  }
  // Translates the list index into the stream position: with positions 0, 2, 5, index 1 reports 2.
  // An index with no position recorded sends nothing.
  const auto& positions = SetupData.StreamPositions[kind];
  if (index >= positions.size()) return;
  DebugNotifyEntry(static_cast<unsigned>(section), positions[index]);
}

void RunEntryInstallEvent(const std::string& text, const std::string& currentFileName) {
  if (text.empty()) return;
  ProcessBeforeAfterInstall(SetupEntryConditions(), text, currentFileName);
}

}  // namespace orvo
