// The condition fields of a project's entries, checked when the project is
// read: the names in Components, Tasks, Languages and a component's Types must
// be defined by an entry of that kind, and every expression must parse as the
// engine parses it (Components, Tasks and Languages with implicit "or", Check
// with parameter lists, BeforeInstall and AfterInstall as one call). The same
// walk sets each component's and task's Used flag: some entry refers to it.
#pragma once

#include "ProjectFile.h"
#include "RecordFromJson.h"

namespace orvo::pack {

// Raises through `errors` naming the entry ("FileEntries[2]") and the field.
void CheckEntryConditions(TProject& project, const TProjectErrors& errors);

}  // namespace orvo::pack
