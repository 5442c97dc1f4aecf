#include "vendor/ToolbarLanguage.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(ToolbarLanguage, CodeFromLanguageName) {
  const struct { const char* name; const char* code; } cases[] = {
      {"cz", "zh-CN"}, {"zh", "zh-TW"}, {"pt", "pt-BR"},
      // exact comparisons: other spellings stay as they are
      {"CZ", "CZ"}, {"pt-BR", "pt-BR"}, {"zh-TW", "zh-TW"}, {"de", "de"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ToolbarLanguageCode(c.name), c.code) << c.name;
}

TEST(ToolbarLanguage, FallbackKeepsListedCodesOnly) {
  const struct { const char* code; const char* packaged; const char* download; const char* want; } cases[] = {
      {"de", "de;fr", "", "de"},         // packaged list
      {"fr", "", "en;fr;it", "fr"},      // download list
      {"pt", "", "pt-BR;", "pt-BR"},     // "pt" becomes "pt-BR" here too
      {"pt", "pt;", "", "en"},           // ... and is then looked up as "pt-BR"
      {"zh-cn", "", "zh-CN", "zh-cn"},   // case-insensitive, the code's case kept
      {"DE", "de", "", "DE"},
      {"ru", "de;fr", "en;it", "en"},    // in neither list
      {"", "de", "en", "en"},            // no code at all
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToolbarLanguageWithFallback(c.code, c.packaged, c.download), c.want) << c.code;
}

TEST(ToolbarLanguage, EastAsianCodes) {
  for (const char* code : {"ja", "ko", "zh-CN", "zh-TW", "JA", "zh-tw"})
    EXPECT_TRUE(IsEastAsianToolbarLanguage(code)) << code;
  for (const char* code : {"en", "de", "pt-BR", "zh-HK", ""})
    EXPECT_FALSE(IsEastAsianToolbarLanguage(code)) << code;
}

TEST(ToolbarLanguage, ReplaceLangNameEveryMarkerAnyCase) {
  const struct { const char* templ; const char* want; } cases[] = {
      {"http://x/<lang_name>/tb.exe", "http://x/pt-BR/tb.exe"},
      {"<LANG_NAME>-<Lang_Name>.bmp", "pt-BR-pt-BR.bmp"},
      {"<lang_name><lang_name>", "pt-BRpt-BR"},
      {"no marker", "no marker"},
      {"<lang_name", "<lang_name"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceLangName(c.templ, "pt-BR"), c.want) << c.templ;
  // a code that itself looks like a marker is not replaced again
  EXPECT_EQ(ReplaceLangName("a<lang_name>b", "<lang_name>"), "a<lang_name>b");
}

}  // namespace
}  // namespace orvo
