// The directory and group name rules: each input and the message it gets.
#include <gtest/gtest.h>

#include "formats/MsgIds.h"
#include "wizard/WizardNameRules.h"
#include "wizard/WizardText.h"

namespace orvo {
namespace {

// Runs tables of directory, group and folder names through the wizard's normalising and checking
// functions and compares the text or message number that comes back. The checkers get their rows
// as written, without normalising first, so each rule is seen on its own. A Message of 0 means the
// name is accepted. The last test covers number formatting, which shares nothing with the name
// rules.
const TLeadByteSet kNoLead;

TEST(WizardNameRules, DirectoriesAreNormalisedUntilStable) {
  struct Case { const char* in; const char* want; };
  const Case cases[] = {
      {"  C:\\Program Files\\App\\  ", "C:\\Program Files\\App"},
      {"C:/a//b///c/", "C:\\a\\b\\c"},
      {"\\\\\\server\\\\share\\", "\\\\server\\share"},
      {"C:\\\\", "C:\\"},
      {" C:\\a\\ \\ ", "C:\\a"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeDirName(c.in, kNoLead), c.want) << c.in;
}

TEST(WizardNameRules, EachBadDirectoryGetsItsMessage) {
  // 3 + 237 = 240 characters, the longest path accepted; the second row adds one more.
  const std::string len240 = "C:\\" + std::string(237, 'a');
  struct Case { std::string in; bool unc, root; int want; };
  const Case cases[] = {
      {len240, false, false, 0},
      {len240 + "b", false, false, msgDirNameTooLong},
      {"\\\\server\\share", false, false, msgToUNCPathname},
      {"\\\\server\\share", true, false, 0},
      {"\\\\server", true, false, msgInvalidPath},
      {"C:", false, false, msgInvalidPath},
      {"C:\\", false, false, msgInvalidPath},
      {"C:\\", false, true, 0},
      {"1:\\x", false, false, msgInvalidPath},
      {"c:\\lower", false, false, 0},
      {"C:x\\y", false, false, msgInvalidPath},
      {"C:\\a\\..\\b", false, false, msgInvalidDirName},
      {"C:\\a\\ . \\b", false, false, msgInvalidDirName},
      {"C:\\a \\b", false, false, msgInvalidDirName},
      {"C:\\a\tb", false, false, msgInvalidDirName},
      {"C:\\a*b", false, false, msgBadDirName},
      {"C:\\a\"b", false, false, msgBadDirName},
      {"C:\\a:b", false, false, msgBadDirName},
  };
  for (const auto& c : cases) {
    const TNameProblem p = CheckDirName(c.in, {c.unc, c.root}, kNoLead);
    EXPECT_EQ(p.Message, c.want) << c.in;
    if (c.want == msgBadDirName) EXPECT_EQ(p.Arg, "/ : * ? \" < > |");
  }
  // The root ends in a backslash; for a network path it includes the share.
  EXPECT_EQ(DirNameDriveRoot("C:\\a\\b", kNoLead), "C:\\");
  EXPECT_EQ(DirNameDriveRoot("\\\\srv\\share\\x", kNoLead), "\\\\srv\\share\\");
}

TEST(WizardNameRules, EachBadGroupGetsItsMessage) {
  struct Case { std::string in; int want; };
  // A part that is just . or .. is refused, but leading dots before other text pass.
  const Case cases[] = {
      {std::string(120, 'g'), 0},
      {std::string(121, 'g'), msgGroupNameTooLong},
      {"", msgMustEnterGroupName},
      {"..\\..\\Startup", msgInvalidGroupName},  // would leave the Start menu folder
      {"..", msgInvalidGroupName},
      {"Apps\\.\\X", msgInvalidGroupName},
      {"Orvo \\Demo", msgInvalidGroupName},
      {"Or\x01vo", msgInvalidGroupName},
      {"Orvo*Demo", msgBadGroupName},
      {"Orvo\\Demo Tools", 0},
      {"...Dots first", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckGroupName(c.in, kNoLead).Message, c.want) << c.in;
  // Slashes alone normalise to an empty name, which CheckGroupName then answers with
  // msgMustEnterGroupName.
  EXPECT_EQ(NormalizeGroupName(" //\\Orvo//Demo\\\\ ", kNoLead), "Orvo\\Demo");
  EXPECT_EQ(NormalizeGroupName("///", kNoLead), "");
}

TEST(WizardNameRules, NewFolderNames) {
  // The flag picks the message family: false for directories, true for groups. A separator is a
  // bad character here, since this is one name and not a path.
  EXPECT_EQ(CheckNewFolderName("  ", false).Message, msgInvalidDirName);
  EXPECT_EQ(CheckNewFolderName("..", true).Message, msgInvalidGroupName);
  EXPECT_EQ(CheckNewFolderName("a\\b", false).Message, msgBadDirName);
  EXPECT_EQ(CheckNewFolderName("a/b", true).Message, msgBadGroupName);
  EXPECT_EQ(CheckNewFolderName("New Folder", false).Message, 0);
}

TEST(WizardText, SizesAreRoundedUpAndGrouped) {
  EXPECT_EQ(GroupDigits(0, ','), "0");
  EXPECT_EQ(GroupDigits(1234567, ','), "1,234,567");
  EXPECT_EQ(GroupDigits(123, '.'), "123");
  // The value counts tenths: 12345 is 1234 and 5 tenths, and 3 still gets its leading zero.
  EXPECT_EQ(FormatTenths(12345, ',', '.'), "1,234.5");
  EXPECT_EQ(FormatTenths(3, ',', '.'), "0.3");
}

}  // namespace
}  // namespace orvo
