// The project keys of this folder's features: where the license and
// information texts come from, and whether a password also encrypts.
#include <gtest/gtest.h>

#include "ProjectFile.h"
#include "base/Exception.h"

namespace orvo::pack {
namespace {

// The three pieces go to different places and need different commas. `header` and `language`
// continue an open object, so they start with a comma; `top` stands before "LanguageEntries", so
// it ends with one.
std::string Project(const std::string& header, const std::string& top = "", const std::string& language = "") {
  return R"J({"Header": {"AppName": "A", "AppVerName": "A 1", "AppId": "A", "DefaultDirName": "x")J" + header + "}," +
         top + R"J("LanguageEntries": [{"Name": "en")J" + language + "}]}";
}

// Gives the message of the fault, or a fixed phrase when the project is accepted.
std::string ErrorOf(const std::string& text) {
  try {
    ParseProjectFile(text, "p.json");
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no error)";
}

// The header and each language keep their own file names. The language's InfoBeforeFile does not
// show up in the header's, and the header's LicenseFile is not copied down to the language.
TEST(ProjectFile, TextFilesPerPlace) {
  TProject p = ParseProjectFile(Project(R"J(, "LicenseFile": "l.rtf", "InfoAfterFile": "a.txt")J", "",
                                        R"J(, "InfoBeforeFile": "b.txt")J"),
                                "p.json");
  EXPECT_EQ(p.TextFiles.LicenseFile, "l.rtf");
  EXPECT_EQ(p.TextFiles.InfoBeforeFile, "");
  EXPECT_EQ(p.TextFiles.InfoAfterFile, "a.txt");
  ASSERT_EQ(p.Languages.size(), 1u);
  EXPECT_EQ(p.Languages[0].TextFiles.InfoBeforeFile, "b.txt");
  EXPECT_EQ(p.Languages[0].TextFiles.LicenseFile, "");
}

// The clash is reported at the file key, with the place it was found in, so the same rule gives
// "Header." for one and "LanguageEntries[0]." for the other.
TEST(ProjectFile, ATextAndItsFileAreNotBothGiven) {
  EXPECT_EQ(ErrorOf(Project(R"J(, "LicenseText": "x", "LicenseFile": "l.txt")J")),
            "p.json: Header.LicenseFile: give LicenseText or LicenseFile, not both");
  EXPECT_EQ(ErrorOf(Project("", "", R"J(, "InfoAfterText": "x", "InfoAfterFile": "a.txt")J")),
            "p.json: LanguageEntries[0].InfoAfterFile: give InfoAfterText or InfoAfterFile, not both");
  EXPECT_EQ(ErrorOf(Project(R"J(, "LicenseFile": 3)J")), "p.json: Header.LicenseFile: expected a string");
}

// Without the Encryption key the result follows the password: none gives false, one gives true. An
// explicit false keeps the password but leaves the data unencrypted, while an explicit true needs
// a password.
TEST(ProjectFile, APasswordEncryptsUnlessToldNot) {
  EXPECT_FALSE(ParseProjectFile(Project(""), "p.json").Encryption);
  EXPECT_TRUE(ParseProjectFile(Project("", R"J("Password": "pw",)J"), "p.json").Encryption);
  EXPECT_FALSE(ParseProjectFile(Project("", R"J("Password": "pw", "Encryption": false,)J"), "p.json").Encryption);
  EXPECT_EQ(ErrorOf(Project("", R"J("Encryption": true,)J")),
            "p.json: Encryption: the file data is encrypted with the package's password: give \"Password\"");
  // The string "no" is not taken for false; only a JSON Boolean will do.
  EXPECT_EQ(ErrorOf(Project("", R"J("Password": "pw", "Encryption": "no",)J")),
            "p.json: Encryption: expected true or false");
}

}  // namespace
}  // namespace orvo::pack
