/*
 * Installs one file from packaged data, an outside source or a copy made earlier in the run. An
 * attempt first decides whether the file should be installed, then writes it completely under a
 * temporary name in the destination folder and moves it into place. Undo records, registration,
 * shared count and permissions follow. A failed attempt is cleaned up and can be repeated from the
 * start, while an abort passes to the caller. The uninstaller takes the same route, but when one
 * already exists its replacement is left to the caller through the run's state.
 */
#include "install/InstallFileEntry.h"

#include <windows.h>

#include <functional>
#include <memory>

#include "base/Exception.h"
#include "base/Md5.h"
#include "base/PathFunc.h"
#include "base/StrFormat.h"
#include "formats/MessagesBlock.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/AbortRetryIgnore.h"
#include "install/ApplyAttribs.h"
#include "install/CopyFileWithProgress.h"
#include "install/CreateDirTree.h"
#include "install/FileTimes.h"
#include "install/InstallFont.h"
#include "install/InstallStatus.h"
#include "install/Md5Files.h"
#include "install/PermissionSet.h"
#include "install/ProtectedFile.h"
#include "install/RestartReplace.h"
#include "install/SetupFileExtractor.h"
#include "install/SharedCount.h"
#include "install/TempNames.h"
#include "install/VersionNumbers.h"
#include "install/Win32Failure.h"
#include "setup/ExpandConst.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/RunMode.h"
#include "setup/SetupSession.h"
#include "setup/TopLevelException.h"
#include "win/File.h"
#include "win/FileFunc.h"
#include "win/Syscall.h"

namespace orvo {

namespace {

using O = TSetupFileOption;

// Built from halves because FILETIME is aligned only for its two dwords: 0x0000000200000001 gives
// high 2 and low 1.
FILETIME ToFileTime(uint64_t t) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(t);
  ft.dwHighDateTime = static_cast<DWORD>(t >> 32);
  return ft;
}
// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
uint64_t FromFileTime(const FILETIME& ft) { return (uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime; }

std::string VersionText(DWORD ms, DWORD ls) {
  return Format("%u.%u.%u.%u", static_cast<unsigned>(ms >> 16), static_cast<unsigned>(ms & 0xFFFF),
                static_cast<unsigned>(ls >> 16), static_cast<unsigned>(ls & 0xFFFF));
}

// The temporary file of one attempt: deleted when the attempt ends, by any
// path, unless it became the destination or was kept for later.
class TTempFileGuard {
public:
  ~TTempFileGuard() { Delete(); }
  // Takes over responsibility for the file without deleting one named earlier, so it is called
  // once per attempt.
  void Set(const std::string& name) { name_ = name; }
  const std::string& Name() const { return name_; }
  // Forgets the name without touching the file; from then on the guard does nothing.
  void Keep() { name_.clear(); }
  // Clearing the name makes a second call harmless, so the handler can delete early and the
  // destructor can still run.
  void Delete() {
    if (!name_.empty()) sys::DeleteFileA(name_.c_str());
    name_.clear();
  }

private:
  std::string name_;
};

// "Newer" in the version ladder: the high dwords compared first, unsigned.
bool VersionHigher(DWORD ms1, DWORD ls1, DWORD ms2, DWORD ls2) { return ms1 > ms2 || (ms1 == ms2 && ls1 > ls2); }

// Tells whether an existing file that counts as newer stays. It stays without a question when the
// entry does not ask for one or the file is protected, and any answer but No keeps it.
bool KeepNewerExisting(const std::string& dest, bool isProtected, const TSetupFileEntry& entry) {
  // Asking: Yes keeps the existing file; No overwrites it.
  if (entry.Options.Has(O::PromptIfOlder) && !isProtected)
    return LoggedMsgBox(dest + "\r\n\r\n" + FmtSetupMessage(msgExistingFileNewer, {}), "", mbError, MB_YESNO, true,
                        IDYES) != IDNO;
  return true;
}

}  // namespace

// Gives the time in the local zone with zero-padded parts, so 7 hours and 5 milliseconds appear as
// "07" and ".005". If either conversion fails the text is "(invalid)", and logging goes on.
std::string FileTimeToLogText(uint64_t utcFileTime) {
  const FILETIME ft = ToFileTime(utcFileTime);
  FILETIME local;
  SYSTEMTIME st;
  if (!::FileTimeToLocalFileTime(&ft, &local) || !::FileTimeToSystemTime(&local, &st)) return "(invalid)";
  return Format("%.4u-%.2u-%.2u %.2u:%.2u:%.2u.%.3u", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
                st.wMilliseconds);
}

// An empty sourceFile means packaged data, and an empty destFile means the entry's own DestName.
// The sizeToAccount argument matters only for entries without packaged data. Failures are not
// returned: the user is asked, and the function returns normally when the file is skipped or given
// up.
void InstallFileEntry(TInstallRun& run, const TSetupFileEntry& entry, const std::string& sourceFile,
                      const std::string& destFile, uint64_t sizeToAccount, TInstalledCopies& copies) {
  Log("-- File entry --");
  const auto& o = entry.Options;
  const TLeadByteSet& lead = SetupData.Header.LeadBytes;
  // Stays null for an outside file or an index out of range. The code below tests it to choose
  // between the facts stored in the package and reading the source file.
  const TSetupFileLocationEntry* loc = nullptr;
  if (entry.LocationEntry >= 0 && static_cast<size_t>(entry.LocationEntry) < SetupData.FileLocationEntries.size())
    loc = &SetupData.FileLocationEntries[entry.LocationEntry];
  const uint64_t accountSize = loc ? static_cast<uint64_t>(loc->DataSize) : sizeToAccount;
  const bool isUninstaller = entry.FileType == ftUninstExe;

  // existedBefore is settled in the first attempt and survives retries. If that attempt puts the
  // file in place and then fails in the font step, the next one finds a file there, but it is this
  // run's own and must not be recorded as one that existed before.
  bool firstAttempt = true, existedBefore = false, copyCompleted = false;
  for (;;) {
    const uint64_t progressAtStart = InstallProgress;
    int32_t removeFlags = 0;
    if (o.Has(O::RegisterServer)) removeFlags |= utRemoveFile_RegisteredServer;
    if (o.Has(O::RegisterTypeLib)) removeFlags |= utRemoveFile_RegisteredTypeLib;
    if (o.Has(O::UninsRestartDelete)) removeFlags |= utRemoveFile_RestartDelete;
    if (o.Has(O::UninsRemoveReadOnly)) removeFlags |= utRemoveFile_RemoveReadOnly;
    // lastOperation names the step under way and appears above the error text, so it has to be set
    // before a call that can fail.
    std::string lastOperation, destFileName, fontFile, keptTempFile;
    bool deferred = false, startedCopying = false;
    copyCompleted = false;
    // Declared outside the try block so that the handlers can still reach it.
    TTempFileGuard temp;
    try {
      destFileName = isUninstaller ? run.UninstallExeFilename : !destFile.empty() ? destFile : ExpandConst(entry.DestName);
      ShowCurrentFileName(destFileName);
      LogFmt("Dest filename: %s", destFileName);

      bool isProtected = false;
      if (WindowsVersion.IsNT && WindowsVersion.Version >= 0x05000000 && IsProtectedSystemFile(destFileName)) {
        Log("Dest file is protected by Windows File Protection.");
        // The uninstaller is not treated as protected, so the ladder cannot skip it for that
        // reason.
        isProtected = !isUninstaller;
      }
      const bool destExists = FileExists(destFileName);
      if (firstAttempt) existedBefore = destExists;
      firstAttempt = false;
      if (existedBefore) removeFlags |= utRemoveFile_ExistedBeforeInstall;

      FILETIME sourceTime{};
      bool sourceTimeOk = false;
      if (loc) {
        const FILETIME stored = ToFileTime(loc->SourceTimeStamp);
        if (loc->LocationFlags.Has(TSetupFileLocationFlag::TimeStampInUTC)) {
          sourceTime = stored;
          sourceTimeOk = true;
        } else {
          // A stamp that cannot be converted is not fatal. With sourceTimeOk false the new file
          // keeps the time of its creation, and a required comparison of time stamps skips the
          // file.
          sourceTimeOk = ::LocalFileTimeToFileTime(&stored, &sourceTime) != FALSE;
        }
      } else {
        sourceTimeOk = GetFileLastWriteTime(sourceFile, sourceTime);
      }
      // The local time of the line costs two conversions per file: only for a reader.
      if (LogIsOpen() || Debugging) {
        if (sourceTimeOk) LogFmt("Time stamp of our file: %s", FileTimeToLogText(FromFileTime(sourceTime)));
        else Log("Time stamp of our file: (failed to read)");
      }

      // The ladder: true installs, false skips to the after-install tests.
      auto decide = [&]() -> bool {
        if (!destExists) {
          // Because existedBefore is tested too, a retry still installs when the file was there at
          // first and has gone since.
          if (o.Has(O::OnlyIfDestFileExists) && !existedBefore) {
            Log("Skipping due to \"onlyifdestfileexists\" flag.");
            return false;
          }
          return true;
        }
        Log("Dest file exists.");
        if (o.Has(O::OnlyIfDoesntExist)) {
          Log("Skipping due to \"onlyifdoesntexist\" flag.");
          return false;
        }
        lastOperation = FmtSetupMessage(msgErrorReadingExistingFile, {});
        FILETIME existingTime{};
        const bool existingTimeOk = GetFileLastWriteTime(destFileName, existingTime);
        if (existingTimeOk) LogFmt("Time stamp of existing file: %s", FileTimeToLogText(FromFileTime(existingTime)));
        else Log("Time stamp of existing file: (failed to read)");

        // Becomes true where versions do not settle the matter: they are ignored, they are equal
        // and CompareTimeStamp is set, or neither file has one. It has an effect only together
        // with CompareTimeStamp.
        bool allowTimeStampComparison = false;
        if (o.Has(O::IgnoreVersion)) {
          allowTimeStampComparison = true;
        } else {
          DWORD ourMS = 0, ourLS = 0;
          bool ourVersion = false;
          if (loc) {
            ourVersion = loc->LocationFlags.Has(TSetupFileLocationFlag::VersionInfoValid);
            ourMS = loc->FileVersionMS;
            ourLS = loc->FileVersionLS;
          } else {
            ourVersion = GetVersionNumbers(sourceFile, ourMS, ourLS);
          }
          if (ourVersion) LogFmt("Version of our file: %s", VersionText(ourMS, ourLS));
          else Log("Version of our file: (none)");
          DWORD exMS = 0, exLS = 0;
          if (GetVersionNumbers(destFileName, exMS, exLS)) {
            LogFmt("Version of existing file: %s", VersionText(exMS, exLS));
            if (!ourVersion || VersionHigher(exMS, exLS, ourMS, ourLS)) {
              if (KeepNewerExisting(destFileName, isProtected, entry)) {
                Log("Existing file is a newer version. Skipping.");
                return false;
              }
            } else if (exMS == ourMS && exLS == ourLS && !o.Has(O::OverwriteSameVersion)) {
              // Contents are considered before CompareTimeStamp, so with both flags set the time
              // plays no part for equal versions.
              if (o.Has(O::ReplaceSameVersionIfContentsDiffer)) {
                bool haveExisting = false;
                TMD5Digest existingMD5{};
                // An existing file that cannot be read counts as different and is replaced. A
                // failure to read our own source below is not caught here and leads to the retry
                // question.
                try {
                  existingMD5 = GetMD5OfFile(destFileName);
                  haveExisting = true;
                } catch (const Exception&) {
                  Log("Failed to read existing file's MD5 sum. Proceeding.");
                }
                if (haveExisting) {
                  TMD5Digest ourMD5{};
                  if (loc) {
                    std::copy(loc->MD5Digest.begin(), loc->MD5Digest.end(), ourMD5.Bytes);
                  } else {
                    // The message must blame the source while it is being read, and the existing
                    // file again afterwards.
                    lastOperation = FmtSetupMessage(msgErrorReadingSourceFile, {});
                    ourMD5 = GetMD5OfFile(sourceFile);
                    lastOperation = FmtSetupMessage(msgErrorReadingExistingFile, {});
                  }
                  if (ourMD5 == existingMD5) {
                    Log("Existing file's MD5 sum matches our file. Skipping.");
                    return false;
                  }
                  Log("Existing file's MD5 sum is different from our file. Proceeding.");
                }
              } else if (!o.Has(O::CompareTimeStamp)) {
                Log("Same version. Skipping.");
                return false;
              } else {
                allowTimeStampComparison = true;
              }
            }
          } else {
            Log("Version of existing file: (none)");
            // When only our file has a version it is installed without a look at the times.
            if (!ourVersion) allowTimeStampComparison = true;
          }
        }

        if (allowTimeStampComparison && o.Has(O::CompareTimeStamp)) {
          if (!sourceTimeOk || !existingTimeOk) {
            Log("Couldn't read time stamp. Skipping.");
            return false;
          }
          // The result is positive when the existing file is later. An earlier one falls through
          // and is replaced.
          const LONG c = ::CompareFileTime(&existingTime, &sourceTime);
          if (c == 0) {
            Log("Same time stamp. Skipping.");
            return false;
          }
          if (c > 0 && KeepNewerExisting(destFileName, isProtected, entry)) {
            Log("Existing file has a later time stamp. Skipping.");
            return false;
          }
        }

        lastOperation.clear();
        // Reached only when the destination exists, so a protected file that is missing is still
        // installed.
        if (isProtected) {
          Log("Existing file is protected by Windows File Protection. Skipping.");
          return false;
        }
        if (o.Has(O::ConfirmOverwrite) &&
            LoggedMsgBox(destFileName + "\r\n\r\n" + FmtSetupMessage(msgFileExists, {}), "", mbConfirmation,
                         MB_YESNO, true, IDNO) != IDYES) {
          Log("User opted not to overwrite the existing file. Skipping.");
          return false;
        }
        // Without OverwriteReadOnly the user is asked on each pass, and the next pass checks
        // whether the attribute is really gone. With the flag there is one silent try, and if that
        // fails the replacement below runs into the problem and reports it. A file whose
        // attributes cannot be read also ends the loop.
        for (;;) {
          const DWORD attr = ::GetFileAttributesA(destFileName.c_str());
          if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_READONLY)) break;
          if (!o.Has(O::OverwriteReadOnly) &&
              AskAbortRetryIgnore(destFileName, FmtSetupMessage(msgExistingFileReadOnly, {}))) {
            Log("User opted not to strip the existing file's read-only attribute. Skipping.");
            return false;
          }
          lastOperation = FmtSetupMessage(msgErrorChangingAttributes, {});
          if (sys::SetFileAttributesA(destFileName.c_str(), attr & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)))
            Log("Stripped read-only attribute.");
          else
            Log("Failed to strip read-only attribute.");
          if (o.Has(O::OverwriteReadOnly)) break;
        }
        return true;
      };

      if (decide()) {
        Log("Installing the file.");
        std::string copySource = sourceFile;
        // Packaged data that this run has already written is copied from disk, provided that file
        // still exists.
        if (loc && !copies.Get(entry.LocationEntry).empty() && FileExists(copies.Get(entry.LocationEntry)))
          copySource = copies.Get(entry.LocationEntry);
        // True when the data comes out of the package; only such files are recorded as copies for
        // later entries.
        const bool extracted = copySource.empty();

        lastOperation = FmtSetupMessage(msgErrorCreatingTempFile, {});
        const std::string destDir = ExtractFilePath(destFileName, lead);
        // Created new, so a file that has the name already is never overwritten;
        // the folder is made (and recorded) when the creation says it is missing.
        std::unique_ptr<TFile> created;
        // Limits the making of the folder to once per attempt, which also bounds the call that
        // create makes to itself.
        bool madeDir = false;
        // Where there was no file, the new one takes its name before it is
        // closed: one rename through its handle instead of MoveFile's opening
        // it once more. Font files keep the close, unload, rename order.
        const bool renameOpen = !isUninstaller && !destExists && entry.FontInstall.empty() && CanRenameOpenFile();
        // Callback of CreateUniquelyNamedFile. True leaves the open file in `created`, false means
        // the name is taken, and an exception ends the attempt because another name would not
        // help.
        std::function<bool(const std::string&)> create = [&](const std::string& name) {
          try {
            created = std::make_unique<TFile>(name, FileCreateMode::CreateNew,
                                              renameOpen ? FileAccessMode::WriteDelete : FileAccessMode::Write,
                                              FileShareMode::None);
            return true;
          } catch (const EFileError& e) {
            const uint32_t code = e.ErrorCode();
            if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return false;
            // Denied access counts as a taken name only if something with that name exists;
            // missing rights to the folder are passed on as an error.
            if (code == ERROR_ACCESS_DENIED && FileOrDirExists(name)) return false;  // a folder of that name
            if ((code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND) && !madeDir) {
              madeDir = true;
              if (CreateDirTree(run.UninstLog, RemoveBackslashUnlessRoot(destDir, lead), 0)) return create(name);
            }
            throw;
          }
        };
        // The file is made in the destination's own folder, so the final move stays on one volume
        // and is a plain rename.
        const std::string tempName = CreateUniquelyNamedFile(destDir, ".tmp", create);
        bool replaced = false, renamed = false;
        {
          TFile& f = *created;
          // Handed to the guard before any data is written, so a failed copy is removed.
          temp.Set(tempName);
          startedCopying = true;
          try {
            if (!extracted) {
              lastOperation = FmtSetupMessage(msgErrorReadingSourceFile, {});
              TFile source(copySource, FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::Read);
              lastOperation = FmtSetupMessage(msgErrorCopyingFile, {});
              CopyFileWithProgress(source, f, accountSize);
            } else {
              if (!loc) throw Exception(FmtSetupMessage1(msgErrorInternal, "File entry without data"));
              TFileExtractor& x = GetFileExtractor();
              const TExtractorProgress progress = [](uint32_t bytes) {
                AddInstallProgress(bytes);
                ProcessInstallEventsWhileCopying();
              };
              x.SeekToFile(*loc, progress);
              lastOperation = FmtSetupMessage(msgErrorCopyingFile, {});
              x.ExtractFileData(*loc, f, progress, !o.Has(O::DontVerifyChecksum));
            }
          } catch (...) {
            // Bytes counted so far are taken back, because giving up on the file adds its whole
            // size at the end and they would count twice.
            SetInstallProgress(progressAtStart);
            throw;
          }
          // The copy has brought the progress forward, so nothing is added for this file at the
          // end.
          copyCompleted = true;
          if (sourceTimeOk && !sys::SetFileTime(f.Handle(), nullptr, nullptr, &sourceTime))
            RaiseLastFunctionFailedError("SetFileTime");
          if (isUninstaller) {
            // Four bytes at a fixed offset in the copied program are overwritten as its mark.
            // Unless messages are kept detached, those of the active language are written into it
            // as well, with the dialog font. Both happen before the file is closed and moved.
            f.Seek(kRunModeMarkOffset);
            f.Write("OrUn", 4);
            if (!InitSwitches.DetachedMsg)
              AppendMessagesTail(f, ActiveLanguageEntry.Data,
                                 {ActiveLanguageEntry.DialogFontName, ActiveLanguageEntry.DialogFontSize});
          }
          if (renameOpen) {
            lastOperation = FmtSetupMessage(msgErrorRenamingFile, {});
            if (RenameOpenFile(f.Handle(), destFileName)) {
              renamed = true;
            } else {
              // A file that has appeared since is replaced below.
              const DWORD code = ::GetLastError();
              if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) RaiseFunctionFailedError("MoveFile", code);
            }
          }
        }
        created.reset();  // closed before a rename by name

        if (!entry.FontInstall.empty()) {
          fontFile = FontListFileName(destFileName);
          // A loaded font keeps its file in use, so the old one is unloaded before its file is
          // replaced.
          if (existedBefore) sys::RemoveFontResourceA(fontFile.c_str());
        }

        // The new file goes over the old one in one rename, so a failure
        // never leaves the destination without either file. Where there was
        // none, the plain rename is tried first and itself tells whether one
        // has appeared since.
        if (!isUninstaller && !destExists && !renameOpen) {
          lastOperation = FmtSetupMessage(msgErrorRenamingFile, {});
          if (sys::MoveFileA(tempName.c_str(), destFileName.c_str())) {
            renamed = true;
          } else {
            const DWORD code = ::GetLastError();
            if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) RaiseFunctionFailedError("MoveFile", code);
          }
        }
        if (!isUninstaller && !renamed) {
          lastOperation = FmtSetupMessage(msgErrorReplacingFile, {});
          // Both error codes are taken to mean a file in use. Without RestartReplace the counter
          // allows waits at 0 to 3, so there are five tries with four pauses of a second, and the
          // fifth failure is raised. Other errors are raised at once.
          for (int retries = 0;; ++retries) {
            if (sys::MoveFileExA(tempName.c_str(), destFileName.c_str(), MOVEFILE_REPLACE_EXISTING)) {
              replaced = true;
              break;
            }
            const DWORD code = ::GetLastError();
            if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) {
              // With this flag there is no waiting: the first such error already postpones the
              // replacement.
              if (o.Has(O::RestartReplace)) {
                LogFmt("The existing file appears to be in use (%d). Will replace on restart.", static_cast<int>(code));
                lastOperation = FmtSetupMessage(msgErrorRestartReplace, {});
                NeedsRestart = true;
                RestartReplace(tempName, destFileName);
                deferred = true;
                break;
              }
              if (retries < 4) {
                LogFmt("The existing file appears to be in use (%d). Retrying.", static_cast<int>(code));
                ::Sleep(1000);
                ProcessInstallEvents();
                continue;
              }
            }
            RaiseFunctionFailedError("MoveFileEx", code);
          }
        }

        // The new file stays under its temporary name when its replacement waits for a restart or
        // when an existing uninstaller has to be replaced. keptTempFile carries that name on to
        // the undo record and the permissions.
        if (deferred || (isUninstaller && existedBefore)) {
          keptTempFile = tempName;
          temp.Keep();
          if (isUninstaller) {
            // The driver puts it in place once everything else is done.
            run.UninstallTempExeFilename = tempName;
            run.UninstallExeState = TUninstallExeState::Replacing;
          }
          Log("Leaving temporary file in place for now.");
          // Recorded under the temporary name, since the destination still holds the old contents
          // and a later entry must not copy those.
          if (extracted && !isUninstaller) copies.Record(entry.LocationEntry, tempName);
          ApplyAttribs(tempName, entry.Attribs);
        } else {
          // Only an uninstaller without a predecessor gets here with both flags false; other files
          // have been moved by now.
          if (!replaced && !renamed) {
            lastOperation = FmtSetupMessage(msgErrorRenamingFile, {});
            if (!sys::MoveFileA(tempName.c_str(), destFileName.c_str())) RaiseLastFunctionFailedError("MoveFile");
          }
          // The temporary name no longer exists after the move, so the guard has nothing left to
          // delete.
          temp.Keep();
          if (isUninstaller) run.UninstallExeState = TUninstallExeState::Created;
          Log("Successfully installed the file.");
          if (extracted && !isUninstaller) copies.Record(entry.LocationEntry, destFileName);
          if (o.Has(O::DeleteAfterInstall)) DeleteFilesAfterInstall.push_back(destFileName);
          ApplyAttribs(destFileName, entry.Attribs);
        }
        // Set only when the file was installed in this attempt; a skipped file is not recorded as
        // a font.
        if (!entry.FontInstall.empty()) removeFlags |= utRemoveFile_IsFont;
        // Recorded as soon as the file is in place, so a failure in the
        // font step below still takes the file back.
        if (!isUninstaller && !o.Has(O::UninsNeverUninstall) && !o.Has(O::SharedFile))
          run.UninstLog.Add(utRemoveFile, {destFileName, keptTempFile, entry.FontInstall, fontFile}, removeFlags);
        if (!entry.FontInstall.empty()) {
          LogFmt("Registering file as a font (\"%s\")", entry.FontInstall);
          // The last argument is false for a postponed file, whose new contents are not yet under
          // the final name.
          InstallFont(fontFile, entry.FontInstall, !deferred);
        }
      }

      // After-install tests, also reached by every "Skipping" above.
      if ((o.Has(O::RegisterServer) || o.Has(O::RegisterTypeLib)) && FileExists(destFileName)) {
        Log(o.Has(O::RegisterTypeLib) ? "Will register the file (a type library) later."
                                      : "Will register the file (a DLL/OCX) later.");
        // Only queued here. An existing file that the ladder kept is queued as well.
        run.RegisterFilesList.push_back({destFileName, o.Has(O::RegisterTypeLib), o.Has(O::NoRegError)});
      }
      // The count also rises when the copy was skipped, because this installation uses the
      // existing file all the same.
      if (o.Has(O::SharedFile)) {
        Log("Incrementing shared file count.");
        // The file is recorded before its count, as a file of this run only:
        // should the count fail, a rollback still takes away what this run put
        // there. Once the count is written the record becomes a shared one.
        const bool neverUninstall = o.Has(O::UninsNeverUninstall);
        if (!neverUninstall)
          run.UninstLog.Add(utRemoveFile, {destFileName, keptTempFile, entry.FontInstall, fontFile}, removeFlags);
        IncrementSharedCount(destFileName, existedBefore);
        // A file that is never uninstalled gets a record that lowers the count and nothing more.
        // Otherwise back() must still be the record added above, so nothing else may be logged
        // between the two.
        if (neverUninstall)
          run.UninstLog.Add(utSharedCountDecrement, {destFileName}, 0);
        else
          run.UninstLog.Records().back().ExtraData |=
              utRemoveFile_SharedFile | (o.Has(O::UninsNoSharedFilePrompt) ? utRemoveFile_NoSharedFilePrompt : 0);
      }
      // Permissions go to the file with the new contents, which is the temporary one while a
      // replacement is pending.
      const std::string permissionTarget = keptTempFile.empty() ? destFileName : keptTempFile;
      if (entry.PermissionsEntry >= 0 &&
          static_cast<size_t>(entry.PermissionsEntry) < SetupData.PermissionEntries.size() &&
          FileExists(permissionTarget)) {
        LogFmt("Setting permissions on file: %s", permissionTarget);
        if (!GrantPermissionSet(permissionTarget, SetupData.PermissionEntries[entry.PermissionsEntry].Permissions))
          Log("Failed to set permissions on file.");
      }
      break;
    } catch (const EAbort&) {
      throw;  // the temporary file goes with `temp`; the driver rolls back
    } catch (...) {
      // The error text is fetched first, before the cleanup makes further system calls.
      const std::string failureText = TopLevelExceptionText();
      // Unwinding has already destroyed `created` and closed its exclusive handle, so the deletion
      // is not blocked by it.
      temp.Delete();
      if (isUninstaller) {
        // The guard may have let go of this file already, so it is deleted by the name kept in the
        // run. Resetting the state keeps the caller from putting a deleted file in place.
        if (!run.UninstallTempExeFilename.empty()) sys::DeleteFileA(run.UninstallTempExeFilename.c_str());
        run.UninstallTempExeFilename.clear();
        run.UninstallExeState = TUninstallExeState::NotWritten;
      }
      std::string text = destFileName + "\r\n\r\n";
      if (!lastOperation.empty()) text += lastOperation + "\r\n";
      text += failureText;
      // True gives the file up and leaves the loop; false repeats the whole attempt, including the
      // ladder and its questions.
      if (AskAbortRetryIgnore(text, FmtSetupMessage(msgFileRetryIgnoreAbort, {}))) {
        copyCompleted = false;
        break;
      }
      // The next attempt counts the bytes again, so the progress returns to where this one began.
      if (startedCopying) SetInstallProgress(progressAtStart);
    }
  }
  // A file that was skipped or given up still counts with its full size, so the total is reached.
  if (!copyCompleted) AddInstallProgress(accountSize);
  ProcessInstallEventsWhileCopying();
  ShowCurrentFileName("");
}

}  // namespace orvo
