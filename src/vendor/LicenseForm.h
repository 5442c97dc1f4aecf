// The agreement window: the license text in a read-only viewer with its own
// language list. Choosing a language there asks the package's script for that
// language's text (through the wizard) and shows what the wizard's viewer then
// holds; the setup's active language stays as it was.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "wizard/BitmapImage.h"
#include "wizard/NewStaticText.h"
#include "wizard/RichEditViewer.h"
#include "wizard/SetupForm.h"
#include "win/StdControls.h"

namespace orvo {

struct TLicenseLanguageItem {
  std::wstring Text;
  int LanguageIndex = -1;
};

struct TLicenseFormTexts {
  std::wstring Title;        // window caption
  std::wstring ReadLicense;  // SelLangLbl
  std::wstring Close;        // CloseTntBtn
};

class TLicenseForm : public TSetupForm {
  ORVO_CLASS_INFO
public:
  // `currentText` gives the text the wizard's viewer holds; `languageChosen`
  // hands the chosen language's index to the wizard, which asks the script.
  TLicenseForm(TComponent* owner, std::function<std::wstring()> currentText,
               std::function<void(int languageIndex)> languageChosen);

  TBitmapImage* ImageBG;
  TBitmapImage* ImageBGTemplate;
  TNewStaticText* SelLangLbl;
  TComboBox* LangSelectCombo;
  TRichEditViewer* LicenseMemo;
  TButton* CloseTntBtn;

  // The language list as the wizard's license page shows it (same order),
  // the same item selected, the texts, and the text of the wizard's viewer.
  void Prepare(const std::vector<TLicenseLanguageItem>& items, int selectedItem, const TLicenseFormTexts& texts);
  void LangSelectComboChange();

private:
  std::function<std::wstring()> currentText_;
  std::function<void(int)> languageChosen_;
};

}  // namespace orvo
