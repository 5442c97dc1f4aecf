// The agreement window: the license text in a read-only viewer with its own
// language list, under the skinned title. Choosing a language there asks the
// package's script for that language's text (through the wizard) and shows
// what the wizard's viewer then holds, as rich text when it holds rich text;
// the setup's active language stays as it was.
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
  // `source` is the wizard's viewer, whose content this window shows;
  // `languageChosen` hands the chosen language's index to the wizard, which
  // asks the script.
  TLicenseForm(TComponent* owner, TRichEditViewer& source, std::function<void(int languageIndex)> languageChosen);

  TBitmapImage* ImageBG;
  TBitmapImage* ImageBGTemplate;
  TNewStaticText* SelLangLbl;
  TComboBox* LangSelectCombo;
  TRichEditViewer* LicenseMemo;
  TButton* CloseTntBtn;

  // The skinned title over the whole client area: `heading` beside `icon`
  // (not taken over; may be null).
  void DrawTitle(HBITMAP icon, const std::wstring& heading);
  // The language list as the wizard's license page shows it (same order),
  // the same item selected, the texts, and the text of the wizard's viewer.
  void Prepare(const std::vector<TLicenseLanguageItem>& items, int selectedItem, const TLicenseFormTexts& texts);
  void LangSelectComboChange();

private:
  TRichEditViewer& source_;
  std::function<void(int)> languageChosen_;
};

}  // namespace orvo
