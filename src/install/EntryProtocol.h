// The protocol every entry of the installation follows: its Components,
// Tasks, Languages and Check decide whether it is processed; then its
// BeforeInstall call, the entry itself, its AfterInstall call.
#pragma once
#include <string>

#include "base/ShouldProcessEntry.h"

namespace orvo {

template <class E>
TEntryConditions EntryConditionsOf(const E& e) {
  return {e.Components, e.Tasks, e.Languages, e.Check};
}

// The entry's conditions over the wizard's components and tasks.
bool ShouldInstallEntry(const TEntryConditions& conditions);

// The entry's BeforeInstall / AfterInstall text, when it has one; failures are
// shown and the installation goes on. `currentFileName` is what the script's
// CurrentFileName returns meanwhile (file entries).
void RunEntryInstallEvent(const std::string& text, const std::string& currentFileName = {});

}  // namespace orvo
