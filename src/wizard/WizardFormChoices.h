// The wizard form's answer to the script's wizard functions: what its pages
// show right now. It makes itself the session's WizardChoices while it lives.
#pragma once
#include "setup/WizardChoices.h"

namespace orvo {

class TWizardForm;

class TWizardFormChoices : public TWizardChoices {
public:
  explicit TWizardFormChoices(TWizardForm& wizard);
  ~TWizardFormChoices() override;
  TWizardFormChoices(const TWizardFormChoices&) = delete;
  TWizardFormChoices& operator=(const TWizardFormChoices&) = delete;

  std::string DirValue() override;
  std::string GroupValue() override;
  bool NoIcons() override;
  std::string SetupType(bool description) override;
  std::vector<std::string> SelectedComponents(bool descriptions) override;
  std::vector<std::string> SelectedTasks(bool descriptions) override;
  TSimpleStringList ComponentsList() override;
  TSimpleStringList TasksList() override;

private:
  TWizardForm& wizard_;
};

}  // namespace orvo
