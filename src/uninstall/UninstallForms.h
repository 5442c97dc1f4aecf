// The uninstaller's three forms: the confirmation with its delete-history
// check box, the progress form, and the shared-file question.
#pragma once
#include <string>
#include <utility>

#include "wizard/BitmapImage.h"
#include "wizard/NewProgressBar.h"
#include "wizard/NewStaticText.h"
#include "wizard/SetupForm.h"
#include "win/StdControls.h"

namespace orvo {

// Message 34 (already formatted) holds three paragraphs separated by CR LF
// CR LF: the removal question, a remark and the delete-history question. The
// first text is the question and the remark; the second the history question.
// Fewer breaks put everything into the first text.
std::pair<std::string, std::string> SplitConfirmUninstallText(const std::string& text);

// The dialog font that came with the uninstaller's messages.
struct TUninstallFormFont {
  std::wstring Name;
  int Size = 0;
};
extern TUninstallFormFont UninstallFormFont;

class TUninstallForm : public TSetupForm {
  ORVO_CLASS_INFO
public:
  TUninstallForm(TComponent* owner, const std::string& appName);
  bool DeleteHistoryChecked() const { return CBDelHistory->Checked(); }

  TBitmapImage* Image1;
  TNewStaticText* LabelUninst;
  TNewStaticText* LabelCB;
  TCheckBox* CBDelHistory;
  TButton* bOK;
  TButton* bCancel;
};

class TUninstProgressForm : public TSetupForm {
  ORVO_CLASS_INFO
public:
  TUninstProgressForm(TComponent* owner, const std::string& title, const std::string& appName);
  // Moves the bar, at most every 125 ms but always for the first and last step.
  void ReportProgress(int startingCount, int currentCount);
  // The form has been visible for at least a second.
  bool MinimumDisplayTimePassed() const { return minimumTimePassed_; }

  TPanel* MainPanel;
  TNewStaticText* PageNameLabel;
  TNewStaticText* PageDescriptionLabel;
  TBitmapImage* WizardSmallBitmapImage;
  TNewStaticText* StatusLabel;
  TNewProgressBar* ProgressBar;
  TButton* CancelButton;
  TNewStaticText* BeveledLabel;

private:
  TTimer* updateTimer_;
  TTimer* minimumTimer_;
  bool updateAllowed_ = false, minimumTimePassed_ = false;
  int lastMax_ = -1;
};

// The answers of the shared-file question.
enum TSharedFileAnswer { sfYes, sfYesToAll, sfNo, sfNoToAll };

class TUninstSharedFileForm : public TSetupForm {
  ORVO_CLASS_INFO
public:
  TUninstSharedFileForm(TComponent* owner, const std::string& fileName);
  TSharedFileAnswer Ask();

  TNewStaticText* BodyLabel;
  TNewStaticText* FilenameLabel;
  TEdit* FilenameEdit;
  TNewStaticText* LocationLabel;
  TEdit* LocationEdit;
  TButton* YesButton;
  TButton* YesToAllButton;
  TButton* NoButton;
  TButton* NoToAllButton;
};

}  // namespace orvo
