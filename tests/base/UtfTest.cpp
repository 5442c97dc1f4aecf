/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, including input that is not
 * valid.
 */
#include "base/Utf.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(Utf, RoundTripsBmpAndSupplementaryCharacters) {
  const std::string s = "Deutsch \xC3\xA4 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80";
  std::u16string w = Utf8ToUtf16(s);
  // "Deutsch " fills units 0 to 7. The final character, U+1F600, becomes the pair D83D DE00, hence
  // the check on the last unit.
  EXPECT_EQ(w[8], u'\u00E4');
  EXPECT_EQ(w.back(), 0xDE00);
  EXPECT_EQ(Utf16ToUtf8(w), s);
}

TEST(Utf, MalformedInputBecomesReplacementCharacters) {
  // The literal is split because b is a hex digit and would otherwise join the \xAF escape. Each
  // bad byte gives its own U+FFFD.
  EXPECT_EQ(Utf8ToUtf16("a\xC0\xAF" "b"), std::u16string(u"a\uFFFD\uFFFDb"));  // overlong
  EXPECT_EQ(Utf8ToUtf16("\xE6\x97"), std::u16string(u"\uFFFD\uFFFD"));        // truncated
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), std::u16string(u"\uFFFD\uFFFD\uFFFD"));  // surrogate
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace orvo
