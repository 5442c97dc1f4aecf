// The check list as a real window: rows, heights, mouse and keyboard in both modes.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "win/Application.h"
#include "win/Form.h"
#include "wizard/CheckListAccessible.h"
#include "wizard/NewCheckListBox.h"

namespace orvo {
namespace {

// Builds a list on a visible form for each test. Messages are sent and not posted, so their effect
// is complete when the helper returns and no message loop is needed for them.
class CheckList : public ::testing::Test {
protected:
  void SetUp() override {
    TApplication::Instance().Initialize();
    form = new TForm(nullptr);
    form->SetClientSize(300, 260);
    list = new TNewCheckListBox(form);
    list->SetBounds(0, 0, 300, 220);
    list->SetParent(form);
    // Counts the notifications, so a test can tell one click that changes several rows from
    // several clicks.
    list->OnClickCheck = [this](TObject*) { ++clicks; };
    form->Show();
  }
  // Only the form is deleted; the list was created with the form as its owner.
  void TearDown() override { delete form; }

  // p [ ] with children a [x], b [ ]; group g with radios r1 (x), r2; disabled d.
  void Fill() {
    // Added unchecked, but it ends up grayed once the checked Alpha and the unchecked Beta follow
    // as its children.
    list->AddCheckBox(L"Parent", L"10 MB", 0, false, true, false, true, nullptr);
    list->AddCheckBox(L"&Alpha", L"", 1, true, true, false, true, nullptr);
    list->AddCheckBox(L"&Beta", L"", 1, false, true, false, true, nullptr);
    list->AddGroup(L"Group", L"", 0, nullptr);
    list->AddRadioButton(L"Radio &one", L"", 1, true, true, nullptr);
    list->AddRadioButton(L"Radio &two", L"", 1, false, true, nullptr);
    list->AddCheckBox(L"&Disabled", L"", 0, false, false, false, true, nullptr);
  }
  // One digit per row: 0 unchecked, 1 checked, 2 grayed. The group row shows 1 while one of its
  // radios is checked.
  std::string States() const {
    std::string s;
    for (int i = 0; i < list->ItemCount(); ++i) s += static_cast<char>('0' + static_cast<int>(list->State(i)));
    return s;
  }
  // Asks the window for the row's place and takes the middle, so the helper holds for any row
  // height.
  int RowY(int i) const {
    RECT r;
    SendMessageW(list->HandleIfAllocated(), LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return (r.top + r.bottom) / 2;
  }
  void Mouse(UINT msg, int row) {
    // The button flag is left out on release because the button is no longer down at that point.
    SendMessageW(list->HandleIfAllocated(), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(60, RowY(row)));
  }
  void Key(UINT msg, WPARAM vk) { SendMessageW(list->HandleIfAllocated(), msg, vk, 1); }

  TForm* form = nullptr;
  TNewCheckListBox* list = nullptr;
  int clicks = 0;
};

TEST_F(CheckList, RowsCarryTheirStatesIntoTheWindow) {
  Fill();
  HWND w = list->Handle();
  EXPECT_EQ(SendMessageW(w, LB_GETCOUNT, 0, 0), 7);
  // Row by row: parent grayed, Alpha checked, Beta not, group 1, first radio checked, second not,
  // disabled box not.
  EXPECT_EQ(States(), "2101100");
  // Item data: State | Kind << 8 | Enabled << 16, for the UI test driver.
  EXPECT_EQ(SendMessageW(w, LB_GETITEMDATA, 0, 0), 2 | 1 << 8 | 1 << 16);
  // Kind 2 is a radio button and kind 1 a check box, so this checked, enabled radio reads 0x10201.
  EXPECT_EQ(SendMessageW(w, LB_GETITEMDATA, 4, 0), 1 | 2 << 8 | 1 << 16);
  // The disabled row lacks bit 16.
  EXPECT_EQ(SendMessageW(w, LB_GETITEMDATA, 6, 0), 0 | 1 << 8);
  for (int i = 0; i < 7; ++i) {
    LRESULT h = SendMessageW(w, LB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0);
    // Row heights are rounded up to even numbers, which is why a minimum of 25 gives 26 below.
    EXPECT_EQ(h % 2, 0) << i;
    EXPECT_GE(h, list->MinItemHeight()) << i;
  }
  list->SetMinItemHeight(25);
  EXPECT_EQ(SendMessageW(w, LB_GETITEMHEIGHT, 0, 0), 26);
  // The states survive a new window.
  list->SetBorderSingle(false);
  // Changing the border may replace the window, so the handle is fetched again and w is not used.
  EXPECT_EQ(SendMessageW(list->Handle(), LB_GETCOUNT, 0, 0), 7);
  EXPECT_EQ(States(), "2101100");
}

TEST_F(CheckList, RowsAddedBehindItsBackAreAMismatch) {
  Fill();
  // Sent straight to the window, the row has no state item behind it. The next add finds one row
  // more than states and has to raise, or every later row would be paired with the wrong state.
  SendMessageW(list->Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"stray"));
  try {
    list->AddCheckBox(L"x", L"", 0, false, true, false, true, nullptr);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "List item and state item count mismatch");
  }
}

TEST_F(CheckList, ListModeToggleOnPress) {
  Fill();
  Mouse(WM_LBUTTONDOWN, 2);  // Beta: checks it and so the parent
  Mouse(WM_LBUTTONUP, 2);
  // Beta's check completes the children, so the parent goes from grayed to checked. Two rows
  // change, but only one click is reported.
  EXPECT_EQ(States(), "1111100");
  EXPECT_EQ(clicks, 1);
  Mouse(WM_LBUTTONDOWN, 3);  // a group: nothing
  Mouse(WM_LBUTTONUP, 3);
  Mouse(WM_LBUTTONDOWN, 6);  // disabled: nothing
  Mouse(WM_LBUTTONUP, 6);
  EXPECT_EQ(States(), "1111100");
  EXPECT_EQ(clicks, 1);
  Mouse(WM_LBUTTONDOWN, 5);  // the other radio
  Mouse(WM_LBUTTONUP, 5);
  EXPECT_EQ(States(), "1111010");
  list->SetItemIndex(0);
  Key(WM_KEYDOWN, VK_SPACE);  // Space toggles the selected row at once
  Key(WM_KEYUP, VK_SPACE);
  // Unchecking the parent clears both children, while the radios belong to another group and stay.
  // The third click is this one, after Beta and the second radio.
  EXPECT_EQ(States(), "0001010");
  EXPECT_EQ(clicks, 3);
}

TEST_F(CheckList, ButtonModeTogglesOnReleaseOverTheSameRow) {
  list->SetWantTabs(true);
  Fill();
  Mouse(WM_LBUTTONDOWN, 2);
  // Moves off the pressed row before the release; the row under the pointer must not be toggled in
  // its place.
  Mouse(WM_MOUSEMOVE, 1);
  Mouse(WM_LBUTTONUP, 1);  // released on another row: nothing
  EXPECT_EQ(States(), "2101100");
  EXPECT_EQ(clicks, 0);
  Mouse(WM_LBUTTONDOWN, 2);
  Mouse(WM_LBUTTONUP, 2);
  EXPECT_EQ(States(), "1111100");
  EXPECT_EQ(clicks, 1);
  // Space: pressed on key down, toggled on key up.
  list->SetItemIndex(1);
  Key(WM_KEYDOWN, VK_SPACE);
  // Still unchanged: key down only presses the row.
  EXPECT_EQ(States(), "1111100");
  Key(WM_KEYUP, VK_SPACE);
  // Alpha is cleared and Beta stays checked, so the parent turns grayed again.
  EXPECT_EQ(States(), "2011100");
  // Accelerators reach the rows as dialog characters.
  EXPECT_TRUE(list->DialogChar(L't', true));
  // The T of "Radio &two" checks that radio, clears the other and moves the selection to row 5.
  EXPECT_EQ(States(), "2011010");
  EXPECT_EQ(list->ItemIndex(), 5);
  // False tells the caller that the character was not used, for a disabled row as for a letter no
  // row has.
  EXPECT_FALSE(list->DialogChar(L'd', true));  // the disabled row's accelerator
  EXPECT_FALSE(list->DialogChar(L'z', true));
}

TEST_F(CheckList, ButtonModeArrowsMoveAndCheckRadios) {
  list->SetWantTabs(true);
  Fill();
  list->SetFocus();
  list->SetItemIndex(2);
  Key(WM_KEYDOWN, VK_DOWN);  // past the group to the first radio (already checked)
  EXPECT_EQ(list->ItemIndex(), 4);
  Key(WM_KEYDOWN, VK_DOWN);  // to the second radio, which the arrow checks
  EXPECT_EQ(list->ItemIndex(), 5);
  EXPECT_EQ(States(), "2101010");
  // Going back up checks the first radio again and clears the second: in this mode the check
  // follows the arrow.
  Key(WM_KEYDOWN, VK_UP);
  EXPECT_EQ(list->ItemIndex(), 4);
  EXPECT_EQ(States(), "2101100");
  // With no other control to take it, Down from the last row wraps inside the list.
  list->SetItemIndex(5);
  // Row 6 is disabled, so row 5 is the last one the arrows can reach, and the next stop is row 0.
  Key(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(list->ItemIndex(), 0);
}

TEST_F(CheckList, ListModeLeavesKeysToTheListAndAcceleratorsAlone) {
  Fill();
  // Without the tab mode the accelerators of the rows are not answered, although Alpha has this
  // letter.
  EXPECT_FALSE(list->DialogChar(L'a', true));
  EXPECT_FALSE(SendMessageW(list->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB);
  list->SetWantTabs(true);
  LRESULT code = SendMessageW(list->Handle(), WM_GETDLGCODE, 0, 0);
  EXPECT_TRUE(code & DLGC_WANTTAB);
  // The list claims Tab but not characters, which leaves letters free to arrive as dialog
  // characters.
  EXPECT_FALSE(code & DLGC_WANTCHARS);
}

TEST_F(CheckList, HintShowsACaptionThatDoesNotFit) {
  list->SetWidth(120);
  // Twenty milliseconds, well inside the hundred or so that one pump spends, so one pump outlasts
  // the pause.
  list->HintPause = 20;
  list->AddCheckBox(L"Short", L"", 0, false, true, false, true, nullptr);
  list->AddCheckBox(L"A caption far too long for this narrow list", L"", 0, false, true, false, true, nullptr);
  list->AddCheckBox(L"Another caption that is much too long", L"", 0, false, true, false, true, nullptr);
  HWND w = list->Handle();
  // The pause ends only when messages are processed, so sleeping alone would never bring up the
  // hint.
  auto pump = [] {
    for (int i = 0; i < 10; ++i) {
      TApplication::Instance().ProcessMessages();
      Sleep(10);
    }
  };
  SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(40, RowY(0)));
  pump();
  // The caption fits, so resting on the row shows nothing however long it lasts.
  EXPECT_FALSE(list->HintWindow().Showing());
  SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(40, RowY(1)));
  EXPECT_FALSE(list->HintWindow().Showing());  // not before the pause
  pump();
  ASSERT_TRUE(list->HintWindow().Showing());
  EXPECT_EQ(list->HintWindow().Text(), L"A caption far too long for this narrow list");
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, RowY(1)));  // buttons leave it
  SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(40, RowY(1)));
  EXPECT_TRUE(list->HintWindow().Showing());
  SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(40, RowY(2)));  // the next one without delay
  EXPECT_TRUE(list->HintWindow().Showing());
  // No pump in between: once a hint is up, the next row's text replaces it at once.
  EXPECT_EQ(list->HintWindow().Text(), L"Another caption that is much too long");
  RECT hint, row;
  GetWindowRect(list->HintWindow().Handle(), &hint);
  SendMessageW(w, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
  POINT textLeft{list->IndentStep() + 2, row.top};  // a level-0 check box: one step, + 2 in list mode
  // The row is in client coordinates and the hint in screen coordinates, so the point is converted
  // before they are compared.
  ClientToScreen(w, &textLeft);
  // The hint window begins one pixel to the left of the caption it covers.
  EXPECT_EQ(hint.left, textLeft.x - 1);
  SendMessageW(w, WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(list->HintWindow().Showing());
}

TEST_F(CheckList, AccessibilityReportsRolesStatesAndLevels) {
  Fill();
  IAccessible* acc = nullptr;
  // The pointer returned here is a counted reference, released at the end of the test.
  ASSERT_EQ(AccessibleObjectFromWindow(list->Handle(), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                       reinterpret_cast<void**>(&acc)),
            S_OK);
  ASSERT_NE(acc, nullptr);
  // Children are numbered from 1, and CHILDID_SELF, which is 0, means the list itself. Row i is
  // therefore child i + 1.
  auto child = [](long id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
  };
  VARIANT role;
  ASSERT_EQ(acc->get_accRole(child(CHILDID_SELF), &role), S_OK);
  EXPECT_EQ(role.lVal, kRoleOutline);
  const long roles[] = {kRoleCheckButton, kRoleCheckButton, kRoleCheckButton, kRoleStaticText, kRoleRadioButton};
  for (long i = 0; i < 5; ++i) {
    ASSERT_EQ(acc->get_accRole(child(i + 1), &role), S_OK);
    EXPECT_EQ(role.lVal, roles[i]) << i;
  }
  VARIANT st;
  ASSERT_EQ(acc->get_accState(child(1), &st), S_OK);  // grayed
  EXPECT_TRUE(st.lVal & kStateMixed);
  ASSERT_EQ(acc->get_accState(child(2), &st), S_OK);  // checked
  EXPECT_TRUE(st.lVal & kStateChecked);
  EXPECT_FALSE(st.lVal & kStateUnavailable);
  // Child 7 is row 6, the disabled check box.
  ASSERT_EQ(acc->get_accState(child(7), &st), S_OK);  // disabled
  EXPECT_TRUE(st.lVal & kStateUnavailable);
  BSTR value = nullptr;
  ASSERT_EQ(acc->get_accValue(child(3), &value), S_OK);
  // The value is the row's level as text. Beta is unchecked at level 1, so "1" cannot be its
  // state.
  EXPECT_STREQ(value, L"1");
  // The caller owns the returned string and has to free it.
  SysFreeString(value);
  acc->Release();
}

}  // namespace
}  // namespace orvo
