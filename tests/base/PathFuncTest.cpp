/*
 * Tests the path functions on drive, UNC and double-byte paths. They work on byte strings and take
 * a set of lead bytes, which decides whether a 0x5C byte is a separator or the second half of a
 * character. Several cases therefore run the same bytes under kSjis and kNone and expect different
 * results. Positions and lengths count bytes, not characters.
 */
#include "base/PathFunc.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Code page 932 is Shift-JIS. The default-constructed kNone has no lead bytes, so each byte is a
// character of its own.
const TLeadByteSet kSjis = TLeadByteSet::ForCodePage(932);
const TLeadByteSet kNone;
// "表" in Shift-JIS: its trail byte is 0x5C, the backslash.
#define HYO "\x95\x5C"

// One path with the expected result of the five Extract functions. The lead set is a pointer so
// that rows can share the two constants above.
struct PartsCase {
  const char* path;
  const TLeadByteSet* lead;
  const char* drive;
  const char* filePath;
  const char* dir;
  const char* name;
  const char* ext;
};

TEST(PathFunc, SplitsDriveUncAndDoubleBytePaths) {
  // The directory drops the trailing separators that the file path keeps, except at a root:
  // "C:\a\\\b" gives "C:\a", but "C:\b.txt" gives "C:\". In the last two rows the bytes 0x82 0xA0
  // count as one drive letter under kSjis, so the separator after the colon is a root and stays;
  // under kNone the colon is the third character, there is no drive, and it is removed.
  const PartsCase cases[] = {
      {"C:\\a\\b.txt", &kNone, "C:", "C:\\a\\", "C:\\a", "b.txt", ".txt"},
      {"C:\\b.txt", &kNone, "C:", "C:\\", "C:\\", "b.txt", ".txt"},
      {"C:file", &kNone, "C:", "C:", "C:", "file", ""},
      {"C:", &kNone, "C:", "C:", "C:", "", ""},
      {"\\\\server\\share\\file", &kNone, "\\\\server\\share", "\\\\server\\share\\", "\\\\server\\share", "file", ""},
      {"\\\\server\\share", &kNone, "\\\\server\\share", "\\\\server\\share", "\\\\server\\share", "", ""},
      {"\\\\server", &kNone, "\\\\server", "\\\\server", "\\\\server", "", ""},
      {"//srv/sh/d/f.e", &kNone, "//srv/sh", "//srv/sh/d/", "//srv/sh/d", "f.e", ".e"},
      {"\\dir\\f.x", &kNone, "", "\\dir\\", "\\dir", "f.x", ".x"},
      {"\\f", &kNone, "", "\\", "\\", "f", ""},
      {"a/b/c", &kNone, "", "a/b/", "a/b", "c", ""},
      {"dir\\", &kNone, "", "dir\\", "dir", "", ""},
      {"C:\\a\\\\\\b", &kNone, "C:", "C:\\a\\\\\\", "C:\\a", "b", ""},
      {"C:\\a.b\\c", &kNone, "C:", "C:\\a.b\\", "C:\\a.b", "c", ""},
      {"C:\\a\\.cfg", &kNone, "C:", "C:\\a\\", "C:\\a", ".cfg", ".cfg"},
      {"", &kNone, "", "", "", "", ""},
      // A trail byte 0x5C is part of its character, not a separator.
      {"C:\\" HYO, &kSjis, "C:", "C:\\", "C:\\", HYO, ""},
      {"C:\\" HYO, &kNone, "C:", "C:\\\x95\\", "C:\\\x95", "", ""},
      {HYO "\\f.t", &kSjis, "", HYO "\\", HYO, "f.t", ".t"},
      {"C:\\" HYO ".t", &kSjis, "C:", "C:\\", "C:\\", HYO ".t", ".t"},
      // "X:" where X is a double-byte character.
      {"\x82\xA0:\\a", &kSjis, "\x82\xA0:", "\x82\xA0:\\", "\x82\xA0:\\", "a", ""},
      {"\x82\xA0:\\a", &kNone, "", "\x82\xA0:\\", "\x82\xA0:", "a", ""},
  };
  for (const auto& c : cases) {
    const TLeadByteSet& lead = *c.lead;
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFileDrive(c.path, lead), c.drive);
    EXPECT_EQ(ExtractFilePath(c.path, lead), c.filePath);
    EXPECT_EQ(ExtractFileDir(c.path, lead), c.dir);
    EXPECT_EQ(ExtractFileName(c.path, lead), c.name);
    EXPECT_EQ(ExtractFileExt(c.path, lead), c.ext);
  }
}

TEST(PathFunc, DrivePartWithSignificantSeparator) {
  // With true, the separator after the drive counts as part of it: "C:\" is 3 bytes, "C:" is 2. A
  // lone leading separator counts as 1 or 0 in the same way.
  EXPECT_EQ(PathDrivePartLengthEx("C:\\x", true), 3u);
  EXPECT_EQ(PathDrivePartLengthEx("C:\\x", false), 2u);
  EXPECT_EQ(PathDrivePartLengthEx("\\x", true), 1u);
  EXPECT_EQ(PathDrivePartLengthEx("\\x", false), 0u);
  EXPECT_EQ(PathDrivePartLengthEx("\\:stream", false), 0u);  // "\:" is not a drive
  EXPECT_EQ(PathDrivePartLengthEx("\\\\s\\sh\\x", true), 6u);  // UNC: no separator added
  EXPECT_EQ(PathDrivePartLengthEx("\\\\s\\\\sh", true), 7u);   // doubled separator before the share
  // True includes the separators before the name, false stops in front of them: "C:\a\\" is 6
  // bytes and "C:\a" is 4.
  EXPECT_EQ(PathPathPartLength("C:\\a\\\\b", true), 6u);
  EXPECT_EQ(PathPathPartLength("C:\\a\\\\b", false), 4u);
}

// One input with the results of adding a separator, removing the trailing ones, and removing them
// while keeping a root intact.
struct SlashCase {
  const char* in;
  const TLeadByteSet* lead;
  const char* add;
  const char* remove;
  const char* removeUnlessRoot;
};

TEST(PathFunc, AddsAndRemovesTrailingSeparators) {
  // An empty path stays empty, since adding a separator would turn it into the root. "C:\\\" shows
  // how the two removals differ: one leaves "C:", which no longer names the root, the other keeps
  // "C:\". A UNC share gets no such treatment and loses its trailing separators in both.
  const SlashCase cases[] = {
      {"", &kNone, "", "", ""},
      {"C:", &kNone, "C:\\", "C:", "C:"},
      {"C:\\\\\\", &kNone, "C:\\\\\\", "C:", "C:\\"},
      {"\\", &kNone, "\\", "", "\\"},
      {"C:\\a\\", &kNone, "C:\\a\\", "C:\\a", "C:\\a"},
      {"a/", &kNone, "a/", "a", "a"},
      {"\\\\server\\share\\\\", &kNone, "\\\\server\\share\\\\", "\\\\server\\share", "\\\\server\\share"},
      {"C:\\" HYO, &kSjis, "C:\\" HYO "\\", "C:\\" HYO, "C:\\" HYO},
      {"C:\\" HYO, &kNone, "C:\\" HYO, "C:\\\x95", "C:\\\x95"},
      {HYO "\\\\", &kSjis, HYO "\\\\", HYO, HYO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(AddBackslash(c.in, *c.lead), c.add);
    EXPECT_EQ(RemoveBackslash(c.in, *c.lead), c.remove);
    EXPECT_EQ(RemoveBackslashUnlessRoot(c.in, *c.lead), c.removeUnlessRoot);
  }
}

TEST(PathFunc, ChangeFileExtOnlyTouchesTheNamePart) {
  // The dot in "a.b" belongs to a folder, so ".x" is appended to the name instead of replacing
  // from that dot. An empty extension removes just the last one.
  EXPECT_EQ(ChangeFileExt("C:\\a.b\\c", ".x"), "C:\\a.b\\c.x");
  EXPECT_EQ(ChangeFileExt("C:\\a\\b.txt", ".log"), "C:\\a\\b.log");
  EXPECT_EQ(ChangeFileExt("a.tar.gz", ""), "a.tar");
  EXPECT_EQ(ChangeFileExt("C:\\" HYO ".t", ".u", kSjis), "C:\\" HYO ".u");
}

TEST(PathFunc, NormalizesSlashesKeepingTheUncStart) {
  // Runs of separators shrink to one backslash, except at the start, where two are kept and a
  // third is dropped. The final separator survives.
  EXPECT_EQ(PathNormalizeSlashes("a//b\\\\c/"), "a\\b\\c\\");
  EXPECT_EQ(PathNormalizeSlashes("//server/share"), "\\\\server\\share");
  EXPECT_EQ(PathNormalizeSlashes("\\\\\\server"), "\\\\server");
  EXPECT_EQ(PathNormalizeSlashes("C:" HYO "\\f", kSjis), "C:" HYO "\\f");
  // Without lead bytes the 0x5C of the character is a separator too and merges with the one after
  // it, which damages the name.
  EXPECT_EQ(PathNormalizeSlashes("C:" HYO "\\f", kNone), "C:\x95\\f");
}

TEST(PathFunc, SearchesByWholeCharacters) {
  EXPECT_EQ(PathPos('\\', HYO, kSjis), std::string_view::npos);
  EXPECT_EQ(PathPos('\\', HYO, kNone), 1u);
  EXPECT_EQ(PathLastDelimiter("\\:", "C:\\a" HYO, kSjis), 2u);
  EXPECT_EQ(PathLastDelimiter("\\:", "C:\\a" HYO, kNone), 5u);
  EXPECT_EQ(PathLastChar(""), std::string_view::npos);
  EXPECT_EQ(PathLastChar("ab"), 1u);
  // The result is the offset where the last character starts, so a double-byte one at offsets 1
  // and 2 gives 1.
  EXPECT_EQ(PathLastChar("a" HYO, kSjis), 1u);
  EXPECT_EQ(PathLastChar("a\x95", kSjis), 1u);  // a lone lead byte at the end is one character
}

TEST(PathFunc, LowercasesOnlyAsciiLettersOfSingleByteCharacters) {
  // 0x82 0x41: a double-byte character whose trail byte is "A".
  EXPECT_EQ(PathLowercase("C:\\ABC\x82\x41Z\xC4", kSjis), "c:\\abc\x82\x41z\xC4");
  // With no lead bytes 0x41 is a plain "A" and becomes 0x61. Under kSjis the same change would
  // produce another character, which is why PathSame below keeps the two apart.
  EXPECT_EQ(PathLowercase("\x82\x41", kNone), "\x82\x61");
  EXPECT_TRUE(PathSame("C:\\Program Files\\APP", "c:\\program files\\app"));
  EXPECT_FALSE(PathSame("\x82\x41", "\x82\x61", kSjis));
  // Case is folded before comparing; by raw bytes "a" (0x61) would come after "B" (0x42).
  EXPECT_LT(PathCompare("a", "B"), 0);
  EXPECT_GT(PathCompare("\xE0", "a"), 0);  // bytes compare unsigned
}

}  // namespace
}  // namespace orvo
