// The protocol every entry of the installation follows: its Components,
// Tasks, Languages and Check decide whether it is processed; then its
// BeforeInstall call, the entry itself, its AfterInstall call.
#pragma once
#include <string>

#include "base/ShouldProcessEntry.h"
#include "formats/SetupEntries.h"

namespace orvo {

template <class E>
TEntryConditions EntryConditionsOf(const E& e) {
  return {e.Components, e.Tasks, e.Languages, e.Check};
}

// The entry's conditions over the wizard's components and tasks.
bool ShouldInstallEntry(const TEntryConditions& conditions);

// An attached debugger is told which entry is about to be processed: its
// section (0 directories, 1 files, 2 icons, 3 INI, 4 registry, 5 install
// deletes, 6 uninstall deletes, 7 run, 8 uninstall run) and its position in
// the package's stream of that kind, so it can stop at the entry's line.
// `index` is the entry's place in the session's list of its kind.
void NotifyDebuggerOfEntry(TSetupEntryKind kind, size_t index);

// The entry's BeforeInstall / AfterInstall text, when it has one; failures are
// shown and the installation goes on. `currentFileName` is what the script's
// CurrentFileName returns meanwhile (file entries).
void RunEntryInstallEvent(const std::string& text, const std::string& currentFileName = {});

}  // namespace orvo
