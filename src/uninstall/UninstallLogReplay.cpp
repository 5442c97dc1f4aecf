// The three passes over the log, newest record first: uninstall programs
// (uninstaller only), shared files and registrations, then every record. Each
// record is handled in its own guard, so one failure never stops the walk.
#include "uninstall/UninstallLogReplay.h"

#include <windows.h>
#include <shlobj.h>

#include "base/Exception.h"
#include "install/Environment.h"
#include "install/Fonts.h"
#include "install/RegisterServer.h"
#include "install/SharedCount.h"
#include "install/TypeLibrary.h"
#include "setup/Logging.h"
#include "uninstall/ReplayState.h"
#include "win/FileFunc.h"
#include "win/SystemFunc.h"

namespace orvo {
namespace {

using replay::TReplayState;

// A failed record makes the result false; anything but the silent abort is
// reported through the log's error report.
void RecordFailed(TReplayState& s) {
  s.Result = false;
  try {
    throw;
  } catch (const EAbort&) {
  } catch (...) {
    s.Log.ReportError(std::current_exception());
  }
}

void Progress(TReplayState& s, int32_t startingCount) { s.Log.ReportProgress(startingCount, s.Log.Count()); }

// Pass 2 for one utRemoveFile record; false when the record is done with (the
// file stays), true when pass 3 is to delete it. `keep` turns true once the
// record is certain to stay, so that a later exception leaves it in place.
bool ReleaseFile(TReplayState& s, const TUninstallRec& rec, bool& keep) {
  const std::vector<std::string> str = UnpackUninstallStrings(rec.Data, 10);
  const std::string &file = str[0], &tempFile = str[1], &fontName = str[2], &fontFile = str[3];
  const int32_t flags = rec.ExtraData;
  if (s.Rollback() && (flags & utRemoveFile_ExistedBeforeInstall)) {
    keep = true;
    return true;
  }
  bool awaitsReplacement = s.Rollback() && !tempFile.empty();
  if (flags & utRemoveFile_SharedFile) {
    LogFmt("Decrementing shared count: %s", file);
    bool reachedZero = DecrementSharedCount(file);
    if (reachedZero) Log("Shared count reached zero.");
    if (!reachedZero) return false;
    if (!awaitsReplacement && FileExists(file) && !(flags & utRemoveFile_NoSharedFilePrompt) &&
        !s.Log.ConfirmSharedFileRemoval(file))
      return false;
  }
  keep = true;
  if (!awaitsReplacement) {
    if (flags & utRemoveFile_RegisteredServer) {
      if (!replay::ListContains(s.UnregisteredServers, file)) {
        LogFmt("Unregistering server: %s", file);
        if (UnregisterServer(file, true))
          s.UnregisteredServers.push_back(file);
        else
          Log("Failed to unregister.");
      } else {
        LogFmt("Not unregistering server again: %s", file);
      }
    }
    if (flags & utRemoveFile_RegisteredTypeLib) {
      LogFmt("Unregistering type library: %s", file);
      if (!UnregisterTypeLibrary(file)) Log("Failed to unregister.");
    }
  }
  if (flags & utRemoveFile_IsFont) {
    LogFmt("Unregistering font: %s", fontName);
    UnregisterFont(fontName, fontFile);
  }
  return true;
}

void Walk(TReplayState& s, int32_t startingCount, const std::function<void()>& deleteDataFiles) {
  auto& records = s.Log.Records();

  if (s.FromUninstaller) {
    for (auto it = records.end(); it != records.begin();) {
      --it;
      if (it->Type != utRunProgram) continue;
      try {
        replay::RunUninstallProgram(s, UnpackUninstallStrings(it->Data, 10), it->ExtraData);
      } catch (...) {
        RecordFailed(s);
      }
      it = records.erase(it);
      Progress(s, startingCount);
    }
  }

  for (auto it = records.end(); it != records.begin();) {
    --it;
    if (it->Type != utRemoveFile) continue;
    bool keep = false, stays;
    try {
      stays = ReleaseFile(s, *it, keep);
    } catch (...) {
      RecordFailed(s);
      stays = keep;
    }
    if (!stays) {
      it = records.erase(it);
      Progress(s, startingCount);
    }
  }

  for (auto it = records.end(); it != records.begin();) {
    --it;
    try {
      replay::UndoRecord(s, *it);
    } catch (...) {
      RecordFailed(s);
    }
    it = records.erase(it);
    Progress(s, startingCount);
  }

  if (s.AssocRefreshWanted) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  if (s.Log.Flags & ufChangesEnvironment) BroadcastEnvironmentChange();
  if (deleteDataFiles) {
    deleteDataFiles();
    for (const auto& dir : s.DirsNotRemoved) replay::RemoveReplayDirectory(dir, nullptr, &s.RestartDeleteDirs);
  }
}

void NotifyChangedDirs(const TReplayState& s) {
  for (const auto& dir : s.ChangeNotifyDirs)
    if (DirExists(dir)) SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA | SHCNF_FLUSH, dir.c_str(), nullptr);
}

}  // namespace

bool Replay(TUninstallLog& log, bool fromUninstaller, const std::function<void()>& deleteDataFiles) {
  Log("Starting the uninstallation process.");
  SetCurrentDirectoryA(GetSystemDir().c_str());
  log.RestartNeeded = false;
  TReplayState s(log, fromUninstaller, static_cast<bool>(deleteDataFiles));
  const int32_t startingCount = log.Count();
  try {
    log.ReportProgress(startingCount, startingCount);
    Walk(s, startingCount, deleteDataFiles);
  } catch (...) {
    NotifyChangedDirs(s);
    throw;
  }
  NotifyChangedDirs(s);
  Log("Uninstallation process succeeded.");
  return s.Result;
}

}  // namespace orvo
