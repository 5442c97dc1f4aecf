/*
 * Runs the path and file helpers against real files in a temporary directory that each file test
 * creates for itself. The existence tests and the rename test are tables of cases, with
 * SCOPED_TRACE naming the failing row. The rename test opens a file, renames it through its
 * handle, writes once more and then reads the target back. The case-folding test touches no files
 * and checks accented letters only under code page 1252.
 */
#include "win/FileFunc.h"

#include <gtest/gtest.h>

#include "../TestTempDir.h"
#include "win/File.h"

namespace orvo {
namespace {

TEST(FileFunc, ExistenceTestsIgnoreTrailingSeparators) {
  test::TTempDir dir;
  { TFile f(dir.File("f.txt"), FileCreateMode::CreateAlways, FileAccessMode::Write, FileShareMode::None); }
  // The three flags are the expected answers for "exists at all", "is a file" and "is a
  // directory".
  struct Case { std::string path; bool any, file, dir; };
  const Case cases[] = {
      {dir.Path(), true, false, true},
      {dir.Path() + "\\\\", true, false, true},
      {dir.File("f.txt"), true, true, false},
      {dir.File("missing"), false, false, false},
      {"C:\\", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileOrDirExists(c.path), c.any);
    EXPECT_EQ(FileExists(c.path), c.file);
    EXPECT_EQ(DirExists(c.path), c.dir);
    EXPECT_EQ(DirExistsAndIsNotReparsePoint(c.path), c.dir);
  }
}

TEST(FileFunc, ExpandAndShortNames) {
  test::TTempDir dir;
  // Neither "a" nor "b" exists: the ".." is resolved from the text alone.
  EXPECT_EQ(PathExpand(dir.Path() + "\\a\\..\\b"), dir.Path() + "\\b");
  // A path that doesn't exist comes back unchanged.
  EXPECT_EQ(GetShortName(dir.File("does-not-exist")), dir.File("does-not-exist"));
  // The volume may have no short names, so the test asks only for a usable directory path, not for
  // a particular form.
  std::string shortName = GetShortName(dir.Path());
  EXPECT_FALSE(shortName.empty());
  EXPECT_TRUE(DirExists(shortName));
}

}  // namespace
}  // namespace orvo

#include "win/AnsiPathFunc.h"

namespace orvo {
namespace {

TEST(FileFunc, RenameOpenFileTakesAFreeNameAndLeavesATakenOneAlone) {
  ASSERT_TRUE(CanRenameOpenFile());  // Wine has it, as every system since Vista
  struct Case {
    const char* name;
    bool targetExists;
  } cases[] = {{"free name", false}, {"taken name", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TTempDir dir;
    const std::string from = dir.File("ov-1.tmp"), to = dir.File("Target.txt");
    if (c.targetExists) {
      TFile t(to, FileCreateMode::CreateNew, FileAccessMode::Write, FileShareMode::None);
      t.Write("old", 3);
    }
    {
      // Renaming through a handle needs delete access on it, hence WriteDelete.
      TFile f(from, FileCreateMode::CreateNew, FileAccessMode::WriteDelete, FileShareMode::None);
      f.Write("new", 3);
      // A marker value, so that an error code left by an earlier call can't satisfy the check
      // below.
      SetLastError(0xDEADBEEF);
      const bool ok = RenameOpenFile(f.Handle(), to);
      EXPECT_EQ(ok, !c.targetExists);
      if (!ok) EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
      f.Write("!", 1);  // the handle stays usable
    }
    EXPECT_EQ(FileExists(from), c.targetExists);
    char buf[8] = {};
    TFile r(to, FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::Read);
    // "new!" shows that the write after the rename went into the renamed file. With a taken name
    // the target keeps "old" and the "!" goes into the source file.
    EXPECT_EQ(std::string(buf, r.Read(buf, sizeof buf)), c.targetExists ? "old" : "new!");
  }
}

TEST(AnsiPathFunc, FoldsByTheAnsiCodePage) {
  EXPECT_EQ(PathLowercaseAnsi("C:\\PROGRAM Files\\App"), "c:\\program files\\app");
  EXPECT_EQ(PathCompareAnsi("C:\\X", "c:\\x"), 0);
  // By byte value "B" (0x42) would come before "a" (0x61); folding the case first puts "a" first.
  EXPECT_LT(PathCompareAnsi("a", "B"), 0);
  if (GetACP() == 1252) {
    // "Ä" (0xC4) lowers to "ä" (0xE4) in the western code page.
    EXPECT_EQ(PathLowercaseAnsi("\xC4"), "\xE4");
    EXPECT_EQ(PathCompareAnsi("C:\\\xC4", "c:\\\xE4"), 0);
  }
}

}  // namespace
}  // namespace orvo
