#include "install/EntryProtocol.h"

#include "setup/SetupEntryConditions.h"
#include "setup/SetupSession.h"

namespace orvo {

bool ShouldInstallEntry(const TEntryConditions& conditions) {
  return ShouldProcessEntry(SetupEntryConditions(), &WizardComponents, &WizardTasks, conditions);
}

void RunEntryInstallEvent(const std::string& text, const std::string& currentFileName) {
  if (text.empty()) return;
  ProcessBeforeAfterInstall(SetupEntryConditions(), text, currentFileName);
}

}  // namespace orvo
