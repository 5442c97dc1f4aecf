// The item tree behind the hierarchical check list: rows with kinds, levels and
// check states, and the rules that carry a check down to children and up to
// parents. Kept free of windows so the rules can be tested on their own; the
// list box control owns one and repaints the rows this model reports.
#pragma once
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvo {

enum class TCheckBoxState : uint8_t { cbUnchecked = 0, cbChecked = 1, cbGrayed = 2 };
enum class TCheckItemKind : uint8_t { ikGroup = 0, ikCheckBox = 1, ikRadioButton = 2 };

// One row's state, kept parallel to the row's caption.
struct TItemState {
  bool Enabled = true;
  bool StaysCheckedAlone = false;   // a check box that stays checked when all children are unchecked
  bool FollowsParentCheck = false;  // checking the parent checks this child
  bool LastChild = false;           // last direct child of its parent (tree lines)
  TCheckItemKind Kind = TCheckItemKind::ikGroup;
  uint8_t Level = 0;                // indentation level, 0 = top
  void* Object = nullptr;           // the caller's data
  TCheckBoxState State = TCheckBoxState::cbUnchecked;
  std::u16string SubItem;           // right-aligned second column
  std::bitset<256> LineLevels;      // levels at which a vertical tree line passes this row
  int MeasuredHeight = 0;           // text height from the last measurement
};

class TCheckListState {
public:
  // Called for every row whose State changed (the control repaints its glyph
  // and raises the accessibility event).
  std::function<void(int index)> OnStateChange;
  // Called after a row's state was stored and before its checked value is
  // applied; the control adds the caption to its window here. If it throws,
  // the row is removed again and the exception passes.
  std::function<void(int index)> OnItemAdded;

  int AddCheckBox(const std::u16string& caption, const std::u16string& subItem, int level, bool checked,
                  bool enabled, bool staysCheckedAlone, bool followsParentCheck, void* object);
  int AddRadioButton(const std::u16string& caption, const std::u16string& subItem, int level, bool checked,
                     bool enabled, void* object);
  int AddGroup(const std::u16string& caption, const std::u16string& subItem, int level, void* object);

  int Count() const { return static_cast<int>(items_.size()); }
  const TItemState& Item(int i) const { return items_.at(i); }
  const std::u16string& Caption(int i) const { return captions_.at(i); }
  void SetCaption(int i, std::u16string caption) { captions_.at(i) = std::move(caption); }

  bool Checked(int i) const { return Item(i).State != TCheckBoxState::cbUnchecked; }
  // Sets a row with propagation; returns whether anything changed. False on a
  // radio button does nothing.
  bool SetChecked(int i, bool value);
  TCheckBoxState State(int i) const { return Item(i).State; }
  bool ItemEnabled(int i) const { return Item(i).Enabled; }
  void SetItemEnabled(int i, bool enabled) { items_.at(i).Enabled = enabled; }
  int ItemLevel(int i) const { return Item(i).Level; }
  void* ItemObject(int i) const { return Item(i).Object; }
  void SetItemObject(int i, void* object) { items_.at(i).Object = object; }
  const std::u16string& ItemSubItem(int i) const { return Item(i).SubItem; }
  // Returns whether the text changed (the control repaints the row then).
  bool SetItemSubItem(int i, std::u16string subItem);
  void SetMeasuredHeight(int i, int h) { items_.at(i).MeasuredHeight = h; }

  // The user's toggle by click, Space or accelerator; returns whether anything changed.
  bool Toggle(int i);
  // Enabled check boxes and radio buttons: what a user can toggle and focus.
  bool CanToggle(int i) const;

  void Delete(int i);
  void Clear();

  int Parent(int i) const;
  std::vector<int> DirectChildren(int i) const;
  // A checked or grayed member of i's radio group other than i, or -1.
  int FindCheckedSibling(int i) const;

  // The tree lines' cache: LineLevels and LastChild of every row.
  void UpdateLineLevels();
  bool LineLevelsValid() const { return lineLevelsValid_; }

  // The next row that can take focus from `from` in a direction (-1 none);
  // `skipUncheckedRadios` is the Tab key's rule.
  int FindNextFocusable(int from, bool forward, bool skipUncheckedRadios) const;

private:
  int AddItem(TItemState state, const std::u16string& caption, bool checked);
  bool RadioGroupHasChecked(int radio) const;
  std::vector<int> RadioGroupMembers(int radio) const;
  TCheckBoxState CalcState(int a, bool selfChecked) const;
  bool RecursiveSet(int a, bool value);
  bool StoreState(int i, TCheckBoxState s);
  bool UncheckRadioSiblings(int radio);

  std::vector<TItemState> items_;
  std::vector<std::u16string> captions_;
  bool lineLevelsValid_ = false;
};

// Row height rule: MinItemHeight when the text is lower, else text height + 4,
// rounded up to an even number.
int CheckListRowHeight(int textHeight, int minItemHeight);

}  // namespace orvo
