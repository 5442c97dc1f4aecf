// A fresh directory under the user's temporary directory, removed with its
// files when the test ends.
#pragma once
#include <windows.h>

#include <string>

#include "base/StrFormat.h"
#include "win/SystemFunc.h"

namespace orvo::test {

class TTempDir {
public:
  TTempDir() {
    // Wine reuses process numbers at once: a folder an earlier process left
    // behind is never reused, the first free name wins.
    static int serial = 0;
    for (int tries = 0; tries < 1000; ++tries) {
      path_ = GetTempDir() + Format("orvo-test-%lu-%d", GetCurrentProcessId(), ++serial);
      if (CreateDirectoryA(path_.c_str(), nullptr) || GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
  }
  ~TTempDir() { RemoveTree(path_); }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

private:
  static void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::string n = fd.cFileName;
        if (n == "." || n == "..") continue;
        std::string p = dir + "\\" + n;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(p);
        else DeleteFileA(p.c_str());
      } while (FindNextFileA(h, &fd));
      FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
  }
  std::string path_;
};

}  // namespace orvo::test
