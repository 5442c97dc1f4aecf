// The file step: every file entry, with data in the package or taken from
// outside it (a path that may hold wildcards and be searched recursively).
#include <windows.h>

#include "base/PathFunc.h"
#include "base/StringFunc.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/AbortRetryIgnore.h"
#include "install/CreateDirTree.h"
#include "install/EntryProtocol.h"
#include "install/InstallFileEntry.h"
#include "install/InstallStatus.h"
#include "install/InstallSteps.h"
#include "install/SetupFileExtractor.h"
#include "setup/ExpandConst.h"
#include "setup/SetupEntryConditions.h"
#include "setup/SetupSession.h"
#include "win/HandleTypes.h"
#include "win/Syscall.h"

namespace orvo {

namespace {

using O = TSetupFileOption;

// What stays the same through one recursive search; the paths and the byte budget travel as
// arguments. It holds references only, so it must not outlive the call that built it.
struct TExternalSearch {
  TInstallRun& run;
  const TSetupFileEntry& entry;
  TInstalledCopies& copies;
};

// Installs the files matching base + subfolder + pattern; true when anything was found.
bool RecurseExternalFiles(TExternalSearch& s, const std::string& baseDir, const std::string& subDir,
                          const std::string& pattern, bool isWildcard, int64_t& expectedBytesLeft) {
  const TLeadByteSet& lead = SetupData.Header.LeadBytes;
  const auto& o = s.entry.Options;
  bool found = false;
  WIN32_FIND_DATAA fd;
  {
    // The enclosing block ends this search before the one for subfolders reuses fd.
    TFindHandle h(sys::FindFirstFileA((baseDir + subDir + pattern).c_str(), &fd));
    if (h) {
      do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // Hidden files are passed over only in a wildcard search; one that is named outright is
        // installed.
        if (isWildcard && (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) continue;
        // Without wildcards the name keeps the spelling given in the entry, which may differ in
        // case from the one on disk.
        const std::string name = isWildcard ? std::string(fd.cFileName) : pattern;
        const std::string source = baseDir + subDir + name;
        std::string dest;
        const std::string destName = ExpandConst(s.entry.DestName);
        // With CustomDestName the last part of DestName renames the file: "C:\App\new.txt" and
        // subfolder "sub\" give "C:\App\sub\new.txt". Otherwise DestName is a folder, and "C:\App"
        // with "a.txt" gives "C:\App\sub\a.txt".
        if (o.Has(O::CustomDestName))
          dest = ExtractFilePath(destName, lead) + subDir + ExtractFileName(destName, lead);
        else
          dest = AddBackslash(destName, lead) + subDir + name;
        int64_t size = (static_cast<int64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
        // The files together never account for more than the announced size: with 100 bytes left,
        // a file of 150 counts as 100 and the next as 0. A negative budget also gives 0, so the
        // cast to unsigned cannot wrap.
        if (size > expectedBytesLeft) size = expectedBytesLeft;
        if (size < 0) size = 0;
        InstallFileEntry(s.run, s.entry, source, dest, static_cast<uint64_t>(size), s.copies);
        expectedBytesLeft -= size;
        found = true;
      } while (sys::FindNextFileA(h.Get(), &fd));
    }
  }
  if (o.Has(O::RecurseSubDirsExternal)) {
    // Subfolders are listed with "*" because their names need not match the file pattern.
    TFindHandle h(sys::FindFirstFileA((baseDir + subDir + "*").c_str(), &fd));
    if (h) {
      do {
        const std::string name = fd.cFileName;
        // Following "." or ".." would make the recursion endless.
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) ||
            name == "." || name == "..")
          continue;
        if (RecurseExternalFiles(s, baseDir, subDir + name + "\\", pattern, isWildcard, expectedBytesLeft))
          found = true;
      } while (sys::FindNextFileA(h.Get(), &fd));
    }
  }
  // A subfolder that yielded nothing is still created. It then counts as found, so its parents are
  // not created separately and the caller does not report a missing source.
  if (!subDir.empty() && o.Has(O::CreateAllSubDirs) && !found) {
    const std::string destName = ExpandConst(s.entry.DestName);
    const std::string dir = o.Has(O::CustomDestName) ? ExtractFilePath(destName, lead) + subDir
                                                     : AddBackslash(destName, lead) + subDir;
    CreateDirTree(s.run.UninstLog, dir, 0);
    found = true;
  }
  ProcessInstallEvents();
  return found;
}

// Repeats the whole search until it finds something, the entry allows a missing source, or the
// user chooses to go on without it. Each round starts from the same progress and a full byte
// budget.
void InstallExternalFiles(TInstallRun& run, const TSetupFileEntry& entry, TInstalledCopies& copies) {
  const TLeadByteSet& lead = SetupData.Header.LeadBytes;
  const std::string pattern = entry.FileType != ftUserFile ? EngineModuleFilename : ExpandConst(entry.SourceFilename);
  const uint64_t progressStart = InstallProgress;
  TExternalSearch search{run, entry, copies};
  for (;;) {
    SetInstallProgress(progressStart);
    int64_t expected = entry.ExternalSize;
    const std::string name = ExtractFileName(pattern, lead);
    if (RecurseExternalFiles(search, ExtractFilePath(pattern, lead), "", name, IsWildcard(name), expected)) break;
    if (entry.Options.Has(O::SkipIfSourceDoesntExist)) break;
    if (AskAbortRetryIgnore(FmtSetupMessage(msgErrorReadingSourceFile, {}) + "\r\n" +
                                AddPeriod(FmtSetupMessage1(msgSourceIsMissing, pattern), lead),
                            FmtSetupMessage(msgFileRetryIgnoreAbort, {})))
      break;
  }
  // Progress ends at the start plus the announced size, whatever was found: from 1000 with a size
  // of 500 it ends at 1500, even for a skipped source. A negative size adds nothing.
  SetInstallProgress(progressStart + static_cast<uint64_t>(entry.ExternalSize > 0 ? entry.ExternalSize : 0));
}

// The data the file step will probably extract, in its order: the entries
// with data in the package whose components, tasks and languages hold (their
// Check functions run only when the step reaches them).
std::vector<TFileDataLocation> PlannedFileData() {
  std::vector<TFileDataLocation> files;
  for (const auto& e : SetupData.FileEntries) {
    // Entries for outside files have no packaged data to read ahead.
    if (e.LocationEntry < 0 || static_cast<size_t>(e.LocationEntry) >= SetupData.FileLocationEntries.size()) continue;
    bool wanted = false;
    try {
      wanted = ShouldProcessFileEntry(SetupEntryConditions(), &WizardComponents, &WizardTasks, EntryConditionsOf(e),
                                      e.Options.Has(O::DontCopy), e.DestName, true);
    } catch (const std::exception&) {
      // The step itself reports a bad expression when it reaches the entry.
    }
    if (wanted) files.push_back(ToFileDataLocation(SetupData.FileLocationEntries[e.LocationEntry]));
  }
  return files;
}

}  // namespace

// Handles the entries in their stored order. The copies object lives through all of them, so
// packaged data that one entry has extracted can serve a later entry with the same location. The
// read-ahead object is never used by name but stays alive for the whole loop.
void ProcessFileEntries(TInstallRun& run) {
  TInstalledCopies copies(SetupData.FileLocationEntries.size());
  const TFileReadAhead readAhead(PlannedFileData());
  for (const auto& e : SetupData.FileEntries) {
    if (!ShouldProcessFileEntry(SetupEntryConditions(), &WizardComponents, &WizardTasks, EntryConditionsOf(e),
                                e.Options.Has(O::DontCopy), e.DestName, false))
      continue;
    // The index comes from the element's address, so e has to remain a reference into the vector.
    NotifyDebuggerOfEntry(seFile, static_cast<size_t>(&e - SetupData.FileEntries.data()));
    RunEntryInstallEvent(e.BeforeInstall, e.DestName);
    // Only -1 marks an outside file; InstallFileEntry checks the range of the other values itself.
    if (e.LocationEntry != -1) InstallFileEntry(run, e, "", "", 0, copies);
    else InstallExternalFiles(run, e, copies);
    RunEntryInstallEvent(e.AfterInstall, e.DestName);
  }
}

}  // namespace orvo
