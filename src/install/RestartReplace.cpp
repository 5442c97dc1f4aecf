/*
 * Queues a file to be replaced or deleted at the next restart, through the delayed move call on NT
 * or by editing WININIT.INI on Windows 9x. The 9x path flushes the profile cache, reads the whole
 * file, lets AddWininitRename add the line, writes the result under a new name and then puts that
 * file in the old one's place. An empty destination means deletion on both paths.
 */
#include "install/RestartReplace.h"

#include <windows.h>

#include "base/Exception.h"
#include "base/PathFunc.h"
#include "base/WininitRename.h"
#include "install/TempNames.h"
#include "install/Win32Failure.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/Syscall.h"
#include "win/SystemFunc.h"

namespace orvo {
namespace {

// Reads a whole file (opened always, read access, others may read).
std::string ReadWholeFileOpenAlways(const std::string& path) {
  // OPEN_ALWAYS creates an empty file when there is none, so a missing WININIT.INI reads as empty
  // text and the later DeleteFile still finds a file.
  TFileHandle h(sys::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) RaiseLastFunctionFailedError("CreateFile");
  std::string data;
  char buf[16384];
  for (;;) {
    DWORD got = 0;
    if (!sys::ReadFile(h.Get(), buf, sizeof buf, &got, nullptr)) RaiseLastFunctionFailedError("ReadFile");
    // A successful read of zero bytes marks the end of the file.
    if (got == 0) break;
    data.append(buf, got);
  }
  return data;
}

void WriteNewFile(const std::string& path, const std::string& data) {
  TFileHandle h(sys::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) RaiseLastFunctionFailedError("CreateFile");
  DWORD written = 0;
  if (!data.empty() && (!sys::WriteFile(h.Get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr) ||
                        written != data.size()))
    RaiseLastFunctionFailedError("WriteFile");
}

}  // namespace

void RestartReplaceNT(const std::string& tempFile, const std::string& destFile) {
  // A null destination makes MoveFileEx delete the source at the restart; an empty string would
  // not mean that.
  if (!sys::MoveFileExA(tempFile.c_str(), destFile.empty() ? nullptr : destFile.c_str(),
                   MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING))
    RaiseLastFunctionFailedError("MoveFileEx");
}

void RestartReplace9x(const std::string& windowsDir, const std::string& tempFile, const std::string& destFile) {
  std::string iniName = AddBackslash(windowsDir) + "WININIT.INI";
  // The profile API may hold the file in its cache: flush it first.
  sys::WritePrivateProfileStringA(nullptr, nullptr, nullptr, iniName.c_str());
  std::string oldText = ReadWholeFileOpenAlways(iniName);
  std::string newName = GenerateUniqueName(windowsDir, ".tmp");
  // Short names are used because the rename section is processed at startup before long file names
  // are available.
  std::string line = destFile.empty() ? std::string() : GetShortName(destFile);
  try {
    WriteNewFile(newName, AddWininitRename(oldText, line, GetShortName(tempFile)));
    // Setting only the archive attribute drops a read-only flag, which would make DeleteFile fail.
    sys::SetFileAttributesA(iniName.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    if (!sys::DeleteFileA(iniName.c_str())) RaiseLastFunctionFailedError("DeleteFile");
    // MoveFile does not overwrite, so the old file has to be gone by now.
    if (!sys::MoveFileA(newName.c_str(), iniName.c_str())) RaiseLastFunctionFailedError("MoveFile");
  } catch (...) {
    sys::DeleteFileA(newName.c_str());
    throw;
  }
}

void RestartReplace(const std::string& tempFile, const std::string& destFile) {
  if (!UsingWinNT()) RestartReplace9x(GetWinDir(), tempFile, destFile);
  else RestartReplaceNT(tempFile, destFile);
}

}  // namespace orvo
