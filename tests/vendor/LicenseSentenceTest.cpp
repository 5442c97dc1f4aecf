// The license page's mode from the parameters and the acceptance sentence's
// split at its two link markers.
#include <gtest/gtest.h>

#include "vendor/LicenseSentence.h"

namespace orvo {
namespace {

TEST(LicenseSentence, SplitsAtTheMarkersOrKeepsTheWholeSentence) {
  struct Case {
    const wchar_t* sentence;
    const wchar_t* before;
    const wchar_t* between;
    const wchar_t* after;
    bool links;
  } cases[] = {
      {L"Yes, I accept the %s1 and the %s2", L"Yes, I accept the ", L" and the ", L"", true},
      {L"I accept the %s1 and the %s2.", L"I accept the ", L" and the ", L".", true},
      {L"%s1%s2", L"", L"", L"", true},
      {L"No markers at all", L"No markers at all", L"", L"", false},
      {L"Only the first %s1 here", L"Only the first %s1 here", L"", L"", false},
      {L"Only the second %s2 here", L"Only the second %s2 here", L"", L"", false},
      {L"Backwards %s2 then %s1", L"Backwards %s2 then %s1", L"", L"", false},
      // A "%s2" before "%s1" is out of order even when another follows.
      {L"a %s2 b %s1 c %s2", L"a %s2 b %s1 c %s2", L"", L"", false},
      {L"", L"", L"", L"", false},
      {L"%s", L"%s", L"", L"", false},
  };
  for (const Case& c : cases) {
    const TAcceptanceSentence s = SplitAcceptanceSentence(c.sentence);
    EXPECT_EQ(s.Before, c.before) << c.sentence;
    EXPECT_EQ(s.Between, c.between) << c.sentence;
    EXPECT_EQ(s.After, c.after) << c.sentence;
    EXPECT_EQ(s.HasLinks, c.links) << c.sentence;
  }
}

TEST(LicenseSentence, TheModeComesFromTheFirstUpgradeParameter) {
  struct Case {
    std::vector<std::string> params;
    TLicenseMode mode;
  } cases[] = {
      {{"setup.exe"}, lmFresh},
      {{"setup.exe", "/upgrade"}, lmHotfix},
      {{"setup.exe", "/UpGrade=2"}, lmUpdate},
      {{"setup.exe", "/upgrade=1"}, lmHotfix},
      {{"setup.exe", "/upgradeX=2"}, lmUpdate},
      {{"setup.exe", "/SILENT", "/upgrade"}, lmHotfix},
      // Only a parameter that begins with it counts, and only the first.
      {{"setup.exe", "x/upgrade=2"}, lmFresh},
      {{"setup.exe", "/upgrade", "/upgrade=2"}, lmHotfix},
      // The program's own name is not a parameter.
      {{"/upgrade=2"}, lmFresh},
      {{}, lmFresh},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& p : c.params) shown += p + " ";
    EXPECT_EQ(LicenseModeFromParams(c.params), c.mode) << shown;
  }
}

}  // namespace
}  // namespace orvo
