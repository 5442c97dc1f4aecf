/*
 * Holds a wizard page's texts and its hooks for entering, leaving, cancelling and skipping. The
 * wizard form calls the hook methods while walking its page list, and each falls back to a default
 * when no handler is set. Text changes reach the form's labels at once only for the current page.
 */
#include "wizard/WizardPage.h"

#include <algorithm>

#include "wizard/WizardForm.h"

namespace orvo {

const TClassInfo& TWizardPage::StaticClass() {
  static const TClassInfo info("TWizardPage", &TComponent::StaticClass());
  return info;
}

TWizardPage::TWizardPage(TWizardForm* wizard, int id) : TComponent(wizard), wizard_(wizard), id_(id) {}

TWizardPage::~TWizardPage() {
  auto& pages = wizard_->pages_;
  // Leaves no dangling pointer in the form's list and does nothing if the page was never added.
  // The form must still exist at this point.
  pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
}

void TWizardPage::SetCaption(const std::wstring& s) {
  caption_ = s;
  // For another page storing is enough, as ShowPage copies the caption when that page is shown.
  if (wizard_->CurPageID() != id_) return;
  wizard_->PageNameLabel->SetCaption(s);
  // The caption shows in the skinned title: drawn again with the new one.
  wizard_->DrawPageTitle();
}

void TWizardPage::SetDescription(const std::wstring& s) {
  description_ = s;
  if (wizard_->CurPageID() == id_) wizard_->PageDescriptionLabel->SetCaption(s);
}

TControl* TWizardPage::Surface() const {
  return InnerNotebookPage ? static_cast<TControl*>(InnerNotebookPage) : OuterNotebookPage;
}

int TWizardPage::SurfaceHeight() const {
  TControl* s = Surface();
  return s && s->Parent() ? s->Parent()->ClientHeight() : 0;
}

int TWizardPage::SurfaceWidth() const {
  TControl* s = Surface();
  return s && s->Parent() ? s->Parent()->ClientWidth() : 0;
}

void TWizardPage::Activate() {
  // The handler runs before the title is drawn, so a caption it changes is already in place.
  if (OnActivate) OnActivate(this);
  wizard_->DrawPageTitle();
}

bool TWizardPage::BackButtonClick() {
  // Without a handler the move goes ahead; a handler vetoes it by setting cont to false.
  bool cont = true;
  if (OnBackButtonClick) OnBackButtonClick(this, cont);
  return cont;
}

void TWizardPage::CancelButtonClick(bool& cancel, bool& confirm) {
  if (OnCancelButtonClick) OnCancelButtonClick(this, cancel, confirm);
}

bool TWizardPage::NextButtonClick() {
  bool cont = true;
  if (OnNextButtonClick) OnNextButtonClick(this, cont);
  return cont;
}

bool TWizardPage::ShouldSkipPage() {
  // False does not settle the matter: the form then asks the script, whereas true skips the page
  // at once.
  bool skip = false;
  if (OnShouldSkipPage) OnShouldSkipPage(this, skip);
  return skip;
}

}  // namespace orvo
