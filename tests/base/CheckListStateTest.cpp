/*
 * Tests a tree of check boxes, radio buttons and groups without any window: rows are added in
 * order with a level, and changing one row spreads up to its parents and down to its children.
 * Build turns small text drawings into a list, the tests change it through Toggle or SetChecked,
 * and States packs the outcome into a digit string. Other tests cover level clamping, refused and
 * failed adds, connecting lines, focus order and row heights. The line data is read only after
 * UpdateLineLevels has run.
 */
#include "base/CheckListState.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvo {
namespace {

using S = TCheckBoxState;

// A tree is written one row per line: indentation by two blanks per level, then
// "[ ]" check box, "(x)" radio button or "--" group, with markers:
//   x checked, - disabled, ! stays checked alone, ^ does not follow the parent.
TCheckListState Build(const std::vector<std::string>& rows) {
  TCheckListState list;
  for (const std::string& row : rows) {
    // Rows need at least one visible character: for a blank row this is npos, and substr below
    // throws.
    size_t blanks = row.find_first_not_of(' ');
    int level = static_cast<int>(blanks / 2);
    std::string r = row.substr(blanks);
    // The marker is looked for in the whole row, so a caption containing the letter x would also
    // make the row checked.
    bool checked = r.find('x') != std::string::npos;
    // The search starts at index 2, past the leading "--" of a group. Any later dash marks the row
    // as disabled.
    bool enabled = r.find('-', 2) == std::string::npos;
    // The whole row, markers included, becomes the caption. Each char is widened to one UTF-16
    // unit, which is right for ASCII only.
    std::u16string caption(r.begin(), r.end());
    // With position 0, rfind can match only at the start, so this is a prefix test.
    if (r.rfind("--", 0) == 0)
      list.AddGroup(caption, u"", level, nullptr);
    else if (r[0] == '(')
      list.AddRadioButton(caption, u"", level, checked, enabled, nullptr);
    else
      list.AddCheckBox(caption, u"", level, checked, enabled, r.find('!') != std::string::npos,
                       r.find('^') == std::string::npos, nullptr);
  }
  return list;
}

// States as one string: 0 unchecked, 1 checked, 2 grayed.
std::string States(const TCheckListState& l) {
  std::string s;
  for (int i = 0; i < l.Count(); ++i) s += static_cast<char>('0' + static_cast<int>(l.State(i)));
  return s;
}

// A row may be at most one level deeper than the row above it, and the first row is at level 0. So
// 5 becomes 0, 3 becomes 1, and the later 1 and 0 are kept.
TEST(CheckListState, LevelsAreClampedWhenAdded) {
  TCheckListState l;
  l.AddCheckBox(u"a", u"", 5, false, true, false, true, nullptr);
  l.AddCheckBox(u"b", u"", 3, false, true, false, true, nullptr);
  l.AddCheckBox(u"c", u"", 1, false, true, false, true, nullptr);
  l.AddGroup(u"d", u"", 0, nullptr);
  EXPECT_EQ(l.ItemLevel(0), 0);
  EXPECT_EQ(l.ItemLevel(1), 1);
  EXPECT_EQ(l.ItemLevel(2), 1);
  EXPECT_EQ(l.ItemLevel(3), 0);
}

TEST(CheckListState, DisabledChildBelowARadioIsRefused) {
  TCheckListState l = Build({"(r)", "  [ ] child"});
  // The refusal reaches deeper than direct children: level 2 puts the new row below "child", whose
  // parent is the radio. The count stays at 2, so the refused row is not left behind.
  EXPECT_THROW(l.AddCheckBox(u"x", u"", 2, false, false, false, true, nullptr), Exception);
  EXPECT_EQ(l.Count(), 2);
  try {
    l.AddCheckBox(u"x", u"", 1, false, false, false, true, nullptr);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Radio item cannot have disabled child items");
  }
  // A disabled child of a check box that is not below a radio is fine.
  TCheckListState ok = Build({"[ ] p", "  [ ] c -"});
  EXPECT_FALSE(ok.ItemEnabled(1));
}

TEST(CheckListState, FailedAddLeavesNoRow) {
  TCheckListState l;
  // The handler fails while the add is in progress. The exception must reach the caller and the
  // new row must be gone again, or the list would keep a row that its user never accepted.
  l.OnItemAdded = [](int) { throw Exception("out of room"); };
  EXPECT_THROW(l.AddCheckBox(u"a", u"", 0, true, true, false, true, nullptr), Exception);
  EXPECT_EQ(l.Count(), 0);
}

// Scenario: rows, then the rows to act on (t = user toggle, c/u = write Checked
// true/false), then the expected states.
struct Scenario {
  const char* name;
  std::vector<std::string> rows;
  std::vector<std::pair<char, int>> actions;
  const char* want;
};

TEST(CheckListState, Scenarios) {
  // Expected strings have one digit per row, top to bottom. In "2110", toggling the gray parent
  // checks rows 1 and 2, while row 3 with ^ keeps its state and so leaves the parent gray. In
  // "2101", the check box between the two radios splits them into separate groups, so checking row
  // 3 does not clear row 1.
  const Scenario cases[] = {
      {"one of two children checked grays the parent", {"[ ] p", "  [x] a", "  [ ] b"}, {}, "210"},
      {"checking the other child checks the parent", {"[ ] p", "  [x] a", "  [ ] b"}, {{'c', 2}}, "111"},
      {"unchecking both unchecks the parent", {"[ ] p", "  [x] a", "  [x] b"}, {{'u', 1}, {'u', 2}}, "000"},
      {"a parent that stays checked alone stays checked (grayed)",
       {"[ ] p !", "  [x] a", "  [x] b"}, {{'u', 1}, {'u', 2}}, "200"},
      {"clicking a grayed parent checks the following children",
       {"[ ] p", "  [x] a", "  [ ] b", "  [ ] c ^"}, {{'t', 0}}, "2110"},
      {"clicking a grayed parent whose other children are disabled unchecks",
       {"[ ] p", "  [x] a", "  [ ] b -"}, {{'t', 0}}, "000"},
      {"checking a parent checks only the first enabled radio",
       {"[ ] p", "  (r1) -", "  (r2)", "  (r3)"}, {{'c', 0}}, "1010"},
      {"checking a radio unchecks its siblings and their subtrees",
       {"[ ] p", "  (r1) x", "    [ ] s x", "  (r2)"}, {{'c', 3}}, "1001"},
      {"a radio group ends at a check box sibling",
       {"[ ] p", "  (r1) x", "  [ ] c", "  (r2)"}, {{'c', 3}}, "2101"},
      {"a child radio checks its unchecked parent",
       {"[ ] p", "  (r1)", "  (r2)"}, {{'c', 2}}, "101"},
      {"a child radio under a parent with another unchecked check box grays it",
       {"[ ] p", "  (r1)", "  [ ] c"}, {{'c', 1}}, "210"},
      {"writing false to a radio does nothing", {"(r1) x", "(r2)"}, {{'u', 0}}, "10"},
      {"a disabled radio added checked stays unchecked", {"(r1) x -"}, {}, "0"},
      {"unchecking a parent reaches every enabled child",
       {"[x] p", "  [x] a ^", "  [x] b", "    [x] c"}, {{'u', 0}}, "0000"},
      {"checking a child checks the parent's radio group default",
       {"[ ] p", "  [ ] c", "  (r1)", "  (r2)"}, {{'c', 1}}, "1110"},
      {"checking a radio parent unchecks the other radio and its children",
       {"(a) x", "  [x] a1", "(b)", "  [ ] b1"}, {{'c', 3}}, "0011"},
      {"groups are never toggled", {"-- g", "  [ ] c"}, {{'t', 0}}, "00"},
      {"toggling a checked box unchecks it and its parent", {"[ ] p", "  [x] a"}, {{'t', 1}}, "00"},
  };
  for (const auto& c : cases) {
    TCheckListState l = Build(c.rows);
    // Actions run in order on the same list, and the states are compared only after the last one.
    for (auto [what, row] : c.actions) {
      if (what == 't') l.Toggle(row);
      else l.SetChecked(row, what == 'c');
    }
    EXPECT_EQ(States(l), c.want) << c.name;
  }
}

TEST(CheckListState, SetCheckedReportsChangesAndNotifiesEachRow) {
  TCheckListState l = Build({"[ ] p", "  [ ] a", "  [ ] b"});
  std::vector<int> changed;
  l.OnStateChange = [&](int i) { changed.push_back(i); };
  EXPECT_TRUE(l.SetChecked(0, true));
  // Children are reported before the parent whose state follows from them, here rows 1 and 2 and
  // then 0. The second identical write returns false because no row changes.
  EXPECT_EQ(changed, (std::vector<int>{1, 2, 0}));
  EXPECT_FALSE(l.SetChecked(0, true));
  EXPECT_TRUE(l.Checked(0));
}

TEST(CheckListState, TreeLinesAndLastChildren) {
  TCheckListState l = Build({"[ ] a", "  [ ] a1", "    [ ] a11", "  [ ] a2", "[ ] b"});
  // The line data has to be computed before it is read. Bit n of LineLevels stands for a vertical
  // line at level n: row 2 has bits 0 and 1 set, its own level 2 having no bit checked here.
  l.UpdateLineLevels();
  EXPECT_TRUE(l.LineLevelsValid());
  // Row 1 is not a last child because a2 follows at the same level; a11 has no later sibling,
  // although a2 comes after it in the list.
  EXPECT_FALSE(l.Item(1).LastChild);
  EXPECT_TRUE(l.Item(2).LastChild);
  EXPECT_TRUE(l.Item(3).LastChild);
  EXPECT_TRUE(l.Item(1).LineLevels.test(0));
  EXPECT_TRUE(l.Item(2).LineLevels.test(0));  // a's line passes a1's child on its way to a2
  EXPECT_TRUE(l.Item(2).LineLevels.test(1));
  EXPECT_FALSE(l.Item(3).LineLevels.test(1));
  EXPECT_TRUE(l.Item(4).LineLevels.none());
  // A new row can give an earlier one a later sibling, as c does for b, so adding drops the
  // computed lines until the next update.
  l.AddCheckBox(u"c", u"", 0, false, true, false, true, nullptr);
  EXPECT_FALSE(l.LineLevelsValid());
}

TEST(CheckListState, FocusOrderSkipsGroupsDisabledAndForTabUncheckedRadios) {
  TCheckListState l = Build({"-- g", "[ ] a", "[ ] b -", "(r1)", "(r2) x", "[ ] c"});
  // The search starts beside the given index and never returns it, so -1 going forward and Count()
  // going backward take in the first and last rows.
  EXPECT_EQ(l.FindNextFocusable(-1, true, false), 1);
  EXPECT_EQ(l.FindNextFocusable(1, true, false), 3);
  // The last argument asks for Tab order. From row 1, row 2 is disabled and row 3 is an unchecked
  // radio, so Tab lands on row 4, while the plain search above stops at row 3.
  EXPECT_EQ(l.FindNextFocusable(1, true, true), 4);
  EXPECT_EQ(l.FindNextFocusable(5, false, true), 4);
  EXPECT_EQ(l.FindNextFocusable(5, true, false), -1);
  EXPECT_EQ(l.FindNextFocusable(l.Count(), false, false), 5);
}

TEST(CheckListState, RowHeightsAreEvenAndNeverBelowTheMinimum) {
  // Columns are two inputs and the expected height. A first value below the second gives the
  // second, otherwise 4 is added to the first, and an odd result is rounded up: 17 and 16 give 21,
  // then 22; 3 and 17 give 17, then 18.
  const int cases[][3] = {{13, 16, 16}, {15, 16, 16}, {16, 16, 20}, {17, 16, 22}, {3, 17, 18}, {30, 16, 34}};
  for (const auto& c : cases) EXPECT_EQ(CheckListRowHeight(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(CheckListState, DeleteAndClearDropTheStates) {
  TCheckListState l = Build({"[x] a", "[ ] b"});
  l.Delete(0);
  EXPECT_EQ(l.Count(), 1);
  // The remaining row moves up to index 0. Its caption still has the "[ ]" because Build stores
  // the whole row text.
  EXPECT_EQ(l.Caption(0), u"[ ] b");
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
}

}  // namespace
}  // namespace orvo
