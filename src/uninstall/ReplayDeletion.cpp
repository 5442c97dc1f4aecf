// Deleting files and directories for the replay: the file-record deleter, the
// directory remover and utDeletePath.
#include <windows.h>
#include <shlobj.h>

#include <cctype>

#include "base/Exception.h"
#include "base/PathFunc.h"
#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/DelTree.h"
#include "install/RestartReplace.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "uninstall/ReplayState.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/SystemFunc.h"
#include "win/Syscall.h"

namespace orvo::replay {
namespace {

// Only `a` is folded, so `b` has to be given in upper case: ".hlp" matches ".HLP", but nothing
// could match ".hlp" passed as `b`. Equal lengths are checked first, which keeps the index inside
// both strings.
bool SameUpper(const std::string& a, const char* b) {
  size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

// File names in the log are in the system's ANSI code page; messages are UTF-8.
std::string AnsiToUtf8(const std::string& s) {
  // MultiByteToWideChar fails for a length of zero, so an empty string is returned before the
  // call.
  if (s.empty()) return s;
  // The first call measures and the second fills. The byte count is passed explicitly, so no
  // terminator is counted and `w` gets exactly `n` characters.
  int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return WideToUtf8(w);
}

// The question's text comes from the package: it is formatted with the path
// as its one argument by replacing "%s" and "%%" only, so no other format
// sequence in it can read arguments that are not there.
std::string FormatWithPath(const std::string& templ, const std::string& path) {
  // "Delete %s (100%%)?" with "C:\App" gives "Delete C:\App (100%)?". The inserted path is not
  // scanned again, so a "%s" inside it stays as it is, and a lone "%" or a "%d" is copied
  // unchanged.
  std::string out;
  for (size_t i = 0; i < templ.size(); ++i) {
    if (templ[i] == '%' && i + 1 < templ.size() && (templ[i + 1] == 's' || templ[i + 1] == '%')) {
      out += templ[i + 1] == 's' ? path : "%";
      ++i;
    } else {
      out += templ[i];
    }
  }
  return out;
}

// FindFirstFile takes both a plain path and a wildcard pattern, so one test serves both kinds of
// record.
bool AnythingMatches(const std::string& path) {
  WIN32_FIND_DATAA fd;
  TFindHandle find(sys::FindFirstFileA(path.c_str(), &fd));
  return static_cast<bool>(find);
}

// The deleter DelTree calls for each file.
bool DelTreeDeleteFile(const std::string& fileName) {
  LogFmt("Deleting file: %s", fileName);
  if (sys::DeleteFileA(fileName.c_str())) return true;
  LogFmt("Failed to delete the file; it may be in use (%d).", static_cast<int>(GetLastError()));
  return false;
}

// "C:\" is cut to "C:", whose drive part of 2 characters covers the whole string, so it is a root.
// "C:\App" is longer than its drive part and is not.
bool IsRootPath(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && PathCharIsSlash(p.back())) p.pop_back();
  return PathDrivePartLength(p) >= p.size();
}

}  // namespace

bool ListContains(const TStringList& list, const std::string& s) {
  for (const auto& e : list)
    if (e == s) return true;
  return false;
}
// The search is linear and exact, and a new entry goes to the end, so the list keeps the order in
// which entries first came.
void AddUnique(TStringList& list, const std::string& s) {
  if (!ListContains(list, s)) list.push_back(s);
}

// The form is tested on the path as given and the root on the expanded path. The first failing
// test supplies the reason that DeletePathRecord writes to the log.
std::string DeletePathRefusal(const std::string& path, bool isDir) {
  if (path.empty()) return "the path is empty";
  // The slash in third place matters: "C:App" depends on the current directory of drive C: and is
  // refused.
  const bool drivePath = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                         PathCharIsSlash(path[2]);
  const bool uncPath = path.size() >= 2 && PathCharIsSlash(path[0]) && PathCharIsSlash(path[1]);
  if (!drivePath && !uncPath) return "it is not a fully qualified path";
  if (uncPath) {
    // "\\?\" and "\\.\" name devices and raw paths, not a share.
    if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && PathCharIsSlash(path[3]))
      return "it is not a fully qualified path";
    // Two slashes with nothing or a third slash after them name no server.
    if (path.size() == 2 || PathCharIsSlash(path[2])) return "it is not a fully qualified path";
  }
  // ".." and "." elements are resolved first: "C:\App\.." is the root.
  std::string full = PathExpand(path);
  if (IsRootPath(full)) return "it is the root of a drive or share";
  // A file pattern is also judged by its folder: "C:\*.*" would reach the files in the root and is
  // refused, while "C:\App\*.*" and the plain name "C:\old.txt" pass.
  if (!isDir) {
    std::string name = ExtractFileName(full);
    if (name.find_first_of("*?") != std::string::npos && IsRootPath(ExtractFileDir(full)))
      return "it matches names in the root of a drive or share";
  }
  return {};
}

// The result is true when no directory is left at `dir`, and false when it is still there, even if
// its deletion at restart was scheduled.
bool RemoveReplayDirectory(const std::string& dir, TStringList* notRemoved, const TStringList* restartDelete) {
  DWORD attr = GetFileAttributesA(dir.c_str());
  // A missing directory, or a name that belongs to a file, leaves nothing to remove and counts as
  // success.
  if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) return true;
  LogFmt("Deleting directory: %s", dir);
  if (attr & FILE_ATTRIBUTE_READONLY) {
    // RemoveDirectory fails on a read-only directory. One that still has content would stay
    // anyway, so it keeps its attribute.
    if (DirectoryIsEmpty(dir)) {
      if (sys::SetFileAttributesA(dir.c_str(), attr & ~FILE_ATTRIBUTE_READONLY))
        Log("Stripped read-only attribute.");
      else
        Log("Failed to strip read-only attribute.");
    } else {
      Log("Not stripping read-only attribute because the directory does not appear to be empty.");
    }
  }
  if (sys::RemoveDirectoryA(dir.c_str())) return true;
  // The error code is saved before logging or another system call can overwrite it.
  const int e = static_cast<int>(GetLastError());
  // With a list to collect in, this failure is not final: the directory is noted once for a later
  // try, and no deletion at restart is considered.
  if (notRemoved) {
    LogFmt("Failed to delete directory (%d). Will retry later.", e);
    AddUnique(*notRemoved, dir);
    return false;
  }
  bool scheduled = false;
  if (restartDelete && UsingWinNT()) {
    for (const auto& entry : *restartDelete) {
      // For "C:\App" the entries "C:\App" and "C:\App\Bin" match. "C:\Apple" shares the prefix but
      // has no backslash after it, so it does not.
      if (entry == dir || (entry.size() > dir.size() && entry.compare(0, dir.size(), dir) == 0 &&
                           entry[dir.size()] == '\\')) {
        scheduled = true;
        break;
      }
    }
  }
  if (scheduled) {
    LogFmt("Failed to delete directory (%d). Will delete on restart (if empty).", e);
    // Windows carries out delayed operations in the order they were queued and removes a directory
    // only if it is empty by then, so the files inside have to be queued before this call.
    if (!sys::MoveFileExA(dir.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
      LogFmt("MoveFileEx failed (%d).", static_cast<int>(GetLastError()));
  } else {
    LogFmt("Failed to delete directory (%d).", e);
  }
  return false;
}

// True means the file is gone, was never there or is queued for the restart. A failure is only
// returned; UndoFileRecord turns it into `Result`.
bool DeleteFileRecordTarget(TReplayState& s, const std::string& fileName, bool notify, bool restartDelete,
                            bool stripReadOnly) {
  if (SameUpper(ExtractFileExt(fileName), ".HLP")) {
    // The companions go before the help file's own existence is checked, so they are removed even
    // if it is already missing. Their results are ignored because they need not exist.
    sys::DeleteFileA(ChangeFileExt(fileName, ".GID").c_str());
    sys::DeleteFileA(ChangeFileExt(fileName, ".FTS").c_str());
  }
  DWORD attr = GetFileAttributesA(fileName.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return true;
  LogFmt("Deleting file: %s", fileName);
  // DeleteFile refuses a read-only file with ERROR_ACCESS_DENIED, so the attribute has to go
  // first.
  if (stripReadOnly && (attr & FILE_ATTRIBUTE_READONLY)) {
    if (sys::SetFileAttributesA(fileName.c_str(), attr & ~FILE_ATTRIBUTE_READONLY))
      Log("Stripped read-only attribute.");
    else
      Log("Failed to strip read-only attribute.");
  }
  if (sys::DeleteFileA(fileName.c_str())) {
    if (notify) {
      SHChangeNotify(SHCNE_DELETE, SHCNF_PATHA, fileName.c_str(), nullptr);
      AddUnique(s.ChangeNotifyDirs, ExtractFileDir(fileName));
    }
    return true;
  }
  // The error must be read here, since the attribute query below can replace it.
  const DWORD e = GetLastError();
  // A read-only file and a file in use can both give ERROR_ACCESS_DENIED. The fresh attributes
  // tell them apart, and a file that is still read-only is reported as failed instead of being
  // queued.
  const DWORD nowAttr = GetFileAttributesA(fileName.c_str());
  const bool readOnly = nowAttr != INVALID_FILE_ATTRIBUTES && (nowAttr & FILE_ATTRIBUTE_READONLY);
  if (!(restartDelete && s.FromUninstaller && (e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION) &&
        !readOnly)) {
    LogFmt("Failed to delete the file; it may be in use (%d).", static_cast<int>(e));
    return false;
  }
  LogFmt("The file appears to be in use (%d). Will delete on restart.", static_cast<int>(e));
  try {
    RestartReplace(fileName, "");
    // These two lines run only if RestartReplace did not throw, so a restart is not requested for
    // a file that was never queued.
    s.Log.RestartNeeded = true;
    // The folder is stored in expanded form because RemoveReplayDirectory compares such entries as
    // plain text.
    AddUnique(s.RestartDeleteDirs, ExtractFileDir(PathExpand(fileName)));
    return true;
  } catch (const Exception& ex) {
    Log("Exception message:\n" + ex.Message());
    return false;
  }
}

void DeletePathRecord(TReplayState& s, const std::string& path, int32_t flags) {
  if (s.Rollback() && (flags & utDeletePath_UninsOnly)) return;
  const bool isDir = (flags & utDeletePath_IsDir) != 0;
  std::string refusal = DeletePathRefusal(path, isDir);
  if (!refusal.empty()) {
    // A question prepared for this path is dropped with it, so it cannot come up at a later
    // record.
    if (!s.AskPath.empty() && path == s.AskPath) s.AskPath.clear();
    LogFmt("Not deleting path \"%s\": %s.", path, refusal);
    s.Result = false;
    return;
  }
  bool doDelete = true;
  // UndoRecord sets `AskPath` from an earlier record. It is cleared before the question, so one
  // such record leads to one question at most.
  if (!s.AskPath.empty() && path == s.AskPath) {
    s.AskPath.clear();
    // The second text is used for an existing directory, the first for a pattern or anything else.
    int msg = path.find('*') != std::string::npos || !DirExists(path) ? msgDeleteHistoryQuestion
                                                                      : msgDeleteHistoryQuestion2;
    std::string text = FormatWithPath(SetupMessages[msg], AnsiToUtf8(path));
    // With nothing on disk there is nothing to ask about, and the deletion is skipped too.
    if (AnythingMatches(path)) {
      // Unanswered in a silent run, the question keeps the user's files.
      doDelete = LoggedAppMessageBox(text, SetupMessages[msgUninstallAppTitle], MB_YESNOCANCEL | MB_ICONQUESTION,
                                     true, IDNO) == IDYES;
    } else {
      doDelete = false;
    }
  }
  if (!doDelete) return;
  // Directories are collected for a retry only when there is a data-files callback; otherwise a
  // failure is logged as final at once.
  TStringList* notRemoved = s.HasDataFilesCallback ? &s.DirsNotRemoved : nullptr;
  bool ok = DelTree(
      path, isDir, (flags & utDeletePath_DeleteFiles) != 0, (flags & utDeletePath_DeleteSubdirsAlso) != 0,
      [](const std::string& f, bool, void*) { return DelTreeDeleteFile(f); },
      [notRemoved](const std::string& d, bool, void*) { return RemoveReplayDirectory(d, notRemoved, nullptr); });
  if (ok && isDir && (flags & utDeletePath_CallChangeNotify)) {
    SHChangeNotify(SHCNE_RMDIR, SHCNF_PATHA, path.c_str(), nullptr);
    AddUnique(s.ChangeNotifyDirs, ExtractFileDir(path));
  }
}

}  // namespace orvo::replay
