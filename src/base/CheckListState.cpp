/*
 * Keeps rows in a flat list whose levels alone define the tree, and keeps their check states
 * consistent. The Add functions pass a prepared row to AddItem, which stores it and then applies
 * its check through SetChecked. SetChecked works downwards with RecursiveSet, then climbs to the
 * top, recomputing each ancestor with CalcState; StoreState is the one place that changes a stored
 * State and reports it. Adding or removing rows marks the tree-line cache stale until
 * UpdateLineLevels runs.
 */
#include "base/CheckListState.h"

#include "base/Exception.h"

namespace orvo {

using K = TCheckItemKind;
using S = TCheckBoxState;

// Text as high as the minimum already gets the margin: with a minimum of 16, height 15 gives 16,
// 16 gives 20, and 17 gives 21, rounded to 22.
int CheckListRowHeight(int textHeight, int minItemHeight) {
  int h = textHeight < minItemHeight ? minItemHeight : textHeight + 4;
  return (h + 1) & ~1;
}

int TCheckListState::AddCheckBox(const std::u16string& caption, const std::u16string& subItem, int level,
                                 bool checked, bool enabled, bool staysCheckedAlone, bool followsParentCheck,
                                 void* object) {
  if (!enabled && level > 0) {
    // A disabled row below a radio button could never follow the radio's check.
    int want = level - 1;
    // The new row is not stored yet, so Parent cannot be asked about it; the search starts at the
    // nearest row one level up and climbs from there.
    int p = -1;
    for (int j = Count() - 1; j >= 0; --j)
      if (items_[j].Level == want) { p = j; break; }
    for (; p >= 0; p = Parent(p))
      if (items_[p].Kind == K::ikRadioButton) throw Exception("Radio item cannot have disabled child items");
  }
  TItemState st;
  st.Kind = K::ikCheckBox;
  st.Level = static_cast<uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
  st.Enabled = enabled;
  st.StaysCheckedAlone = staysCheckedAlone;
  st.FollowsParentCheck = followsParentCheck;
  st.Object = object;
  st.SubItem = subItem;
  return AddItem(std::move(st), caption, checked);
}

int TCheckListState::AddRadioButton(const std::u16string& caption, const std::u16string& subItem, int level,
                                    bool checked, bool enabled, void* object) {
  TItemState st;
  st.Kind = K::ikRadioButton;
  st.Level = static_cast<uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
  st.Enabled = enabled;
  st.FollowsParentCheck = true;
  st.Object = object;
  st.SubItem = subItem;
  return AddItem(std::move(st), caption, checked && enabled);
}

int TCheckListState::AddGroup(const std::u16string& caption, const std::u16string& subItem, int level,
                              void* object) {
  TItemState st;
  st.Kind = K::ikGroup;
  st.Level = static_cast<uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
  st.Object = object;
  st.SubItem = subItem;
  return AddItem(std::move(st), caption, false);
}

int TCheckListState::AddItem(TItemState st, const std::u16string& caption, bool checked) {
  // The first row is at the top; later rows at most one level below the last.
  if (items_.empty())
    st.Level = 0;
  else if (st.Level > items_.back().Level + 1)
    st.Level = static_cast<uint8_t>(items_.back().Level + 1);
  lineLevelsValid_ = false;
  if (items_.size() == items_.capacity()) items_.reserve(items_.size() < 64 ? 64 : items_.size() * 2);
  items_.push_back(std::move(st));
  captions_.push_back(caption);
  int index = Count() - 1;
  if (OnItemAdded) {
    try {
      OnItemAdded(index);
    } catch (...) {
      items_.pop_back();
      captions_.pop_back();
      throw;
    }
  }
  // An unchecked check box needs this call too, since it can alter its ancestors: a checked parent
  // check box without StaysCheckedAlone becomes unchecked when its first child is an unchecked
  // check box.
  SetChecked(index, checked);
  return index;
}

int TCheckListState::Parent(int i) const {
  int level = items_.at(i).Level;
  for (int j = i - 1; j >= 0; --j)
    if (items_[j].Level < level) return j;
  return -1;
}

std::vector<int> TCheckListState::DirectChildren(int i) const {
  std::vector<int> out;
  int level = items_.at(i).Level;
  for (int j = i + 1; j < Count() && items_[j].Level > level; ++j)
    if (items_[j].Level == level + 1) out.push_back(j);
  return out;
}

std::vector<int> TCheckListState::RadioGroupMembers(int i) const {
  // The run of radio siblings around i: rows of the same level, stopping at a
  // sibling that is not a radio button or at a row of smaller level.
  std::vector<int> out;
  int level = items_.at(i).Level;
  // Deeper rows are passed over, so a radio button's children do not split its group.
  for (int j = i - 1; j >= 0; --j) {
    if (items_[j].Level < level) break;
    if (items_[j].Level > level) continue;
    if (items_[j].Kind != K::ikRadioButton) break;
    out.push_back(j);
  }
  for (int j = i + 1; j < Count(); ++j) {
    if (items_[j].Level < level) break;
    if (items_[j].Level > level) continue;
    if (items_[j].Kind != K::ikRadioButton) break;
    out.push_back(j);
  }
  return out;
}

int TCheckListState::FindCheckedSibling(int i) const {
  for (int j : RadioGroupMembers(i))
    if (items_[j].State != S::cbUnchecked) return j;
  return -1;
}

bool TCheckListState::RadioGroupHasChecked(int radio) const {
  return items_[radio].State != S::cbUnchecked || FindCheckedSibling(radio) >= 0;
}

TCheckBoxState TCheckListState::CalcState(int a, bool selfChecked) const {
  bool hasUnchecked = false, hasChecked = false;
  for (int d : DirectChildren(a)) {
    const TItemState& c = items_[d];
    if (c.Kind == K::ikGroup) continue;
    switch (c.State) {
      case S::cbUnchecked:
        // An unchecked radio button counts only when its group has no choice; otherwise the
        // alternatives not chosen would gray the parent.
        if (c.Kind == K::ikCheckBox || !RadioGroupHasChecked(d)) hasUnchecked = true;
        break;
      case S::cbGrayed:
        hasUnchecked = true;
        hasChecked = true;
        break;
      case S::cbChecked:
        hasChecked = true;
        break;
    }
  }
  const TItemState& it = items_[a];
  // Such a check box cannot outlast its last checked child: with two check boxes below it, both
  // now unchecked, it becomes unchecked even if selfChecked is true.
  if (it.Kind == K::ikCheckBox && !it.StaysCheckedAlone && hasUnchecked && !hasChecked) selfChecked = false;
  if (!selfChecked && !hasChecked) return S::cbUnchecked;
  if (hasUnchecked && it.Kind == K::ikCheckBox) return S::cbGrayed;
  return S::cbChecked;
}

bool TCheckListState::StoreState(int i, TCheckBoxState s) {
  if (items_[i].State == s) return false;
  items_[i].State = s;
  if (OnStateChange) OnStateChange(i);
  return true;
}

// Children are settled before the row itself because CalcState reads their stored states. The row
// can therefore end up other than `value`: unchecking a parent leaves it checked or grayed if a
// disabled child check box stays checked.
bool TCheckListState::RecursiveSet(int a, bool value) {
  bool changed = false;
  for (int d : DirectChildren(a)) {
    const TItemState& c = items_[d];
    if (!c.Enabled) continue;
    if (value) {
      if (!c.FollowsParentCheck && c.Kind != K::ikRadioButton) continue;
      // In a group without a choice the first enabled radio button gets checked, and those after
      // it then find the choice made.
      if (c.Kind == K::ikRadioButton && RadioGroupHasChecked(d)) continue;
    }
    changed |= RecursiveSet(d, value);
  }
  changed |= StoreState(a, CalcState(a, value));
  return changed;
}

bool TCheckListState::UncheckRadioSiblings(int radio) {
  bool changed = false;
  for (int j : RadioGroupMembers(radio))
    if (items_[j].State != S::cbUnchecked) changed |= RecursiveSet(j, false);
  return changed;
}

bool TCheckListState::SetChecked(int i, bool value) {
  TItemState& it = items_.at(i);
  bool changed = false;
  if (it.Kind == K::ikRadioButton) {
    if (!value) return false;
    changed |= UncheckRadioSiblings(i);
  }
  changed |= RecursiveSet(i, value);
  // Each ancestor is computed from children already settled, so the climb must go upwards one
  // level at a time. With check boxes A and B under an unchecked check box P, checking A makes P
  // grayed, and checking B as well makes P checked.
  for (int cur = i, p = Parent(i); p >= 0; cur = p, p = Parent(p)) {
    if (items_[cur].State != S::cbUnchecked) {
      // A parent that is (about to be) checked has a choice made in each of its radio groups.
      for (int d : DirectChildren(p))
        if (items_[d].Kind == K::ikRadioButton && items_[d].Enabled && !RadioGroupHasChecked(d))
          changed |= RecursiveSet(d, true);
    }
    TCheckBoxState s = CalcState(p, items_[p].State != S::cbUnchecked);
    if (s != S::cbUnchecked && items_[p].Kind == K::ikRadioButton) changed |= UncheckRadioSiblings(p);
    changed |= StoreState(p, s);
  }
  return changed;
}

bool TCheckListState::SetItemSubItem(int i, std::u16string subItem) {
  if (items_.at(i).SubItem == subItem) return false;
  items_[i].SubItem = std::move(subItem);
  return true;
}

bool TCheckListState::CanToggle(int i) const {
  return i >= 0 && i < Count() && items_[i].Enabled && items_[i].Kind != K::ikGroup;
}

bool TCheckListState::Toggle(int i) {
  if (!CanToggle(i)) return false;
  const TItemState& it = items_[i];
  if (it.Kind == K::ikRadioButton) return SetChecked(i, true);
  switch (it.State) {
    case S::cbUnchecked: return SetChecked(i, true);
    case S::cbChecked: return SetChecked(i, false);
    // Checking may change nothing, for example when the only unchecked child does not follow its
    // parent; the row is then unchecked instead, so the toggle does not get stuck on grayed.
    case S::cbGrayed: return SetChecked(i, true) || SetChecked(i, false);
  }
  return false;
}

void TCheckListState::Delete(int i) {
  items_.erase(items_.begin() + i);
  captions_.erase(captions_.begin() + i);
  lineLevelsValid_ = false;
}

void TCheckListState::Clear() {
  items_.clear();
  captions_.clear();
  lineLevelsValid_ = false;
}

void TCheckListState::UpdateLineLevels() {
  for (auto& it : items_) {
    it.LineLevels.reset();
    it.LastChild = false;
  }
  for (int i = 0; i < Count(); ++i) {
    std::vector<int> children = DirectChildren(i);
    if (children.empty()) continue;
    int last = children.back();
    items_[last].LastChild = true;
    // The line runs from below the parent down to its last direct child, not to that child's
    // descendants. For levels 0, 1, 2, 1 the rows 1 to 3 get bit 0, and row 2 also gets bit 1 from
    // row 1.
    for (int j = i + 1; j <= last; ++j) items_[j].LineLevels.set(items_[i].Level);
  }
  lineLevelsValid_ = true;
}

int TCheckListState::FindNextFocusable(int from, bool forward, bool skipUncheckedRadios) const {
  int step = forward ? 1 : -1;
  // Starting at -1 forwards or at Count() backwards covers the whole list; the search does not
  // wrap.
  for (int j = from + step; j >= 0 && j < Count(); j += step) {
    if (!CanToggle(j)) continue;
    if (skipUncheckedRadios && items_[j].Kind == K::ikRadioButton && items_[j].State == S::cbUnchecked) continue;
    return j;
  }
  return -1;
}

}  // namespace orvo
