#include "setup/PreviousInstallNotCompleted.h"

#include <windows.h>

#include <set>
#include <string>

#include "base/PathFunc.h"
#include "base/StringFunc.h"
#include "install/PendingRenames.h"
#include "setup/ExpandConst.h"
#include "setup/Logging.h"
#include "setup/SetupEntryConditions.h"
#include "setup/SetupSession.h"
#include "win/AnsiPathFunc.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"

namespace orvo {

namespace {

// Names compare as the store holds them: lower-cased, and on Windows
// 95/98/Me in their short form (WININIT.INI lists short names there).
std::string Comparable(const std::string& name) {
  const TLeadByteSet& lead = SetupData.Header.LeadBytes;
  std::string n = name;
  if (!WindowsVersion.IsNT) {
    const std::string shortName = GetShortName(n);
    if (!shortName.empty()) n = shortName;
  }
  return PathLowercaseAnsi(n, lead);
}

// The destinations a copy from outside the package produces: the names
// matching the source pattern, in subfolders that are not hidden when the
// entry recurses, hidden files skipped for wildcard patterns.
void ExternalDestNames(const TSetupFileEntry& e, const std::string& baseDir, const std::string& subDir,
                       const std::string& pattern, bool isWildcard, std::vector<std::string>& out) {
  const TLeadByteSet& lead = SetupData.Header.LeadBytes;
  const std::string destName = ExpandConst(e.DestName);
  WIN32_FIND_DATAA fd;
  {
    TFindHandle h(::FindFirstFileA((baseDir + subDir + pattern).c_str(), &fd));
    if (h) {
      do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (isWildcard && (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) continue;
        const std::string name = isWildcard ? std::string(fd.cFileName) : pattern;
        if (e.Options.Has(TSetupFileOption::CustomDestName))
          out.push_back(ExtractFilePath(destName, lead) + subDir + ExtractFileName(destName, lead));
        else
          out.push_back(AddBackslash(destName, lead) + subDir + name);
      } while (::FindNextFileA(h.Get(), &fd));
    }
  }
  if (!e.Options.Has(TSetupFileOption::RecurseSubDirsExternal)) return;
  TFindHandle h(::FindFirstFileA((baseDir + subDir + "*").c_str(), &fd));
  if (!h) return;
  do {
    const std::string name = fd.cFileName;
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) ||
        name == "." || name == "..")
      continue;
    ExternalDestNames(e, baseDir, subDir + name + "\\", pattern, isWildcard, out);
  } while (::FindNextFileA(h.Get(), &fd));
}

}  // namespace

bool PreviousInstallNotCompleted(const TSimpleStringList& components, const TSimpleStringList& tasks) {
  if (SetupData.FileEntries.empty()) return false;
  std::set<std::string> pending;
  EnumPendingRenames([&](const std::string& name) {
    if (!name.empty()) pending.insert(Comparable(name));
  });
  if (pending.empty()) return false;
  const TLeadByteSet& lead = SetupData.Header.LeadBytes;
  for (const auto& e : SetupData.FileEntries) {
    if (e.FileType != ftUserFile) continue;
    if (!ShouldProcessFileEntry(SetupEntryConditions(), &components, &tasks,
                                {e.Components, e.Tasks, e.Languages, e.Check},
                                e.Options.Has(TSetupFileOption::DontCopy), e.DestName, false))
      continue;
    std::vector<std::string> names;
    if (e.LocationEntry != -1) {
      names.push_back(ExpandConst(e.DestName));
    } else {
      const std::string pattern = ExpandConst(e.SourceFilename);
      const std::string name = ExtractFileName(pattern, lead);
      ExternalDestNames(e, ExtractFilePath(pattern, lead), "", name, IsWildcard(name), names);
    }
    for (const auto& n : names) {
      if (pending.count(Comparable(n))) {
        LogFmt("Found pending rename or delete that matches one of our files: %s", n);
        return true;
      }
    }
  }
  return false;
}

}  // namespace orvo
