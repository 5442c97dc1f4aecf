// The platform-free parts of the toolbar installation: the outcome text, the
// downloaded file's name and its refusals, the progress figures and the
// C-style templates filled from package texts.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "vendor/DownloadFileName.h"
#include "vendor/DownloadProgress.h"
#include "vendor/ToolbarOutcome.h"

using namespace orvo;

TEST(ToolbarOutcome, Texts) {
  struct Case {
    TToolbarOutcome outcome;
    // Bits 0 to 4 each add one word, lowest bit first: 0x11 is bits 0 and 4, hence toolbarpresent,
    // then iebelowminversion. Higher bits add nothing, and for the two offered outcomes 0x1F
    // leaves the text bare.
    uint32_t reasons;
    const char* value;
  } cases[] = {
      {TToolbarOutcome::Installed, 0x1F, "google-toolbar:offered-installed"},
      {TToolbarOutcome::NotInstalled, 0x1F, "google-toolbar:offered-notinstalled"},
      {TToolbarOutcome::NotOffered, 0, "google-toolbar:notoffered"},
      {TToolbarOutcome::NotOffered, 0x11, "google-toolbar:notoffered;toolbarpresent;iebelowminversion"},
      {TToolbarOutcome::NotOffered, 0x0E, "google-toolbar:notoffered;accessdenied;ienotdefaultbrowser;bhodisabled"},
      {TToolbarOutcome::NotOffered, 0xFFFFFFE0u, "google-toolbar:notoffered"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToolbarInstallInfo(c.outcome, c.reasons), c.value) << c.reasons;
}

TEST(DownloadFileName, LastPartOfTheAddress) {
  EXPECT_EQ(DownloadFileNameOf("http://h/tb/GoogleToolbarInstaller_pt-br.exe"), "GoogleToolbarInstaller_pt-br.exe");
  EXPECT_EQ(DownloadFileNameOf("http://h/tb/"), "");
  // Backslashes do not separate parts here, so they survive in the name, and it is IsPlainFileName
  // that refuses it.
  EXPECT_EQ(DownloadFileNameOf("http://h/a\\..\\..\\x.exe"), "a\\..\\..\\x.exe");
  // An overlong name is cut to the limit at this stage, not refused.
  EXPECT_EQ(DownloadFileNameOf("http://h/" + std::string(3000, 'a')).size(), kMaxDownloadFileName);
}

TEST(DownloadFileName, OnlyPlainNames) {
  struct Case {
    // Device names match in any case and with an extension, so con.exe is refused while COM0 and
    // CONSOLE pass. A colon would mean a drive or a stream, and Windows drops a trailing dot or
    // space, so the file created would not bear the name that was checked.
    const char* name;
    bool plain;
  } cases[] = {
      {"GoogleToolbarInstaller_en.exe", true}, {"setup 1.2.exe", true}, {"COM0.exe", true}, {"CONSOLE.exe", true},
      {"", false}, {".", false}, {"..", false}, {"a\\..\\..\\x.exe", false}, {"..\\x.exe", false}, {"a/b", false},
      {"C:x.exe", false}, {"x.exe:stream", false}, {"CON", false}, {"con.exe", false}, {"Nul", false},
      {"aux.txt", false}, {"com1", false}, {"LPT9.exe", false}, {"prn", false}, {"x.exe?y=1", false},
      {"x*.exe", false}, {"a<b", false}, {"a|b", false}, {"a\"b", false}, {"x.exe.", false}, {"x.exe ", false},
      {"a\tb", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
  EXPECT_FALSE(IsPlainFileName(std::string(kMaxDownloadFileName + 1, 'a')));
}

TEST(DownloadProgress, Figures) {
  struct Case {
    // The rate uses whole seconds: 5120 bytes in 2500 ms count as 2 s, giving 2560 a second and 2
    // s for the other 5120. The bar counts in units of 1024 bytes, so a total of 10240 gives a
    // maximum of 10.
    int64_t received, total, elapsedMs;
    bool reported;
    int64_t percent, rate, remaining;
    const char* remainingText;
    int barMax, barPos;
  } cases[] = {
      {0, 1000, 999, false, 0, 0, 0, "", 0, 0},          // less than a second
      {500, 0, 5000, false, 0, 0, 0, "", 0, 0},          // no total
      {500, -1, 5000, false, 0, 0, 0, "", 0, 0},         // no length given
      {0, 10240, 1000, true, 0, 0, 10240, "02:50:40", 10, 0},  // nothing yet: rate counts as 1
      {5120, 10240, 2500, true, 50, 2560, 2, "00:00:02", 10, 5},
      {20000, 10240, 2000, true, 100, 10000, 0, "00:00:00", 10, 10},  // more than announced
      // 5 GB of 10 GB after 100 s: sizes beyond 32 bits.
      {5368709120LL, 10737418240LL, 100000, true, 50, 53687091, 100, "00:01:40", 10485760, 5242880},
  };
  for (const Case& c : cases) {
    TDownloadFigures f;
    EXPECT_EQ(ComputeDownloadFigures(c.received, c.total, c.elapsedMs, f), c.reported) << c.received;
    // A case that is not reported has no figures to compare; the zeros in its row only fill the
    // fields.
    if (!c.reported) continue;
    EXPECT_EQ(f.Percent, c.percent) << c.received;
    EXPECT_EQ(f.BytesPerSecond, c.rate) << c.received;
    EXPECT_EQ(f.RemainingSeconds, c.remaining) << c.received;
    EXPECT_EQ(f.RemainingText, c.remainingText) << c.received;
    EXPECT_EQ(f.BarMax, c.barMax) << c.received;
    EXPECT_EQ(f.BarPosition, c.barPos) << c.received;
  }
  // A total past the bar's range stays within it.
  TDownloadFigures f;
  // Half of INT64_MAX rounds down, so the share is just under 50 and gives 49. Multiplying the
  // received bytes by 100 in 64 bits would overflow here.
  ASSERT_TRUE(ComputeDownloadFigures(INT64_MAX / 2, INT64_MAX, 1000, f));
  EXPECT_EQ(f.BarMax, INT_MAX);
  EXPECT_EQ(f.Percent, 49);
}

TEST(DownloadProgress, CStyleTemplates) {
  struct Case {
    // %s and %d alike take the next value as text, and %% gives one percent sign. In the third row
    // five %s meet three values, so the last two leave just the blanks before them.
    const char* templ;
    const char* result;
  } cases[] = {
      {"%s%% done, %s remaining (%s)", "50% done, 00:00:02 remaining (2.5 KB)"},
      {"(%s error %d)", "(50 error 00:00:02)"},
      {"%n%x%s %s %s %s %s", "%n%x50 00:00:02 2.5 KB  "},  // no format engine: unknown ones stay, extra ones empty
      {"100%", "100%"},
  };
  for (const Case& c : cases) EXPECT_EQ(FillCStyleTemplate(c.templ, {"50", "00:00:02", "2.5 KB"}), c.result) << c.templ;
}
