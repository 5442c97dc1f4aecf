// One page of the wizard: its ID, where it shows (a page of the outer
// notebook, and for inner pages one of the inner notebook), its title texts,
// its events and its flags. Owned by the wizard form; freeing a page takes it
// out of the wizard's page list.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "win/Component.h"

namespace orvo {

class TControl;
class TNewNotebookPage;
class TWizardForm;
class TWizardPage;

using TWizardPageNotifyEvent = std::function<void(TWizardPage* page)>;
using TWizardPageButtonEvent = std::function<void(TWizardPage* page, bool& cont)>;
using TWizardPageCancelEvent = std::function<void(TWizardPage* page, bool& cancel, bool& confirm)>;
using TWizardPageShouldSkipEvent = std::function<void(TWizardPage* page, bool& skip)>;

// Page flags.
constexpr uint8_t kPageAlwaysSkip = 1;  // never reached by Next or Back
constexpr uint8_t kPageHideButtons = 2;  // Back, Next and Cancel hidden while current

class TWizardPage : public TComponent {
  ORVO_CLASS_INFO
public:
  TWizardPage(TWizardForm* wizard, int id);
  ~TWizardPage() override;

  int ID() const { return id_; }
  void SetID(int id) { id_ = id; }
  TNewNotebookPage* OuterNotebookPage = nullptr;
  TNewNotebookPage* InnerNotebookPage = nullptr;
  uint8_t Flags = 0;
  TWizardForm* Wizard() const { return wizard_; }

  const std::wstring& Caption() const { return caption_; }
  void SetCaption(const std::wstring& s);
  const std::wstring& Description() const { return description_; }
  void SetDescription(const std::wstring& s);
  // The control script pages put their controls on, and its notebook's size.
  TControl* Surface() const;
  int SurfaceHeight() const;
  int SurfaceWidth() const;

  TWizardPageNotifyEvent OnActivate;
  TWizardPageButtonEvent OnBackButtonClick, OnNextButtonClick;
  TWizardPageCancelEvent OnCancelButtonClick;
  TWizardPageShouldSkipEvent OnShouldSkipPage;

  // Each raises its event; the results start as the caller's values.
  virtual void Activate();
  virtual bool BackButtonClick();
  virtual void CancelButtonClick(bool& cancel, bool& confirm);
  virtual bool NextButtonClick();
  virtual bool ShouldSkipPage();

private:
  TWizardForm* wizard_;
  int id_;
  std::wstring caption_, description_;
};

}  // namespace orvo
