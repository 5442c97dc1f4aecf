// The toolbar download's dialog in its two faces: which controls each shows,
// its window styles, and what Continue, Skip and OK answer.
#include <windows.h>

#include <gtest/gtest.h>

#include "vendor/SkipDialogForm.h"
#include "win/Application.h"

using namespace orvo;

namespace {

// ClickLater finds the dialog by this caption and its buttons by these labels, so a change here
// has to be made there and in the Answers test too.
TSkipDialogTexts Texts() {
  TSkipDialogTexts t;
  t.Caption = L"Skip?";
  t.Message = L"Really skip?";
  t.Ok = L"OK";
  t.Continue = L"Continue";
  t.Skip = L"Skip";
  return t;
}

// Clicks the named button of the dialog once it is shown.
const wchar_t* gClick = nullptr;
// Runs from the modal dialog's message loop. Until the dialog exists it returns with the timer
// still running and so tries again 100 ms later. The timer is stopped before the click so that it
// cannot fire for a later dialog.
void CALLBACK ClickLater(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dlg = FindWindowW(nullptr, L"Skip?");
  if (!dlg) return;
  KillTimer(nullptr, id);
  HWND button = FindWindowExW(dlg, nullptr, L"Button", gClick);
  if (button) SendMessageW(button, BM_CLICK, 0, 0);
}

}  // namespace

TEST(SkipDialog, Faces) {
  TApplication::Instance().Initialize();
  TSkipDialogForm f(nullptr);
  f.PrepareSkip(Texts());
  EXPECT_EQ(f.Caption(), L"Skip?");
  EXPECT_EQ(f.MsgLabel->Caption(), L"Really skip?");
  EXPECT_TRUE(f.ContinueButton->Visible());
  EXPECT_TRUE(f.SkipButton->Visible());
  EXPECT_FALSE(f.OkButton->Visible());
  EXPECT_TRUE(f.QuestBG->Visible());
  EXPECT_FALSE(f.WarnBG->Visible());
  EXPECT_EQ(f.ActiveControl(), f.ContinueButton);
  EXPECT_EQ(f.ClientWidth(), 432);
  EXPECT_EQ(f.ClientHeight(), 193);
  EXPECT_EQ(f.MsgLabel->Left(), 80);
  EXPECT_EQ(f.MsgLabel->Top(), 72);
  EXPECT_EQ(f.SkipButton->Width(), 73);
  EXPECT_EQ(f.SkipButton->Height(), 25);
  // The same form is prepared a second time, so this also checks that the controls shown for the
  // question are hidden again.
  f.PrepareFailure(Texts());
  EXPECT_FALSE(f.ContinueButton->Visible());
  EXPECT_FALSE(f.SkipButton->Visible());
  EXPECT_TRUE(f.OkButton->Visible());
  EXPECT_FALSE(f.QuestBG->Visible());
  EXPECT_TRUE(f.WarnBG->Visible());
  EXPECT_EQ(f.ActiveControl(), f.OkButton);
  const LONG ex = GetWindowLongW(f.Handle(), GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(GetWindowLongW(f.Handle(), GWL_STYLE) & WS_SYSMENU);
}

TEST(SkipDialog, Answers) {
  TApplication::Instance().Initialize();
  struct Case {
    const wchar_t* button;
    bool skip;
  } cases[] = {{L"Continue", false}, {L"Skip", true}};
  for (const Case& c : cases) {
    gClick = c.button;
    // The timer is set first because the modal call blocks. Without a window the system picks the
    // timer's id and passes it to the callback.
    SetTimer(nullptr, 0, 100, &ClickLater);
    EXPECT_EQ(AskSkipModal(Texts()), c.skip) << c.button;
  }
  // There is no answer to compare: the test passes when the call returns.
  gClick = L"OK";
  SetTimer(nullptr, 0, 100, &ClickLater);
  ShowFailureModal(Texts());  // returns once OK closed it
}
