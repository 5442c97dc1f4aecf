// The replay's handlers for the records of pass 1 (uninstall programs) and
// pass 3 (everything else).
#include <windows.h>

#include "base/Exception.h"
#include "base/StrFormat.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/Exec.h"
#include "install/SharedCount.h"
#include "setup/Logging.h"
#include "uninstall/ReplayState.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/RegistryFunc.h"
#include "win/Syscall.h"

namespace orvo::replay {
namespace {

// The exception leaves UndoRecord, so an unknown entry is not just counted as a failed step as a
// refused registry record is.
[[noreturn]] void RaiseUnknownEntry(const std::string& entry) {
  throw Exception(FmtSetupMessage1(msgUninstallUnknownEntry, entry));
}

// Removes and dispatches the thread's pending messages while a program runs.
void ProcessMessages() {
  // Exec and ShellExec get this function as a callback, so the program's own windows can still
  // repaint while it waits.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Waiting for idle takes precedence: when both arguments are true, the result is UntilIdle.
TExecWait WaitMode(bool untilTerminated, bool untilIdle) {
  if (untilIdle) return TExecWait::UntilIdle;
  return untilTerminated ? TExecWait::UntilTerminated : TExecWait::NoWait;
}

// The root key of a registry record. A log holds only the predefined roots; any
// other value (a damaged log) would address whatever key handle the process
// happens to have open, so the record is refused.
bool RegistryRoot(TReplayState& s, int32_t extra, HKEY& root) {
  // The stored value is signed, and HKEY_LOCAL_MACHINE (0x80000002) is negative in it. Compared as
  // unsigned, the predefined roots form one range.
  const uint32_t v = static_cast<uint32_t>(extra);
  if (v >= 0x80000000u && v <= 0x80000006u) {
    root = reinterpret_cast<HKEY>(static_cast<uintptr_t>(v));
    return true;
  }
  LogFmt("Not undoing registry record with unknown root key 0x%.8x.", static_cast<unsigned>(v));
  s.Result = false;
  return false;
}

// An empty subkey names the root itself: deleting "its" tree would empty the
// whole root, so a damaged log cannot ask for that.
bool SubkeyNamesAKey(TReplayState& s, const std::string& subkey) {
  // A subkey made only of backslashes names the root just as an empty one does; "Software\App"
  // passes.
  if (subkey.find_first_not_of('\\') != std::string::npos) return true;
  LogFmt("Not deleting registry key \"%s\": it names a root key.", subkey);
  s.Result = false;
  return false;
}

// A null value deletes the key, and a null key deletes the whole section. Without a file name the
// profile functions work on WIN.INI.
bool IniWrite(const std::string& file, const char* section, const char* key) {
  return (file.empty() ? sys::WriteProfileStringA(section, key, nullptr)
                       : sys::WritePrivateProfileStringA(section, key, nullptr, file.c_str())) != FALSE;
}

// A null key name asks for the names of all keys in the section. Only the first character is
// looked at, so it does not matter if a long list is cut off at 256 bytes.
bool IniSectionHasKeys(const std::string& file, const std::string& section) {
  char buf[256];
  buf[0] = '\0';
  if (file.empty())
    GetProfileStringA(section.c_str(), nullptr, "", buf, sizeof buf);
  else
    GetPrivateProfileStringA(section.c_str(), nullptr, "", buf, sizeof buf, file.c_str());
  return buf[0] != '\0';
}

void UndoFileRecord(TReplayState& s, const std::vector<std::string>& str, int32_t flags) {
  const std::string& file = str[0];
  // In a rollback a non-empty second string names the file to delete in place of the first; an
  // uninstall uses the first.
  const std::string target = s.Rollback() && !str[1].empty() ? str[1] : file;
  // A file that was there before the installation must survive the rollback. Its shared count is
  // taken back, and only a target with a different name is deleted.
  if (s.Rollback() && (flags & utRemoveFile_ExistedBeforeInstall)) {
    if (flags & utRemoveFile_SharedFile) DecrementSharedCount(file);
    if (target != file && !DeleteFileRecordTarget(s, target, false, false, true)) s.Result = false;
    return;
  }
  // Rollback leaves files with this flag in place.
  if (s.Rollback() && (flags & utRemoveFile_Extra)) return;
  // A rollback takes away a file this run put there, read-only attribute and
  // all: the attribute came from the same run, so it must not keep the file.
  const bool stripReadOnly = (flags & utRemoveFile_RemoveReadOnly) || s.Rollback();
  if (!DeleteFileRecordTarget(s, target, (flags & utRemoveFile_CallChangeNotify) != 0,
                              (flags & utRemoveFile_RestartDelete) != 0, stripReadOnly))
    s.Result = false;
}

}  // namespace

// A skipped or missing program is not a failure; `Result` turns false only when the start itself
// fails. The strings have to hold at least four entries.
void RunUninstallProgram(TReplayState& s, const std::vector<std::string>& str, int32_t flags) {
  const std::string &file = str[0], &params = str[1], &dir = str[2], &runOnceId = str[3];
  // This test comes before `remember` is created, so a repeated identifier is left out before
  // anything is started.
  if (!runOnceId.empty() && ListContains(s.RunOnceIds, runOnceId)) {
    LogFmt("Skipping RunOnceId \"%s\" filename: %s", runOnceId, file);
    return;
  }
  // The identifier counts as run also when the program was missing or failed.
  struct TRemember {
    TReplayState& s;
    const std::string& id;
    ~TRemember() {
      if (!id.empty()) AddUnique(s.RunOnceIds, id);
    }
  } remember{s, runOnceId};
  // The first flag that matches wins: minimized before maximized before hidden. SW_SHOWMINNOACTIVE
  // leaves the active window as it is.
  int showCmd = SW_SHOWNORMAL;
  if (flags & utRun_RunMinimized) showCmd = SW_SHOWMINNOACTIVE;
  else if (flags & utRun_RunMaximized) showCmd = SW_SHOWMAXIMIZED;
  else if (flags & utRun_RunHidden) showCmd = SW_HIDE;
  DWORD code = 0;
  if (!(flags & utRun_ShellExec)) {
    Log("Running Exec filename: " + file);
    if ((flags & utRun_SkipIfDoesntExist) && !FileExists(file)) {
      Log("File doesn't exist. Skipping.");
      return;
    }
    TExecWait wait = WaitMode(!(flags & utRun_NoWait), (flags & utRun_WaitUntilIdle) != 0);
    // On failure `code` holds the error to log. After a successful start it is not looked at, so
    // the program's exit code does not affect the uninstall.
    if (!Exec(file, params, dir, showCmd, wait, ProcessMessages, code)) {
      LogFmt("CreateProcess failed (%d).", static_cast<int>(code));
      s.Result = false;
    }
  } else {
    Log("Running ShellExec filename: " + file);
    // A shell target can also be a folder, so directories count as existing here, unlike in the
    // Exec branch.
    if ((flags & utRun_SkipIfDoesntExist) && !FileOrDirExists(file)) {
      Log("File/directory doesn't exist. Skipping.");
      return;
    }
    // The mask keeps three bits, and the whole combination must match: 0x80 waits for the end,
    // 0x82 for idle, and any other value, such as 0x81, does not wait.
    const int32_t w = flags & 0x83;
    TExecWait wait = WaitMode(w == 0x80, w == 0x82);
    if (!ShellExec("open", file, params, dir, showCmd, wait, ProcessMessages, code)) {
      LogFmt("ShellExecuteEx failed (%d).", static_cast<int>(code));
      s.Result = false;
    }
  }
}

// A step that fails sets `Result` to false and the replay can go on to the next record; no case
// sets it back to true.
void UndoRecord(TReplayState& s, const TUninstallRec& rec) {
  const std::vector<std::string> str = UnpackUninstallStrings(rec.Data, 10);
  switch (rec.Type) {
    case utUserDefined:
      // The path is only remembered here. DeletePathRecord uses it when a record with exactly the
      // same path follows, so the order of the records matters.
      if (str[0] == kUninstallKeywordAskBeforeDelete) s.AskPath = str[1];
      else RaiseUnknownEntry("utUserDefined:" + str[0]);
      break;
    // These records have nothing to undo in this pass; programs are run by RunUninstallProgram in
    // pass 1.
    case utInstallBegin:
    case utInstallEnd:
    case utCompiledCode:
    case utRunProgram:
    case utAppMutex:
    case 0x83:
      break;
    case utDeletePath:
      DeletePathRecord(s, str[0], rec.ExtraData);
      break;
    case utRemoveFile:
      UndoFileRecord(s, str, rec.ExtraData);
      break;
    case utIniRemoveEntry:
      if (!IniWrite(str[0], str[1].c_str(), str[2].c_str())) s.Result = false;
      break;
    case utIniRemoveSection:
      // With this flag a section that still has keys is kept, and that is not a failure.
      if ((rec.ExtraData & utIniRemoveSection_OnlyIfEmpty) && IniSectionHasKeys(str[0], str[1])) break;
      if (!IniWrite(str[0], str[1].c_str(), nullptr)) s.Result = false;
      break;
    case utRegRemoveKeyTree: {
      HKEY root;
      if (!RegistryRoot(s, rec.ExtraData, root) || !SubkeyNamesAKey(s, str[0])) break;
      LONG r = RegDeleteKeyIncludingSubkeys(root, str[0]);
      // A key that is already missing is the wanted state, so it does not count as a failure.
      if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) s.Result = false;
      break;
    }
    case utRegEmptyValue: {
      HKEY root;
      if (!RegistryRoot(s, rec.ExtraData, root)) break;
      TRegKey key;
      // The key is opened and not created: if it is gone, there is no value to empty.
      if (sys::RegOpenKeyExA(root, str[0].c_str(), 0, KEY_SET_VALUE, key.Put()) != ERROR_SUCCESS) break;
      const BYTE empty = 0;
      // The size of a REG_SZ value includes its terminator, so an empty string is one zero byte.
      if (sys::RegSetValueExA(key.Get(), str[1].c_str(), 0, REG_SZ, &empty, 1) != ERROR_SUCCESS) s.Result = false;
      break;
    }
    case utRegRemoveKeyIfEmpty: {
      HKEY root;
      if (!RegistryRoot(s, rec.ExtraData, root)) break;
      LONG r = RegDeleteKeyIfEmpty(root, str[0]);
      // A key that still has content is meant to stay, so ERROR_DIR_NOT_EMPTY is an expected
      // outcome.
      if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND && r != ERROR_DIR_NOT_EMPTY) s.Result = false;
      break;
    }
    case utRegRemoveValue: {
      HKEY root;
      if (!RegistryRoot(s, rec.ExtraData, root)) break;
      TRegKey key;
      // The query right is needed for the existence test below, the set right for deleting the
      // value.
      if (sys::RegOpenKeyExA(root, str[0].c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.Put()) != ERROR_SUCCESS)
        break;
      // The value is looked up first, so one that is already gone does not turn `Result` false.
      if (RegValueExists(key.Get(), str[1]) && sys::RegDeleteValueA(key.Get(), str[1].c_str()) != ERROR_SUCCESS)
        s.Result = false;
      break;
    }
    case utSharedCountDecrement:
      LogFmt("Decrementing shared count: %s", str[0]);
      DecrementSharedCount(str[0]);
      break;
    case utAssocRefresh:
      // Only a wish is noted, so many such records still add up to a single flag.
      s.AssocRefreshWanted = true;
      break;
    default:
      // The type is shown in hexadecimal: 0x99 appears as "$99".
      RaiseUnknownEntry(Format("$%X", static_cast<unsigned>(rec.Type)));
  }
}

}  // namespace orvo::replay
