// License and information files become the texts the wizard expects: RTF as
// it is, plain text as UTF-8 with CR LF line breaks; what is neither is refused.
#include <gtest/gtest.h>

#include "WizardTexts.h"
#include "base/Exception.h"

namespace orvo::pack {
namespace {

// A row expects either `stored` or `error`, and an empty `stored` selects the second. So a row
// cannot say that a file is accepted and gives an empty text; files without text are refused in
// any case.
struct TTextCase {
  const char* name;
  std::string bytes;
  // Whether the file is named as RTF. It matters for content that is not RTF: such a file is
  // refused when true and read as plain text when false. RTF content is recognised either way.
  bool rtfName;
  std::string stored;  // empty: refused with `error`
  std::string error;
};

TEST(WizardTexts, FilesBecomeTheStoredText) {
  // The bare LF before the closing brace is there on purpose: handled as plain text it would
  // become CR LF, so an equal result shows that RTF is not touched.
  const std::string rtf = "{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Arial;}}\\f0 Licen\\'e7e\\par\n}";
  // Rows with zero bytes pass a length, since a plain literal would end at the first zero. In the
  // UTF-16LE row the 8 bytes are the mark, G, U+00FC and LF; they become G, C3 BC and CR LF.
  // Literals are split before an "e" because a hex escape would take that letter in as another
  // digit.
  const TTextCase cases[] = {
      {"plain LF text", "Line 1\nLine 2\n", false, "Line 1\r\nLine 2\r\n", ""},
      {"CR LF kept, lone CR made CR LF", "a\r\nb\rc", false, "a\r\nb\r\nc", ""},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e", false, "Gr\xC3\xBC\xC3\x9F" "e", ""},
      {"UTF-16LE with a byte order mark", std::string("\xFF\xFEG\0\xFC\0\n\0", 8), false, "G\xC3\xBC\r\n", ""},
      {"UTF-16BE with a byte order mark", std::string("\xFE\xFF\0G\0\xFC", 6), false, "G\xC3\xBC", ""},
      {"RTF kept byte for byte", rtf, true, rtf, ""},
      {"RTF content in a .txt file is RTF", rtf, false, rtf, ""},
      {"RTF after a UTF-8 byte order mark", "\xEF\xBB\xBF" + rtf, true, rtf, ""},
      {"a .rtf file that is not RTF", "just text", true, "", "w: not an RTF file (it does not begin with \"{\\rtf\")"},
      {"Latin-1 bytes", "Licen\xE7" "e", false, "", "w: neither RTF nor UTF-8 text (save it as UTF-8, or as RTF)"},
      {"empty", "", false, "", "w: the file is empty"},
      {"only a byte order mark", "\xEF\xBB\xBF", false, "", "w: the file is empty"},
      {"a zero byte", std::string("a\0b", 3), false, "", "w: the text contains a zero character"},
      {"odd UTF-16", std::string("\xFF\xFE" "a", 3), false, "", "w: UTF-16 text with an odd number of bytes"},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.stored.empty()) {
      EXPECT_EQ(WizardText(c.bytes, c.rtfName, "w"), c.stored);
      continue;
    }
    try {
      WizardText(c.bytes, c.rtfName, "w");
      // Records a failure without leaving the loop, so the remaining rows still run.
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
  }
}

// The second argument is the place in the project that gave the name; it comes first in the
// message, before the path in quotes.
TEST(WizardTexts, AnUnreadableFileIsNamed) {
  try {
    ReadWizardText("/nonexistent/license.txt", "p.json: Header.LicenseFile");
    ADD_FAILURE() << "accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "p.json: Header.LicenseFile: cannot read \"/nonexistent/license.txt\"");
  }
}

}  // namespace
}  // namespace orvo::pack
