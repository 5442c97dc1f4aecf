/*
 * Keeps a list of pages that share one client area and switches which of them is visible. A page
 * joins through SetNotebook and leaves through RemovePage. The notebook's list and the page's back
 * pointer must always agree, so each destructor clears what the other side holds. SetActivePage
 * does the switching and carries the keyboard focus along.
 */
#include "wizard/NewNotebook.h"

#include <algorithm>

namespace orvo {

const TClassInfo& TNewNotebookPage::StaticClass() {
  static const TClassInfo info("TNewNotebookPage", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TNewNotebookPage>("Notebook", &TNewNotebookPage::Notebook, &TNewNotebookPage::SetNotebook);
    c.Prop<TNewNotebookPage>("PageIndex", &TNewNotebookPage::PageIndex, &TNewNotebookPage::SetPageIndex);
    c.Create = [](TComponent* owner) -> TObject* { return new TNewNotebookPage(owner); };
  });
  return info;
}

TNewNotebookPage::TNewNotebookPage(TComponent* owner) : TControl(owner) {
  SetParentColor(true);
  // A page starts hidden and is shown by SetActivePage.
  SetVisible(false);
}

TNewNotebookPage::~TNewNotebookPage() {
  // Without this the notebook would keep a dangling pointer in its list, and perhaps as its active
  // page.
  if (notebook_) notebook_->RemovePage(this);
}

void TNewNotebookPage::CreateParams(TCreateParams& p) {
  TControl::CreateParams(p);
  p.Style |= WS_CLIPCHILDREN;
  // Lets Tab navigation and GetNextDlgTabItem descend into the page's controls.
  p.ExStyle |= WS_EX_CONTROLPARENT;
}

void TNewNotebookPage::SetNotebook(TNewNotebook* nb) {
  if (nb == notebook_) return;
  // The old notebook must let go first: InsertPage overwrites notebook_, and the old list would
  // still hold the page.
  if (notebook_) notebook_->RemovePage(this);
  SetVisible(false);
  if (nb) {
    nb->InsertPage(this);
    SetParent(nb);
    SetBounds(0, 0, nb->ClientWidth(), nb->ClientHeight());
  } else {
    SetParent(nullptr);
  }
}

int TNewNotebookPage::PageIndex() const {
  if (!notebook_) return -1;
  auto& v = notebook_->pages_;
  return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

// The page is taken out before the index is clamped, so the limit is the shortened list. With
// three pages, 9 becomes 2 (last) and -1 becomes 0. The active page does not change.
void TNewNotebookPage::SetPageIndex(int i) {
  if (!notebook_) return;
  auto& v = notebook_->pages_;
  v.erase(std::find(v.begin(), v.end(), this));
  i = std::clamp(i, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + i, this);
}

const TClassInfo& TNewNotebook::StaticClass() {
  static const TClassInfo info("TNewNotebook", &TControl::StaticClass(), [](TClassInfo& c) {
    c.ReadOnly<TNewNotebook>("PageCount", &TNewNotebook::PageCount);
    c.Prop<TNewNotebook>("ActivePage", &TNewNotebook::ActivePage, &TNewNotebook::SetActivePage);
    c.Create = [](TComponent* owner) -> TObject* { return new TNewNotebook(owner); };
  });
  return info;
}

TNewNotebook::TNewNotebook(TComponent* owner) : TControl(owner) {
  SetParentColor(true);
  SetBounds(0, 0, 150, 150);
}

TNewNotebook::~TNewNotebook() {
  // Pages may outlive the notebook; a stale pointer would make their destructors call RemovePage
  // on a destroyed object.
  for (TNewNotebookPage* p : pages_) p->notebook_ = nullptr;
}

void TNewNotebook::CreateParams(TCreateParams& p) {
  TControl::CreateParams(p);
  p.Style |= WS_CLIPCHILDREN;
  p.ExStyle |= WS_EX_CONTROLPARENT;
}

void TNewNotebook::InsertPage(TNewNotebookPage* p) {
  pages_.push_back(p);
  p->notebook_ = this;
}

void TNewNotebook::RemovePage(TNewNotebookPage* p) {
  pages_.erase(std::remove(pages_.begin(), pages_.end(), p), pages_.end());
  p->notebook_ = nullptr;
  // No other page is activated in its place.
  if (active_ == p) active_ = nullptr;
}

void TNewNotebook::Resized() {
  for (TNewNotebookPage* p : pages_) p->SetBounds(0, 0, ClientWidth(), ClientHeight());
}

// Ignores a page of another notebook and the page already active. Null is allowed and leaves no
// page showing. The new page is shown and given the focus before the old one is hidden, so the
// focus is never on a control being hidden.
void TNewNotebook::SetActivePage(TNewNotebookPage* p) {
  if ((p && p->notebook_ != this) || p == active_) return;
  TNewNotebookPage* old = active_;
  bool oldHadFocus = false;
  if (old && old->HandleIfAllocated()) {
    HWND f = GetFocus();
    if (f && IsChild(old->HandleIfAllocated(), f)) {
      // Focus leaves the old page's controls before they are hidden.
      ::SetFocus(old->HandleIfAllocated());
      oldHadFocus = true;
    } else if (f == old->HandleIfAllocated()) {
      oldHadFocus = true;
    }
  }
  if (p) {
    p->BringToFront();
    p->SetVisible(true);
    if (oldHadFocus) {
      if (p->CanFocus()) p->SetFocus();
      else if (CanFocus()) SetFocus();
    }
  }
  if (old) old->SetVisible(false);
  active_ = p;
  // Focus on the page itself is passed on to its first tab stop. IsChild rejects a result that is
  // not inside the page.
  if (p && p->Focused()) {
    HWND first = GetNextDlgTabItem(p->HandleIfAllocated(), nullptr, FALSE);
    if (first && IsChild(p->HandleIfAllocated(), first)) ::SetFocus(first);
  }
}

TNewNotebookPage* TNewNotebook::FindNextPage(TNewNotebookPage* from, bool forward) const {
  if (pages_.empty()) return nullptr;
  int n = PageCount();
  auto it = std::find(pages_.begin(), pages_.end(), from);
  if (it == pages_.end()) return forward ? pages_.front() : pages_.back();
  int i = static_cast<int>(it - pages_.begin());
  // Adding n before subtracting keeps the remainder from going negative: with three pages, going
  // back from 0 gives (0 + 3 - 1) % 3 = 2.
  i = forward ? (i + 1) % n : (i + n - 1) % n;
  return pages_[i];
}

}  // namespace orvo
