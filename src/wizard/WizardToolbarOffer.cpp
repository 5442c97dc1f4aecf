// The toolbar offer's side of the wizard: its language.
#include "setup/SetupSession.h"
#include "vendor/ToolbarLanguage.h"
#include "wizard/WizardForm.h"

namespace orvo {

std::string TWizardForm::ToolbarLanguage(bool withFallback) const {
  int index = ActiveLanguage;
  const int item = ComboBox1 ? ComboBox1->ItemIndex() : -1;
  if (item >= 0) index = static_cast<int>(ComboBox1->ItemData(item));
  std::string name;
  if (index >= 0 && index < static_cast<int>(SetupData.LanguageEntries.size()))
    name = SetupData.LanguageEntries[index].Name;
  const std::string code = ToolbarLanguageCode(name);
  if (!withFallback) return code;
  const TSetupHeader& h = SetupData.Header;
  return ToolbarLanguageWithFallback(code, h.ToolbarPackagedLanguages, h.ToolbarDownloadLanguages);
}

}  // namespace orvo
