/*
 * Creates a numbered scratch folder for a test and deletes it again when the object is destroyed.
 * The member functions for files only add the folder's path and pass the work to ReadWholeFile and
 * WriteWholeFile, which also take paths elsewhere. Failure to create or open something is thrown
 * as std::runtime_error.
 */
#include "TestFolder.h"

#include <windows.h>

#include <stdexcept>

#include "base/PathFunc.h"
#include "base/StrFormat.h"
#include "install/DelTree.h"
#include "win/FileFunc.h"
#include "win/SystemFunc.h"

namespace orvo {

TTestFolder::TTestFolder() {
  // Wine reuses process numbers at once, and a folder left by an earlier
  // process (or still held by its child) must not stop this one: the first
  // free name wins.
  static int serial = 0;
  for (int tries = 0;; ++tries) {
    // GetTempDir ends in a backslash, so the format adds none. The serial goes up with each try
    // and is not reset, so folders made one after another in a process have different names.
    path_ = Format("%sorvo-test-%lu-%d", GetTempDir().c_str(), GetCurrentProcessId(), ++serial);
    if (CreateDirectoryA(path_.c_str(), nullptr)) break;
    // Only a taken name is worth another try; a different error would come back each time. The
    // limit ends the loop after 1001 attempts.
    if (GetLastError() != ERROR_ALREADY_EXISTS || tries == 1000) throw std::runtime_error("cannot create " + path_);
  }
}

TTestFolder::~TTestFolder() { DelTree(path_, true, true, true); }

void TTestFolder::WriteFile(const std::string& name, const std::string& data) const { WriteWholeFile(*this / name, data); }
std::string TTestFolder::ReadFile(const std::string& name) const { return ReadWholeFile(*this / name); }

// Reads in binary, so line ends and nulls arrive unchanged. The loop stops at a read of zero
// bytes, the end of the file.
std::string ReadWholeFile(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  std::string data;
  char buf[4096];
  DWORD got;
  while (::ReadFile(h, buf, sizeof buf, &got, nullptr) && got) data.append(buf, got);
  CloseHandle(h);
  return data;
}

// CREATE_ALWAYS empties an existing file, so a test can write the same name again with shorter
// data.
void WriteWholeFile(const std::string& path, const std::string& data) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
  DWORD written;
  ::WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
  CloseHandle(h);
}

}  // namespace orvo
