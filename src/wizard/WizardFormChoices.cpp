/*
 * Answers the script's questions about the wizard by reading the form's controls and selections at
 * the moment of each call; nothing is cached here. Constructor and destructor maintain the global
 * WizardChoices pointer, and since only a reference is held, the form must outlive this object.
 */
#include "wizard/WizardFormChoices.h"

#include "base/PathFunc.h"
#include "setup/SetupSession.h"
#include "wizard/WizardForm.h"
#include "wizard/WizardText.h"

namespace orvo {

TWizardFormChoices::TWizardFormChoices(TWizardForm& wizard) : wizard_(wizard) { WizardChoices = this; }

TWizardFormChoices::~TWizardFormChoices() {
  // Withdraws the pointer only while it still names this object, so a newer instance that replaced
  // it stays registered.
  if (WizardChoices == this) WizardChoices = nullptr;
}

std::string TWizardFormChoices::DirValue() {
  return RemoveBackslashUnlessRoot(WideToAnsi(wizard_.DirEdit->Text()), SetupData.Header.LeadBytes);
}

std::string TWizardFormChoices::GroupValue() {
  return RemoveBackslashUnlessRoot(WideToAnsi(wizard_.GroupEdit->Text()), SetupData.Header.LeadBytes);
}

bool TWizardFormChoices::NoIcons() { return wizard_.NoIcons(); }

std::string TWizardFormChoices::SetupType(bool description) {
  const TSetupTypeEntry* t = wizard_.SelectedSetupType();
  // No selected type gives an empty string.
  if (!t) return {};
  return description ? t->Description : t->Name;
}

std::vector<std::string> TWizardFormChoices::SelectedComponents(bool descriptions) {
  return wizard_.ListSelectedComponents(descriptions, false);
}

std::vector<std::string> TWizardFormChoices::SelectedTasks(bool descriptions) {
  return wizard_.ListSelectedTasks(descriptions, false, false);
}

TSimpleStringList TWizardFormChoices::ComponentsList() { return wizard_.SelectedComponentsList(); }
TSimpleStringList TWizardFormChoices::TasksList() { return wizard_.SelectedTasksList(); }

}  // namespace orvo
