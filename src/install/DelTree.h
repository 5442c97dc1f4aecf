// Deleting files and directory trees.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace orvo {

// Per-file / per-directory deletion hooks: return whether the item was deleted.
using TDeleteFileProc = std::function<bool(const std::string& fileName, bool isDir, void* param)>;
using TDeleteDirProc = std::function<bool(const std::string& dirName, bool isDir, void* param)>;

// Deletes `path`: a directory with its files (and, when asked, its subdirectories),
// or, with `isDir` false, the entries matching `path` as a file pattern. Read-only
// entries are deleted after their attribute is cleared; a linked folder (a
// reparse point) is removed as a link, never entered; a failure does not stop
// the remaining entries. True only when every deletion succeeded.
bool DelTree(const std::string& path, bool isDir, bool deleteFiles, bool deleteSubdirsAlso,
             const TDeleteFileProc& deleteFileProc = {}, const TDeleteDirProc& deleteDirProc = {},
             void* param = nullptr);

// True when the directory holds nothing but "." and "..".
bool DirectoryIsEmpty(const std::string& dir);

// Tries `tries` times to delete the file, waiting `firstDelayMs` before the
// second attempt and `laterDelayMs` before each later one; stops on success or
// when the file or its path is not found. True when the file is gone.
bool DelayDeleteFile(const std::string& fileName, int tries, uint32_t firstDelayMs, uint32_t laterDelayMs);

}  // namespace orvo
