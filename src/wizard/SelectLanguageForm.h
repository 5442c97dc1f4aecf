// The language dialog shown before the wizard when a package has more than
// one language the system can display.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "wizard/BitmapImage.h"
#include "wizard/NewStaticText.h"
#include "wizard/SetupForm.h"
#include "win/StdControls.h"

namespace orvo {

// What the dialog needs of a language entry.
struct TLanguageChoice {
  std::wstring Name;       // the language's name in its own script
  unsigned CodePage = 0;   // 0: any system can show it
};

// Indexes of the entries to offer: the active one, those with code page 0, and
// those in the system's ANSI code page; in list order.
std::vector<int> LanguagesToOffer(const std::vector<TLanguageChoice>& langs, int activeIndex, unsigned systemCodePage);

using TMessageLookup = std::function<std::wstring(int messageId)>;

class TSelectLanguageForm : public TSetupForm {
  ORVO_CLASS_INFO
public:
  TSelectLanguageForm(TComponent* owner, const TMessageLookup& msg);
  TBitmapImage* IconBitmapImage;
  TNewStaticText* SelectLabel;
  TComboBox* LangCombo;
  TButton* OKButton;
  TButton* CancelButton;
};

// Shows the dialog when there is a choice. Returns false when the user
// cancels; otherwise `chosenIndex` is the language to activate (the active one
// when no dialog was needed).
bool AskForLanguage(const std::vector<TLanguageChoice>& langs, int activeIndex, const TMessageLookup& msg,
                    int& chosenIndex);

}  // namespace orvo
