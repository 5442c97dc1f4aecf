// The pages a script builds: the base page with its events (TWizardPage) and
// seven ready-made kinds laid out on the page's surface with the wizard's
// scaling. Each page is owned by the wizard, inserted into its page list with
// the next custom ID by the page factories (CreateScriptPage).
#pragma once
#include <string>
#include <vector>

#include "wizard/WizardPage.h"

namespace orvo {

class TButton;
class TEdit;
class TNewCheckListBox;
class TNewProgressBar;
class TNewStaticText;
class TPasswordEdit;
class TRichEditViewer;

// The common layout: the sub-caption label at the top and the next free
// vertical position below what was placed so far.
class TScriptWizardPage : public TWizardPage {
  ORVO_CLASS_INFO
public:
  explicit TScriptWizardPage(TWizardForm* wizard);
  TNewStaticText* SubCaptionLabel() const { return subCaption_; }
  // The next free position (for tests and the pages' own rows).
  int NextTop() const { return top_; }

protected:
  void InitSubCaption(const std::wstring& subCaption);
  // A word-wrapped label as wide as the surface at `top`, ScaleY(14) high,
  // adjusted to its text; returns it and gives its growth.
  TNewStaticText* NewLabel(const std::wstring& caption, int top, int& growth);
  // Puts a new control on the surface.
  void Place(class TControl* c, int left, int top, int width, int height);
  int ScaleX(int n) const;
  int ScaleY(int n) const;
  TNewStaticText* subCaption_ = nullptr;
  int top_ = 0;
};

class TInputQueryWizardPage : public TScriptWizardPage {
  ORVO_CLASS_INFO
public:
  using TScriptWizardPage::TScriptWizardPage;
  void Initialize(const std::wstring& subCaption) { InitSubCaption(subCaption); }
  int Add(const std::wstring& prompt, bool password);
  TPasswordEdit* Edits(int i) const { return edits_.at(Checked(i)); }
  // Null where the row was added without a prompt.
  TNewStaticText* PromptLabels(int i) const { return prompts_.at(Checked(i)); }
  std::wstring Values(int i) const;
  void SetValues(int i, const std::wstring& v);
  int Count() const { return static_cast<int>(edits_.size()); }

private:
  size_t Checked(int i) const;
  std::vector<TPasswordEdit*> edits_;
  std::vector<TNewStaticText*> prompts_;
};

class TInputOptionWizardPage : public TScriptWizardPage {
  ORVO_CLASS_INFO
public:
  using TScriptWizardPage::TScriptWizardPage;
  void Initialize(const std::wstring& subCaption, bool exclusive, bool listBox);
  int Add(const std::wstring& caption) { return AddEx(caption, 0, exclusive_); }
  int AddEx(const std::wstring& caption, int level, bool exclusive);
  TNewCheckListBox* CheckListBox() const { return list_; }
  bool Values(int i) const;
  void SetValues(int i, bool v);
  int SelectedValueIndex() const;
  void SetSelectedValueIndex(int i);

private:
  void CheckIndex(int i) const;
  TNewCheckListBox* list_ = nullptr;
  bool exclusive_ = false;
};

// The rows of the directory and file pages: prompt, edit and browse button.
class TInputBrowseWizardPage : public TScriptWizardPage {
  ORVO_CLASS_INFO
public:
  using TScriptWizardPage::TScriptWizardPage;
  void Initialize(const std::wstring& subCaption) { InitSubCaption(subCaption); }
  TButton* Buttons(int i) const { return buttons_.at(Checked(i)); }
  TEdit* Edits(int i) const { return edits_.at(Checked(i)); }
  TNewStaticText* PromptLabels(int i) const { return prompts_.at(Checked(i)); }
  int Count() const { return static_cast<int>(edits_.size()); }

protected:
  int AddRow(const std::wstring& prompt);
  virtual void Browse(int i) = 0;
  size_t Checked(int i) const;
  std::vector<TButton*> buttons_;
  std::vector<TEdit*> edits_;
  std::vector<TNewStaticText*> prompts_;
};

class TInputDirWizardPage : public TInputBrowseWizardPage {
  ORVO_CLASS_INFO
public:
  using TInputBrowseWizardPage::TInputBrowseWizardPage;
  void Initialize(const std::wstring& subCaption, bool appendDir, const std::wstring& newFolderName);
  int Add(const std::wstring& prompt) { return AddRow(prompt); }
  std::wstring Values(int i) const;
  // Expanded to a full path, without a trailing backslash unless a root.
  void SetValues(int i, const std::wstring& v);
  // Every edit must be a valid directory name before OnNextButtonClick runs.
  bool NextButtonClick() override;

private:
  void Browse(int i) override;
  bool appendDir_ = false;
  std::wstring newFolderName_;
};

class TInputFileWizardPage : public TInputBrowseWizardPage {
  ORVO_CLASS_INFO
public:
  using TInputBrowseWizardPage::TInputBrowseWizardPage;
  int Add(const std::wstring& prompt, const std::wstring& filter, const std::wstring& defaultExtension);
  std::wstring Values(int i) const;
  void SetValues(int i, const std::wstring& v);

private:
  void Browse(int i) override;
  std::vector<std::wstring> filters_, extensions_;
};

class TOutputMsgWizardPage : public TScriptWizardPage {
  ORVO_CLASS_INFO
public:
  using TScriptWizardPage::TScriptWizardPage;
  void Initialize(const std::wstring& msg);
  TNewStaticText* MsgLabel() const { return msg_; }

private:
  TNewStaticText* msg_ = nullptr;
};

class TOutputMsgMemoWizardPage : public TScriptWizardPage {
  ORVO_CLASS_INFO
public:
  using TScriptWizardPage::TScriptWizardPage;
  void Initialize(const std::wstring& subCaption, const std::string& msg);
  TRichEditViewer* RichEditViewer() const { return memo_; }

private:
  TRichEditViewer* memo_ = nullptr;
};

class TOutputProgressWizardPage : public TScriptWizardPage {
  ORVO_CLASS_INFO
public:
  using TScriptWizardPage::TScriptWizardPage;
  void Initialize();
  TNewStaticText* Msg1Label() const { return msg1_; }
  TNewStaticText* Msg2Label() const { return msg2_; }
  TNewProgressBar* ProgressBar() const { return bar_; }
  void Show();
  void Hide();
  void SetText(const std::wstring& msg1, const std::wstring& msg2);
  void SetProgress(int position, int max);

private:
  void ProcessMessagesIfCurrent();
  TNewStaticText* msg1_ = nullptr;
  TNewStaticText* msg2_ = nullptr;
  TNewProgressBar* bar_ = nullptr;
  int savedPageID_ = 0;
};

// Inserts a new page after AfterID (-1: at the end) with caption and
// description; `init` initialises it. Any failure frees the page and propagates.
void InsertNewScriptPage(TWizardForm* wizard, TWizardPage* page, int afterID, const std::wstring& caption,
                         const std::wstring& description);
template <class P, class Init>
P* CreateScriptPage(TWizardForm* wizard, int afterID, const std::wstring& caption, const std::wstring& description,
                    Init init) {
  P* page = new P(wizard);
  try {
    InsertNewScriptPage(wizard, page, afterID, caption, description);
    init(*page);
  } catch (...) {
    delete page;
    throw;
  }
  return page;
}

}  // namespace orvo
