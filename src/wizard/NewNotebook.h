// A page container without tabs: one page shows at a time, and focus follows
// the active page.
#pragma once
#include <vector>

#include "win/Control.h"

namespace orvo {

class TNewNotebook;

class TNewNotebookPage : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TNewNotebookPage(TComponent* owner);
  ~TNewNotebookPage() override;
  TNewNotebook* Notebook() const { return notebook_; }
  // Appends the page to a notebook (taking it from its old one).
  void SetNotebook(TNewNotebook* nb);
  int PageIndex() const;
  void SetPageIndex(int i);

protected:
  void CreateParams(TCreateParams& p) override;

private:
  friend class TNewNotebook;
  TNewNotebook* notebook_ = nullptr;
};

class TNewNotebook : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TNewNotebook(TComponent* owner);
  ~TNewNotebook() override;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TNewNotebookPage* Pages(int i) const { return pages_.at(i); }
  TNewNotebookPage* ActivePage() const { return active_; }
  void SetActivePage(TNewNotebookPage* p);
  // The next page in list order, wrapping around; for a page not in the list
  // the first (forward) or the last page; none for an empty notebook.
  TNewNotebookPage* FindNextPage(TNewNotebookPage* from, bool forward) const;

protected:
  void CreateParams(TCreateParams& p) override;
  void Resized() override;

private:
  friend class TNewNotebookPage;
  void InsertPage(TNewNotebookPage* p);
  void RemovePage(TNewNotebookPage* p);
  std::vector<TNewNotebookPage*> pages_;
  TNewNotebookPage* active_ = nullptr;
};

}  // namespace orvo
