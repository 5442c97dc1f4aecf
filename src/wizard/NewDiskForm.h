// The prompt for the next disk of a package spread over several disks: asks
// for the folder that holds a slice file and refuses OK until it is there.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "wizard/BitmapImage.h"
#include "wizard/NewStaticText.h"
#include "wizard/SetupForm.h"
#include "win/StdControls.h"

namespace orvo {

// What the prompt needs from the session: message texts (number and %1..%9
// arguments, already formatted), the exit confirmation, the logged error box,
// and the wizard window to centre over.
struct TDiskPromptContext {
  std::function<std::wstring(int messageId, const std::vector<std::wstring>& args)> Message;
  std::function<bool()> ConfirmExit;                       // ExitSetupMsgBox
  std::function<void(const std::wstring& text)> ShowError;  // a logged error message box
  TForm* CenterOver = nullptr;
};

class TNewDiskForm : public TSetupForm {
  ORVO_CLASS_INFO
public:
  TNewDiskForm(TComponent* owner, const TDiskPromptContext& ctx);
  TBitmapImage* DiskBitmapImage;
  TNewStaticText* SelectDiskLabel;
  TNewStaticText* PathLabel;
  TEdit* PathEdit;
  TButton* BrowseButton;
  TButton* OKButton;
  TButton* CancelButton;

  void Setup(int diskNumber, const std::wstring& fileName, const std::wstring& folder);
  // The edit's text, trimmed, without trailing backslashes unless a root, as a full path.
  std::wstring Folder() const;

protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  bool CanClose();
  const TDiskPromptContext& ctx_;
  std::wstring fileName_;
  UINT queryCancelAutoPlay_;
};

// Returns true (and the folder) when the user confirmed a folder that holds `fileName`.
bool AskForDisk(const TDiskPromptContext& ctx, int diskNumber, const std::wstring& fileName, std::wstring& folder);

}  // namespace orvo
