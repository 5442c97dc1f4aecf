// TSkipDialogForm: the small always-on-top dialog of the toolbar download. As
// the skip dialog it asks whether to give up the download (Continue / Skip,
// question background); as the failure dialog it says the toolbar could not
// be installed (OK, warning background).
#pragma once
#include <string>

#include "wizard/BitmapImage.h"
#include "wizard/NewStaticText.h"
#include "win/Form.h"
#include "win/StdControls.h"

namespace orvo {

struct TSkipDialogTexts {
  std::wstring Caption, Message;
  std::wstring Ok, Continue, Skip;
};

class TSkipDialogForm : public TForm {
  ORVO_CLASS_INFO
public:
  explicit TSkipDialogForm(TComponent* owner);

  TBitmapImage* WarnBG;
  TBitmapImage* QuestBG;
  TNewStaticText* MsgLabel;
  TButton* OkButton;
  TButton* ContinueButton;
  TButton* SkipButton;

  // Continue and Skip shown, OK hidden, the question background.
  void PrepareSkip(const TSkipDialogTexts& texts);
  // Only OK, the warning background.
  void PrepareFailure(const TSkipDialogTexts& texts);

protected:
  void CreateParams(TCreateParams& p) override;

private:
  void Prepare(const TSkipDialogTexts& texts, bool question);
};

// The two dialogs as the download shows them (modal). AskSkip is true when
// the user chose Skip. Tests put stand-ins here; a run whose message boxes are
// suppressed shows neither (nobody is there to close them).
using TAskSkipFn = bool (*)(const TSkipDialogTexts& texts);
using TShowFailureFn = void (*)(const TSkipDialogTexts& texts);
extern TAskSkipFn AskSkipFunction;
extern TShowFailureFn ShowFailureFunction;
bool AskSkipModal(const TSkipDialogTexts& texts);
void ShowFailureModal(const TSkipDialogTexts& texts);

}  // namespace orvo
