/*
 * Deletes by walking search results, emptying each directory before removing it, and gathers
 * failures into one result while carrying on. Hooks, where given, replace the direct system calls
 * at every level of the recursion. The other two functions stand alone: one looks for any real
 * entry in a folder, the other retries the deletion of a single file.
 */
#include "install/DelTree.h"

#include <windows.h>

#include "base/PathFunc.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/SystemFunc.h"
#include "win/Syscall.h"

namespace orvo {

bool DelTree(const std::string& path, bool isDir, bool deleteFiles, bool deleteSubdirsAlso,
             const TDeleteFileProc& deleteFileProc, const TDeleteDirProc& deleteDirProc, void* param) {
  bool result = true;
  // For a directory that is not there the search is skipped, but the removal at the end is still
  // tried.
  if (deleteFiles && !(isDir && !DirExists(path))) {
    std::string pattern = isDir ? AddBackslash(path) + "*" : path;
    // Search results carry no path, so the folder is put back in front: the pattern C:\T\*.tmp
    // gives the base C:\T\.
    std::string baseDir = isDir ? AddBackslash(path) : AddBackslash(ExtractFileDir(path));
    // A bare pattern such as *.tmp has no folder; its matches stay relative to the current
    // directory.
    if (!isDir && ExtractFileDir(path).empty()) baseDir.clear();
    WIN32_FIND_DATAA fd;
    TFindHandle find(sys::FindFirstFileA(pattern.c_str(), &fd));
    if (find) {
      do {
        std::string name = fd.cFileName;
        // In a do-while, continue jumps to the FindNextFileA test, so a skipped entry still
        // advances the search.
        if (name == "." || name == "..") continue;
        std::string full = baseDir + name;
        // Windows refuses to delete a read-only file, so the attribute has to go first.
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
          sys::SetFileAttributesA(full.c_str(), fd.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          if (!deleteSubdirsAlso) continue;
          if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A junction or linked folder: remove the link, never what it points to.
            bool ok = deleteDirProc ? deleteDirProc(full, true, param) : sys::RemoveDirectoryA(full.c_str()) != 0;
            if (!ok) result = false;
          } else if (!DelTree(full, true, true, true, deleteFileProc, deleteDirProc, param)) {
            result = false;
          }
        } else {
          bool ok = deleteFileProc ? deleteFileProc(full, false, param) : sys::DeleteFileA(full.c_str()) != 0;
          if (!ok) result = false;
        }
      } while (sys::FindNextFileA(find.Get(), &fd));
    }
  }
  // Runs after the search so the folder is empty by now; RemoveDirectoryA fails on one that still
  // has entries.
  if (isDir) {
    bool ok = deleteDirProc ? deleteDirProc(path, true, param) : sys::RemoveDirectoryA(path.c_str()) != 0;
    if (!ok) result = false;
  }
  return result;
}

bool DirectoryIsEmpty(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  TFindHandle find(sys::FindFirstFileA((AddBackslash(dir) + "*").c_str(), &fd));
  if (!find) return false;  // not even "." : the directory is not there
  do {
    std::string name = fd.cFileName;
    if (name != "." && name != "..") return false;
  } while (sys::FindNextFileA(find.Get(), &fd));
  return true;
}

bool DelayDeleteFile(const std::string& fileName, int tries, uint32_t firstDelayMs, uint32_t laterDelayMs) {
  for (int i = 0; i < tries; ++i) {
    // Three tries run as delete, first delay, delete, later delay, delete. No wait follows the
    // last try, and zero tries return false without touching the file.
    if (i == 1) Sleep(firstDelayMs);
    else if (i > 1) Sleep(laterDelayMs);
    if (sys::DeleteFileA(fileName.c_str())) return true;
    DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return true;
  }
  return false;
}

}  // namespace orvo
