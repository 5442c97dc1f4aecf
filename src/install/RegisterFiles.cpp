// Registering the COM servers and type libraries the file step queued: now,
// or, when a restart is due anyway, at the next logon through a copy of this
// program marked "OrRS", its ".lst" list and a RunOnce value.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/Exception.h"
#include "base/PathFunc.h"
#include "base/StrFormat.h"
#include "formats/MsgIds.h"
#include "formats/RegisterFilesList.h"
#include "formats/SetupMessages.h"
#include "install/AbortRetryIgnore.h"
#include "install/InstallSteps.h"
#include "install/RegisterServer.h"
#include "install/RegistryError.h"
#include "install/TempNames.h"
#include "install/TypeLibrary.h"
#include "setup/Logging.h"
#include "setup/RunMode.h"
#include "setup/SetupSession.h"
#include "setup/TopLevelException.h"
#include "win/Application.h"
#include "win/File.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/RegistryFunc.h"
#include "win/SystemFunc.h"
#include "win/Syscall.h"

namespace orvo {

namespace {

constexpr char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// Deletes the named files unless dismissed (the registration copy on failure).
class TNewFilesGuard {
public:
  // Runs during unwinding as well, so an exception between creating the files and Dismiss removes
  // them.
  ~TNewFilesGuard() {
    for (const auto& f : files_) sys::DeleteFileA(f.c_str());
  }
  void Add(const std::string& f) { files_.push_back(f); }
  void Dismiss() { files_.clear(); }

private:
  std::vector<std::string> files_;
};

// Copies this program to a new file in `dir` with the registration mark; the
// list file beside it is created new as well, so neither ever takes over a
// file someone else put there. Returns the copy's name.
std::string CopyRegistrationProgram(const std::string& dir, TNewFilesGuard& guard) {
  // Sharing for reading is required, as the source is the file of the running program.
  TFile source(EngineModuleFilename, FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::Read);
  for (int tries = 0;; ++tries) {
    const std::string exe = GenerateUniqueName(dir, ".exe");
    std::unique_ptr<TFile> dest;
    try {
      dest = std::make_unique<TFile>(exe, FileCreateMode::CreateNew, FileAccessMode::Write, FileShareMode::None);
    } catch (const EFileError& e) {
      // Another process can take the name between its choice and the creation. Up to 16 such
      // clashes lead to a new name; the next one, like any other error, is passed on.
      if (e.ErrorCode() == ERROR_FILE_EXISTS && tries < 16) continue;
      throw;
    }
    // Added only once the file has been created here, so a file that already had the name is never
    // deleted. The caller owns the guard, so dest is closed before the guard deletes.
    guard.Add(exe);
    const uint64_t size = source.Size();
    // Extends the file to its full size first, so that a lack of disk space shows before any data
    // is copied.
    dest->Seek(size);
    dest->Truncate();
    dest->Seek(0);
    source.Seek(0);
    std::vector<uint8_t> buffer(65536);
    // Copies in blocks of at most 64 KB: 150000 bytes go as 65536, 65536 and 18928.
    for (uint64_t left = size; left > 0;) {
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, buffer.size()));
      source.ReadExact(buffer.data(), n);
      dest->Write(buffer.data(), n);
      left -= n;
    }
    // The mark overwrites four bytes of the copied image, so it has to follow the copy loop, which
    // would otherwise write over it.
    dest->Seek(kRunModeMarkOffset);
    dest->Write("OrRS", 4);
    return exe;
  }
}

void RegisterAtNextLogon(const std::vector<TRegisterFilesListRec>& list) {
  TNewFilesGuard guard;
  std::string exe;
  // Only administrators try the Windows directory; if that fails, the empty name sends them to the
  // temporary directory like everyone else.
  if (IsAdmin) {
    try {
      exe = CopyRegistrationProgram(AddBackslash(GetWinDir()), guard);
    } catch (const EAbort&) {
      throw;
    } catch (const Exception&) {
      exe.clear();
    }
  }
  if (exe.empty()) exe = CopyRegistrationProgram(GetTempDir(), guard);

  std::string text = std::string(kRegisterFilesListHeader) + "\r\n\r\n";
  for (const auto& item : list) text += FormatRegisterFilesListLine(item.IsTypeLib, item.FileName) + "\r\n";
  // The list shares the program's base name and differs only in its extension.
  const std::string lst = ChangeFileExt(exe, ".lst");
  {
    // CreateNew fails if the name is taken, and the guard then removes the program copy too. The
    // inner block closes the list before the RunOnce value that leads to it exists.
    TFile f(lst, FileCreateMode::CreateNew, FileAccessMode::Write, FileShareMode::None);
    guard.Add(lst);
    f.Write(text.data(), static_cast<uint32_t>(text.size()));
  }

  const HKEY root = IsAdmin ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  TRegKey key;
  DWORD disposition = 0;
  LONG r = sys::RegCreateKeyExA(root, kRunOnceKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.Put(), &disposition);
  if (r != ERROR_SUCCESS) RaiseRegistryError(TRegErrorFunc::CreateKey, root, kRunOnceKey, r);
  std::string name;
  // Takes the first free number, so values from earlier installations stay: with 1 and 2 in use
  // the name ends in 0000000003.
  for (unsigned n = 1;; ++n) {
    name = Format("OrvoSetupRegFile.%.10u", n);
    if (!RegValueExists(key.Get(), name)) break;
  }
  // The quotes keep a path with spaces together as one argument.
  const std::string command = "\"" + exe + "\" /REG";
  // The size of a REG_SZ value includes the terminating zero.
  r = sys::RegSetValueExA(key.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                          static_cast<DWORD>(command.size() + 1));
  if (r != ERROR_SUCCESS) RaiseRegistryError(TRegErrorFunc::SetValue, root, kRunOnceKey, r);
  // From here on the RunOnce value refers to both files, so they must stay.
  guard.Dismiss();
}

}  // namespace

void RegisterFiles(TInstallRun& run) {
  if (NeedsRestart) {
    Log("Delaying registration of all files until the next logon since a restart is needed.");
    try {
      RegisterAtNextLogon(run.RegisterFilesList);
    } catch (const EAbort&) {
      // An abort has to reach the caller; any other exception is reported below and the
      // installation goes on.
      throw;
    } catch (...) {
      TApplication::Instance().HandleException(std::current_exception());
    }
    return;
  }
  for (const auto& item : run.RegisterFilesList) {
    // Repeats one file until it registers or is given up.
    for (;;) {
      LogFmt(item.IsTypeLib ? "Registering type library: %s" : "Registering DLL/OCX: %s", item.FileName);
      try {
        // NoErrorMessages also becomes failCriticalErrors, which keeps the system's own error
        // boxes away while the server loads.
        if (item.IsTypeLib) RegisterTypeLibrary(item.FileName);
        else RegisterServer(item.FileName, item.NoErrorMessages);
        break;
      } catch (const EAbort&) {
        throw;
      } catch (const Exception& e) {
        Log("Registration failed: " + e.Message());
        // Such a file is tried once; its failure is left in the log and the next file follows.
        if (item.NoErrorMessages) break;
        // True gives up on this file, false goes round the loop for another try.
        if (AskAbortRetryIgnore(item.FileName + "\r\n\r\n" +
                                    FmtSetupMessage1(item.IsTypeLib ? msgErrorRegisterTypeLib : msgErrorRegisterServer,
                                                     e.Message()),
                                FmtSetupMessage(msgFileRetryIgnoreAbort2, {})))
          break;
      }
    }
  }
}

}  // namespace orvo
