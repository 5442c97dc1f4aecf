/*
 * Exercises the uninstaller's command line in both directions and the layout of its forms. Switch
 * text is parsed into a struct of flags and values, and the command line that starts the second
 * phase is built with the same /SECONDPHASE and /FIRSTPHASEWND switches the parser reads. The form
 * tests cover splitting the confirmation text in two and the label widths after font scaling,
 * which need real forms created once the application is initialized.
 */
#include <gtest/gtest.h>

#include "uninstall/UninstallCommandLine.h"
#include "uninstall/UninstallForms.h"
#include "win/Application.h"

namespace orvo {
namespace {

TEST(UninstallCommandLine, Switches) {
  const TUninstallSwitches s = ParseUninstallSwitches(
      TCommandLine("x.exe /silent /SECONDPHASE=\"C:\\My App\\unins000.exe\" /FirstPhaseWnd=$1A2b /norestart "
                   "/LOG=\"C:\\a b.txt\" /suppressmsgboxes /DEBUGWND=123 /unknown",
                   "x.exe"));
  EXPECT_TRUE(s.Silent);
  EXPECT_FALSE(s.VerySilent);
  EXPECT_TRUE(s.SecondPhase);
  EXPECT_EQ(s.OriginalFile, "C:\\My App\\unins000.exe");
  // A leading $ means hexadecimal, with digits in either case; DebugWnd below has no $ and is read
  // as decimal.
  EXPECT_EQ(s.FirstPhaseWnd, 0x1A2Bu);
  EXPECT_TRUE(s.NoRestart);
  EXPECT_TRUE(s.Log);
  EXPECT_EQ(s.LogFile, "C:\\a b.txt");
  EXPECT_TRUE(s.SuppressMsgBoxesSwitch);
  EXPECT_EQ(s.DebugWnd, 123u);

  // /LOG without a value still turns logging on and leaves the file name empty, so Log and LogFile
  // have to be read separately.
  const TUninstallSwitches plain = ParseUninstallSwitches(TCommandLine("x.exe /LOG /VERYSILENT", "x.exe"));
  EXPECT_TRUE(plain.Log);
  EXPECT_TRUE(plain.LogFile.empty());
  EXPECT_TRUE(plain.VerySilent);
  EXPECT_FALSE(plain.SecondPhase);
}

TEST(UninstallCommandLine, HandleNumbers) {
  const struct {
    const char* text;
    uint32_t value;
  } cases[] = {{"123", 123},         {"$ff", 0xFF}, {"$FFFFFFFF", 0xFFFFFFFF}, {"4294967295", 0xFFFFFFFF},
               {"4294967296", 0},    {"$", 0},      {"", 0},                   {"12x", 0},
               {"$1G", 0},           {"-5", 0},     {"$100000000", 0}};
  // 0 stands for every malformed text: no digits, a stray character, a sign, or a value above 32
  // bits. 4294967295 is the last decimal accepted.
  for (const auto& c : cases) EXPECT_EQ(ParseHandleNumber(c.text), c.value) << c.text;
}

TEST(UninstallCommandLine, SecondPhaseCommandLine) {
  // The handle is written in uppercase hexadecimal behind a $, the form ParseHandleNumber reads.
  // The space after it stays even when no further parameters follow.
  EXPECT_EQ(SecondPhaseCommandLine("C:\\T\\_ou14D2N.tmp", "C:\\App\\unins000.exe", 0x1004C, ""),
            "\"C:\\T\\_ou14D2N.tmp\" /SECONDPHASE=\"C:\\App\\unins000.exe\" /FIRSTPHASEWND=$1004C ");
  EXPECT_EQ(SecondPhaseCommandLine("t", "o", 10, "/SILENT /LOG"), "\"t\" /SECONDPHASE=\"o\" /FIRSTPHASEWND=$A /SILENT /LOG");
}

TEST(UninstallForm, ConfirmationTextSplit) {
  const struct {
    const char* text;
    const char* first;
    const char* second;
  } cases[] = {
      {"Remove X?\r\n\r\nNote.\r\n\r\nDelete history?", "Remove X?\n\r\nNote.", "Delete history?"},
      {"Remove X?\r\n\r\nNote.", "Remove X?\r\n\r\nNote.", ""},
      {"Remove X?", "Remove X?", ""},
      {"A\r\n\r\nB\r\n\r\nC\r\n\r\nD", "A\n\r\nB", "C\r\n\r\nD"},
  };
  // Only a text with two blank lines is split, at the second one; later blank lines stay in the
  // second part. The first blank line then loses its leading CR, so "A\r\n\r\nB" becomes
  // "A\n\r\nB".
  for (const auto& c : cases) {
    const auto got = SplitConfirmUninstallText(c.text);
    EXPECT_EQ(got.first, c.first) << c.text;
    EXPECT_EQ(got.second, c.second) << c.text;
  }
}

// The texts of a fixed size keep the width they were laid out with (each
// form has a font of its own, which reaches the labels as they are placed).
TEST(UninstallForm, FixedTextsKeepTheirWidth) {
  TApplication::Instance().Initialize();
  TUninstallForm confirm(nullptr, "App");
  TUninstProgressForm progress(nullptr, "App Uninstall", "App");
  TUninstSharedFileForm shared(nullptr, "C:\\App\\shared.dll");
  const struct {
    const char* name;
    TNewStaticText* label;
    TForm* form;
    int designWidth, designClient;
  } cases[] = {
      {"LabelUninst", confirm.LabelUninst, &confirm, 308, 393},
      {"PageDescriptionLabel", progress.PageDescriptionLabel, &progress, 388, 497},
      {"StatusLabel", progress.StatusLabel, &progress, 417, 497},
      {"BodyLabel", shared.BodyLabel, &shared, 373, 397},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The forms scale with their font: compare against the scaled client width.
    const int want = c.designWidth * c.form->ClientWidth() / c.designClient;
    // For LabelUninst, a client width of 786, twice the design's 393, would give 616. The 3 pixels
    // absorb rounding.
    EXPECT_NEAR(c.label->Width(), want, 3);
  }
}

}  // namespace
}  // namespace orvo
