// Whether the restart-replace store still holds a replacement or deletion of
// one of the files this installation would write: the wizard's preparing page
// then stops the run until Windows has been restarted.
#pragma once
#include "base/SimpleStringList.h"

namespace orvo {

// `components` and `tasks` are the wizard's current selections.
bool PreviousInstallNotCompleted(const TSimpleStringList& components, const TSimpleStringList& tasks);

}  // namespace orvo
