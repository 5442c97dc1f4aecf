// The working state of one replay and the record handlers that share it. The
// same handlers serve rollback and uninstall; `fromUninstaller` is the only
// difference between the two.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "formats/UninstallLog.h"

namespace orvo::replay {

// Ordered string lists compared exactly (case-sensitive), without duplicates
// where the replay says so.
using TStringList = std::vector<std::string>;
bool ListContains(const TStringList& list, const std::string& s);
void AddUnique(TStringList& list, const std::string& s);

struct TReplayState {
  TUninstallLog& Log;
  bool FromUninstaller;
  bool HasDataFilesCallback;
  bool Result = true;
  TStringList ChangeNotifyDirs;
  TStringList RunOnceIds;
  TStringList UnregisteredServers;
  TStringList RestartDeleteDirs;
  TStringList DirsNotRemoved;  // used only when a data-files callback is given
  std::string AskPath;
  bool AssocRefreshWanted = false;

  TReplayState(TUninstallLog& log, bool fromUninstaller, bool hasCallback)
      : Log(log), FromUninstaller(fromUninstaller), HasDataFilesCallback(hasCallback) {}
  bool Rollback() const { return !FromUninstaller; }
};

// Pass 1: one utRunProgram record.
void RunUninstallProgram(TReplayState& s, const std::vector<std::string>& strings, int32_t runFlags);

// Pass 3: every record kind; raises message 179 for an unknown one.
void UndoRecord(TReplayState& s, const TUninstallRec& rec);

// The file-record deleter: ".GID"/".FTS" companions of help files, the
// read-only attribute, the shell notification and deletion at restart.
bool DeleteFileRecordTarget(TReplayState& s, const std::string& fileName, bool notify, bool restartDelete,
                            bool stripReadOnly);
// utDeletePath, including the "AskBeforeDelete" question and the refusal of
// paths whose deletion could empty a drive or share.
void DeletePathRecord(TReplayState& s, const std::string& path, int32_t flags);
// The directory remover. `notRemoved` collects directories to try again after
// the data files are gone; `restartDelete` lists the directories of files that
// are deleted at restart (the end-of-replay retry passes it).
bool RemoveReplayDirectory(const std::string& dir, TStringList* notRemoved, const TStringList* restartDelete);

// Why `path` must not be handed to the tree deletion, or empty when it may:
// an empty path, one that is not fully qualified, and a drive or share root
// (also as the folder of a wildcard pattern) are refused.
std::string DeletePathRefusal(const std::string& path, bool isDir);

}  // namespace orvo::replay
