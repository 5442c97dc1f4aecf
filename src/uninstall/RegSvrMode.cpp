#include "uninstall/RegSvrMode.h"

#include <windows.h>

#include <cctype>

#include "base/PathFunc.h"
#include "base/StrFormat.h"
#include "base/StringFunc.h"
#include "formats/RegisterFilesList.h"
#include "install/RegisterServer.h"
#include "install/RestartReplace.h"
#include "install/TypeLibrary.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/TextFile.h"

namespace orvo {
namespace {

// Holds the named mutex for the whole run, so copies started at the same
// logon register one after the other.
class TRegSvrLock {
public:
  TRegSvrLock() : mutex_(::CreateMutexA(nullptr, FALSE, kRegSvrMutexName)) {
    if (mutex_) ::WaitForSingleObject(mutex_.Get(), INFINITE);
  }
  ~TRegSvrLock() {
    if (mutex_) ::ReleaseMutex(mutex_.Get());
  }
  TRegSvrLock(const TRegSvrLock&) = delete;
  TRegSvrLock& operator=(const TRegSvrLock&) = delete;

private:
  THandle mutex_;
};

// Exactly "ovRS-" + three digits + ".tmp", in any letter case. A wildcard
// search also matches short names, so the found long name is checked itself.
bool IsLeftoverName(const std::string& name) {
  if (name.size() != 12 || !StartsWithText(name, "ovRS-") || !SameText(name.substr(8), ".tmp")) return false;
  for (size_t i = 5; i < 8; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

void DeleteLeftovers(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  TFindHandle find(::FindFirstFileA((dir + "ovRS-???.tmp").c_str(), &fd));
  if (!find) return;
  do {
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsLeftoverName(fd.cFileName)) continue;
    const std::string path = dir + fd.cFileName;
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    ::DeleteFileA(path.c_str());
  } while (::FindNextFileA(find.Get(), &fd));
}

// The first "ovRS-%.3u.tmp" the copy can be moved to, or the copy's own name.
std::string MoveAside(const std::string& selfFileName, const std::string& dir) {
  int failures = 0;
  for (unsigned n = 0; n <= 999 && failures < 10; ++n) {
    const std::string target = dir + Format("ovRS-%.3u.tmp", n);
    const DWORD attr = ::GetFileAttributesA(target.c_str());
    if (attr != INVALID_FILE_ATTRIBUTES) {
      if (attr & FILE_ATTRIBUTE_DIRECTORY) continue;
      if (attr & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesA(target.c_str(), attr & ~FILE_ATTRIBUTE_READONLY);
    }
    if (::MoveFileExA(selfFileName.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return target;
    ++failures;
  }
  return selfFileName;
}

}  // namespace

void RegisterFilesFromList(const std::string& listFileName) {
  TTextFileReader list(listFileName, FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::Read);
  while (!list.AtEnd()) {
    const auto line = ParseRegisterFilesListLine(list.ReadLine());
    if (!line) continue;
    try {
      if (line->Action == 's') RegisterServer(line->FileName, true);
      else if (line->Action == 't') RegisterTypeLibrary(line->FileName);
    } catch (...) {
      // One file that does not register must not keep the others from it.
    }
  }
}

void RemoveRegSvrCopy(const std::string& selfFileName, bool isNT) {
  try {
    std::string doomed = selfFileName;
    if (isNT) {
      const std::string dir = ExtractFilePath(selfFileName);
      DeleteLeftovers(dir);
      doomed = MoveAside(selfFileName, dir);
    }
    RestartReplace(doomed, "");
  } catch (...) {
    // Nothing here may keep the registrations from counting.
  }
}

void RunRegSvrMode(const std::string& selfFileName, const std::vector<std::string>& params) {
  if (params.empty() || !SameText(params[0], "/REG")) return;
  TRegSvrLock lock;
  const std::string listFileName = ChangeFileExt(selfFileName, ".lst");
  if (FileExists(listFileName)) RegisterFilesFromList(listFileName);
  ::DeleteFileA(listFileName.c_str());
  RemoveRegSvrCopy(selfFileName, ::GetVersion() < 0x80000000u);
}

}  // namespace orvo
