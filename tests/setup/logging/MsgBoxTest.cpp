/*
 * Checks what message boxes display, return and write to the log, with FakeBox standing in for the
 * system's dialog. A call either reaches the fake, which records it and returns the preset answer,
 * or is suppressed and returns its default. Suppression takes both the global switch and the
 * call's own permission. The logged variants write the button set and text first and the outcome
 * after it, so the tests compare whole logs to fix that order.
 */
#include "setup/MsgBox.h"

#include "LogFixture.h"

namespace orvo {
namespace {

using MsgBoxTest = test::TLogFixture;

TEST(MsgBoxNames, ButtonAndButtonSetNames) {
  // Codes without a button, such as 0 and 8, come out as decimal numbers, so an unexpected result
  // can still be read in the log.
  const std::pair<int, const char*> answers[] = {{1, "OK"},     {2, "Cancel"}, {3, "Abort"},      {4, "Retry"},
                                                 {5, "Ignore"}, {6, "Yes"},    {7, "No"},         {10, "Try Again"},
                                                 {11, "Continue"}, {0, "0"},   {8, "8"}};
  for (auto [a, name] : answers) EXPECT_EQ(ButtonName(a), name);
  // Only the low four bits select the button set. MB_YESNO with an icon is still "Yes/No", and the
  // foreground flag does not matter either. Sets without a name print as their number, so 0x0F
  // gives "15".
  const std::pair<UINT, const char*> sets[] = {{MB_OK, "OK"},
                                               {MB_OKCANCEL, "OK/Cancel"},
                                               {MB_ABORTRETRYIGNORE, "Abort/Retry/Ignore"},
                                               {MB_YESNOCANCEL, "Yes/No/Cancel"},
                                               {MB_YESNO | MB_ICONERROR, "Yes/No"},
                                               {MB_RETRYCANCEL | MB_SETFOREGROUND, "Retry/Cancel"},
                                               {6, "Cancel/Try Again/Continue"},
                                               {7, "7"},
                                               {0x0F, "15"}};
  for (auto [f, name] : sets) EXPECT_EQ(ButtonSetName(f), name);
}

TEST_F(MsgBoxTest, SuppressedBoxesAnswerTheirDefaultAndLogIt) {
  const std::string path = OpenFixedLog();
  SuppressMsgBoxes = true;
  EXPECT_EQ(LoggedMsgBox("Overwrite?", "", mbConfirmation, MB_YESNO, true, IDNO), IDNO);
  // LoggedAppMessageBox takes its icon in the flags and no box type, but it must suppress and log
  // in the same way as LoggedMsgBox.
  EXPECT_EQ(LoggedAppMessageBox("Failed", "Caption", MB_OK | MB_ICONERROR, true, IDOK), IDOK);
  EXPECT_TRUE(shown.empty());
  const std::string indent(22, ' ');
  // Skips the opening line: 22 characters of prefix, then the 11 of "Log opened." and its CR LF,
  // which make 13.
  EXPECT_EQ(Contents(path).substr(22 + 13),
            "2026-01-02 03:04:05   Defaulting to No for suppressed message box (Yes/No):\r\n" + indent +
                "Overwrite?\r\n"
                "2026-01-02 03:04:05   Defaulting to OK for suppressed message box (OK):\r\n" + indent + "Failed\r\n");
}

TEST_F(MsgBoxTest, UnsuppressibleBoxesAreShownAndTheAnswerLogged) {
  const std::string path = OpenFixedLog();
  SuppressMsgBoxes = true;
  answer = IDRETRY;
  // The false argument says this box may not be suppressed, so it is shown although the switch is
  // on. The user's Retry is returned, not the default Cancel.
  EXPECT_EQ(LoggedMsgBox("Disk?", "", mbError, MB_RETRYCANCEL, false, IDCANCEL), IDRETRY);
  SuppressMsgBoxes = false;  // the silent switch was missing: suppressible boxes are shown too
  // Zero is what a message box returns when it could not be shown. It is passed on to the caller,
  // not replaced by the default, and the log names the function that failed.
  answer = 0;
  EXPECT_EQ(LoggedMsgBox("Q", "", mbInformation, MB_OK, true, IDOK), 0);
  EXPECT_EQ(LoggedAppMessageBox("R", "", MB_OK, true, IDOK), 0);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(Lines(path),
            "Log opened.\nMessage box (Retry/Cancel):\nDisk?\nUser chose Retry.\n"
            "Message box (OK):\nQ\nMsgBox failed.\n"
            "Message box (OK):\nR\nAppMessageBox failed.\n");
}

TEST_F(MsgBoxTest, CaptionsIconsAndUtf8Text) {
  // The literal is split before the e because it would otherwise be read as another hex digit of
  // the escape. The result is IDOK even for a Yes/No box, since the fake returns its preset
  // answer.
  EXPECT_EQ(MsgBox("Gr\xC3\xB6\xC3\x9F" "e", "", mbConfirmation, MB_YESNO), IDOK);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"Gr\u00F6\u00DFe");
  EXPECT_EQ(shown[0].caption, L"Confirm");
  EXPECT_EQ(shown[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));

  SetMessageBoxCaption(mbConfirmation, "Frage");
  SetMessageBoxCaption(mbCriticalError, "Fehler");
  // A caption given in the call beats the one set for the type, which beats the built-in one.
  // Critical errors and errors have separate slots, so "Fehler" does not appear on the mbError
  // box.
  MsgBox("t", "", mbConfirmation, MB_OK);
  MsgBox("t", "Given", mbConfirmation, MB_OK);
  MsgBox("t", "", mbCriticalError, MB_OK);
  MsgBox("t", "", mbError, MB_OK);
  MsgBox("t", "", mbInformation, MB_OK);
  SetMessageBoxCaption(mbConfirmation, nullptr);
  MsgBox("t", "", mbConfirmation, MB_OK);
  ASSERT_EQ(shown.size(), 7u);
  const std::pair<const wchar_t*, UINT> want[] = {{L"Frage", MB_ICONQUESTION},   {L"Given", MB_ICONQUESTION},
                                                  {L"Fehler", MB_ICONSTOP},      {L"Error", MB_ICONEXCLAMATION},
                                                  {L"Information", MB_ICONINFORMATION}, {L"Confirm", MB_ICONQUESTION}};
  // Entry 0 is the box from the start of the test, so the six later ones begin at index 1.
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(shown[i + 1].caption, want[i].first) << i;
    EXPECT_EQ(shown[i + 1].flags, want[i].second) << i;
  }
}

}  // namespace
}  // namespace orvo
