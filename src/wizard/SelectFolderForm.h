// The folder dialog behind the wizard's Browse buttons: a path edit over a
// folder tree (file system or Start-menu groups), with a New Folder button.
#pragma once
#include <functional>
#include <string>

#include "wizard/FolderTreeView.h"
#include "wizard/NewStaticText.h"
#include "wizard/SetupForm.h"
#include "win/StdControls.h"

namespace orvo {

struct TStartMenuPaths {
  std::wstring UserPrograms, CommonPrograms, CommonStartup, UserStartup;
};

struct TSelectFolderContext {
  std::function<std::wstring(int messageId)> Message;
  // The wizard's name checks, used for renamed new folders (false rejects;
  // the check shows its own message).
  std::function<bool(const std::wstring& name)> CheckDirName, CheckGroupName;
  // The path normalisations of the directory and group edits.
  std::function<std::wstring(const std::wstring&)> NormalizeDir, NormalizeGroup;
  TForm* CenterOver = nullptr;
};

class TSelectFolderForm : public TSetupForm {
  ORVO_CLASS_INFO
public:
  TSelectFolderForm(TComponent* owner, const TSelectFolderContext& ctx, bool startMenu);
  TNewStaticText* BrowseLabel;
  TEdit* PathEdit;
  TCustomFolderTreeView* FolderTreeView;
  TButton* NewFolderButton;
  TButton* OKButton;
  TButton* CancelButton;

  void Setup(const TStartMenuPaths* startMenu, bool appendName, const std::wstring& path,
             const std::wstring& newFolderName);

private:
  void TreeChanged();
  const TSelectFolderContext& ctx_;
  bool startMenu_, appendName_ = false;
  std::wstring newFolderName_;
};

// (Start-menu paths or none, append-name flag, var path, new folder name) -> confirmed?
bool ShowSelectFolderDialog(const TSelectFolderContext& ctx, const TStartMenuPaths* startMenu, bool appendName,
                            std::wstring& path, const std::wstring& newFolderName);

}  // namespace orvo
