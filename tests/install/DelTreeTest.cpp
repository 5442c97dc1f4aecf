/*
 * Runs the file-removal helpers against real temporary folders and looks at what is left on disk.
 * Most DelTree cases build the same small tree with MakeTree, then vary the flags, the pattern or
 * the callbacks. A result of false means that something could not be removed, so the tests check
 * the result and the remaining files separately. The linked-folder case depends on a Wine function
 * and is skipped where no link can be made. The later tests cover the empty-folder check, delayed
 * deletion and the PIF flag.
 */
#include "install/DelTree.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "TestFolder.h"
#include "base/PathFunc.h"
#include "install/PifFile.h"
#include "win/FileFunc.h"
#include "win/SystemFunc.h"

namespace orvo {
namespace {

// root\a.txt, root\b.log (read-only), root\sub\c.txt, root\sub.txt\d.txt
void MakeTree(const TTestFolder& dir) {
  dir.WriteFile("a.txt", "a");
  dir.WriteFile("b.log", "b");
  // Windows refuses to delete a read-only file, so this one goes only if DelTree clears the
  // attribute first.
  SetFileAttributesA((dir / "b.log").c_str(), FILE_ATTRIBUTE_READONLY);
  CreateDirectoryA((dir / "sub").c_str(), nullptr);
  dir.WriteFile("sub\\c.txt", "c");
  // A folder whose name matches *.txt, so that a pattern can hit a directory as well as a file.
  CreateDirectoryA((dir / "sub.txt").c_str(), nullptr);
  dir.WriteFile("sub.txt\\d.txt", "d");
}

TEST(DelTree, DeletesAWholeTreeIncludingReadOnlyFiles) {
  TTestFolder dir;
  std::string root = dir / "root";
  CreateDirectoryA(root.c_str(), nullptr);
  WriteWholeFile(root + "\\a.txt", "a");
  WriteWholeFile(root + "\\ro.txt", "r");
  SetFileAttributesA((root + "\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  CreateDirectoryA((root + "\\sub").c_str(), nullptr);
  WriteWholeFile(root + "\\sub\\c.txt", "c");
  // The first flag says that the path is a directory to remove itself, not a pattern; the last one
  // lets subdirectories go too.
  EXPECT_TRUE(DelTree(root, true, true, true));
  EXPECT_FALSE(FileOrDirExists(root));
  // A missing directory: nothing to list, and its removal fails.
  EXPECT_FALSE(DelTree(root, true, true, true));
}

TEST(DelTree, WithoutSubdirectoriesTheDirectoryStays) {
  TTestFolder dir;
  MakeTree(dir);
  // Both subfolders stay, so removing the directory itself fails and the result is false although
  // its files are gone.
  EXPECT_FALSE(DelTree(dir.Path(), true, true, false));  // the directory is not empty
  EXPECT_FALSE(FileOrDirExists(dir / "a.txt"));
  EXPECT_FALSE(FileOrDirExists(dir / "b.log"));
  EXPECT_TRUE(FileOrDirExists(dir / "sub\\c.txt"));
}

TEST(DelTree, APatternDeletesOnlyMatchingEntries) {
  TTestFolder dir;
  MakeTree(dir);
  // With a pattern the containing folder is not removed, so the entries that stay do not turn the
  // result into false.
  EXPECT_TRUE(DelTree(dir / "*.txt", false, true, false));
  EXPECT_FALSE(FileOrDirExists(dir / "a.txt"));
  EXPECT_TRUE(FileOrDirExists(dir / "b.log"));
  EXPECT_TRUE(FileOrDirExists(dir / "sub.txt\\d.txt"));  // matching directory kept without the flag
  // a.txt is already gone, so the one match left is the folder sub.txt, which now goes together
  // with d.txt.
  EXPECT_TRUE(DelTree(dir / "*.txt", false, true, true));
  EXPECT_FALSE(FileOrDirExists(dir / "sub.txt"));
  EXPECT_TRUE(FileOrDirExists(dir / "sub\\c.txt"));
}

TEST(DelTree, CallbacksDecideAndAFailureDoesNotStopTheRest) {
  TTestFolder dir;
  MakeTree(dir);
  std::vector<std::string> files, dirs;
  int tag = 42;
  auto fileProc = [&](const std::string& name, bool isDir, void* param) {
    EXPECT_FALSE(isDir);
    EXPECT_EQ(param, &tag);
    files.push_back(name);
    // The refusal alone makes the whole call return false, yet the remaining files and folders
    // must still be offered to the callbacks.
    if (name == dir / "a.txt") return false;  // refuse one file
    return DeleteFileA(name.c_str()) != 0;
  };
  auto dirProc = [&](const std::string& name, bool isDir, void*) {
    EXPECT_TRUE(isDir);
    dirs.push_back(name);
    return RemoveDirectoryA(name.c_str()) != 0;
  };
  EXPECT_FALSE(DelTree(dir.Path(), true, true, true, fileProc, dirProc, &tag));
  // a.txt, b.log, sub\c.txt and sub.txt\d.txt: the refused file counts as well, since it is
  // recorded before the refusal.
  EXPECT_EQ(files.size(), 4u);
  EXPECT_EQ(dirs.size(), 3u);  // sub, sub.txt and the root (which fails: a.txt is left)
  EXPECT_TRUE(FileOrDirExists(dir / "a.txt"));
  EXPECT_FALSE(FileOrDirExists(dir / "sub"));
}

// Wine shows a Unix symbolic link to a folder as a reparse point; Wine's own
// CreateSymbolicLink makes nothing, so the host's ln makes the link.
bool MakeUnixFolderLink(const std::string& link, const std::string& target) {
  using TGetUnixName = char*(CDECL*)(LPCWSTR);
  // Only Wine exports this function. On Windows the lookup gives null, the helper returns false
  // and the test is skipped.
  auto getUnixName = reinterpret_cast<TGetUnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!getUnixName) return false;
  auto unix = [&](const std::string& p) {
    // Widens byte by byte, which is right only for ASCII paths.
    std::wstring w(p.begin(), p.end());
    char* u = getUnixName(w.c_str());
    std::string r = u ? u : "";
    // Wine allocates the returned name on the process heap and leaves freeing it to the caller.
    HeapFree(GetProcessHeap(), 0, u);
    return r;
  };
  std::string cmd = "/bin/ln -s " + unix(target) + " " + unix(link);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA("Z:\\bin\\ln", cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return (GetFileAttributesA(link.c_str()) & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ==
         (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
}

TEST(DelTree, NeverEntersALinkedFolder) {
  TTestFolder dir;
  CreateDirectoryA((dir / "target").c_str(), nullptr);
  dir.WriteFile("target\\keep.txt", "keep");
  CreateDirectoryA((dir / "tree").c_str(), nullptr);
  dir.WriteFile("tree\\a.txt", "a");
  if (!MakeUnixFolderLink(dir / "tree\\link", dir / "target")) GTEST_SKIP() << "no folder link on this system";
  // The result is left unchecked: what counts is that the link's target keeps its file while the
  // tree's own file goes.
  DelTree(dir / "tree", true, true, true);
  EXPECT_EQ(dir.ReadFile("target\\keep.txt"), "keep");
  EXPECT_FALSE(FileOrDirExists(dir / "tree\\a.txt"));
}

TEST(DirectoryIsEmpty, OnlyDotEntriesCount) {
  TTestFolder dir;
  EXPECT_TRUE(DirectoryIsEmpty(dir.Path()));
  dir.WriteFile("x", "");
  EXPECT_FALSE(DirectoryIsEmpty(dir.Path()));
  // A folder that cannot be listed must not pass for an empty one.
  EXPECT_FALSE(DirectoryIsEmpty(dir / "missing"));
}

TEST(DelayDeleteFile, RetriesALockedFileAndAcceptsAMissingOne) {
  TTestFolder dir;
  dir.WriteFile("locked", "x");
  // Share mode 0 denies every other open, including the one for deletion, until the handle is
  // closed.
  HANDLE h = CreateFileA((dir / "locked").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD start = GetTickCount();
  EXPECT_FALSE(DelayDeleteFile(dir / "locked", 3, 50, 50));
  // Three tries have two pauses of 50 ms between them, 100 ms in all; the limit of 90 leaves room
  // for the coarse tick counter.
  EXPECT_GE(GetTickCount() - start, 90u);  // two waits happened
  CloseHandle(h);
  EXPECT_TRUE(DelayDeleteFile(dir / "locked", 3, 50, 50));
  EXPECT_FALSE(FileOrDirExists(dir / "locked"));
  EXPECT_TRUE(DelayDeleteFile(dir / "missing", 3, 1000, 1000));
  // A missing parent folder gives a different Windows error than a missing file, and both must
  // count as already deleted.
  EXPECT_TRUE(DelayDeleteFile(dir / "nofolder\\x", 3, 1000, 1000));
}

TEST(ModifyPifFile, FlipsOnlyTheCloseOnExitBit) {
  TTestFolder dir;
  std::string pif(369, '\0');
  // Setting the bit turns 0x21 into 0x31 (0x21 | 0x10), and clearing it gives 0x21 again. The
  // other bits set here show that the rest of the byte is kept.
  pif[99] = '\x21';
  dir.WriteFile("a.pif", pif);
  EXPECT_TRUE(ModifyPifFile(dir / "a.pif", true));
  EXPECT_EQ(dir.ReadFile("a.pif")[99], '\x31');
  EXPECT_TRUE(ModifyPifFile(dir / "a.pif", true));
  EXPECT_EQ(dir.ReadFile("a.pif")[99], '\x31');
  EXPECT_TRUE(ModifyPifFile(dir / "a.pif", false));
  EXPECT_EQ(dir.ReadFile("a.pif"), pif);
  // One byte shorter than the file accepted above: it must be refused and left unwritten.
  std::string shortPif(368, '\0');
  dir.WriteFile("short.pif", shortPif);
  EXPECT_FALSE(ModifyPifFile(dir / "short.pif", true));
  EXPECT_EQ(dir.ReadFile("short.pif"), shortPif);
  EXPECT_FALSE(ModifyPifFile(dir / "missing.pif", true));
}

}  // namespace
}  // namespace orvo
