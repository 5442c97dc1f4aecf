// What the wizard shows right now, for the script's wizard functions
// (WizardDirValue, WizardSelectedComponents, IsTaskSelected, ...): the wizard
// form sets it while it exists, so the script sees the pages' current state,
// not only what was taken when the installation started.
#pragma once
#include <string>
#include <vector>

#include "base/SimpleStringList.h"

namespace orvo {

class TWizardChoices {
public:
  virtual ~TWizardChoices() = default;
  // The directory and group edits, without a trailing backslash.
  virtual std::string DirValue() = 0;
  virtual std::string GroupValue() = 0;
  virtual bool NoIcons() = 0;
  // The selected type's description or name; empty when there is none.
  virtual std::string SetupType(bool description) = 0;
  // Names or descriptions of the checked components and tasks.
  virtual std::vector<std::string> SelectedComponents(bool descriptions) = 0;
  virtual std::vector<std::string> SelectedTasks(bool descriptions) = 0;
  // The checked names as the entry conditions read them.
  virtual TSimpleStringList ComponentsList() = 0;
  virtual TSimpleStringList TasksList() = 0;
};

// Null while no wizard form exists.
extern TWizardChoices* WizardChoices;

}  // namespace orvo
