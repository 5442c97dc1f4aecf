// The uninstaller's files: choosing unins???.exe/.dat/.msg, putting a new
// uninstaller over an earlier one, and its detached messages file.
#include <windows.h>

#include "base/Crc32.h"
#include "base/Exception.h"
#include "base/PathFunc.h"
#include "base/StrFormat.h"
#include "base/StringFunc.h"
#include "formats/MessagesBlock.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/CreateDirTree.h"
#include "install/InstallSteps.h"
#include "install/Win32Failure.h"
#include "setup/ExpandConst.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/SetupSession.h"
#include "win/File.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/SysErrorMessage.h"
#include "win/Syscall.h"

namespace orvo {

// IDs of up to 57 characters are used whole. A longer one becomes its first 48 bytes, "~" and
// eight hex digits, again 57 characters (48 + 1 + 8). The CRC covers the entire ID, so two long
// IDs that share their first 48 bytes still normally get different names.
std::string UninstallRegKeyBaseName(const std::string& appId) {
  if (appId.size() < 58) return appId;
  return Format("%.48s~%.8x", appId.c_str(), static_cast<unsigned>(Crc32Of(appId.data(), appId.size())));
}

namespace {

// "unins" + three digits + "." : the number, or -1.
int UninstallerNumber(const std::string& name) {
  // At least nine characters are needed before name[8] may be read. "unins007.dat" gives 7, while
  // "uninsabc.dat" passes this line and fails in the digit loop.
  if (name.size() <= 8 || !SameText(name.substr(0, 5), "unins") || name[8] != '.') return -1;
  int n = 0;
  for (int i = 5; i < 8; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// Asks Retry / Cancel while `op` fails; Cancel raises the silent abort.
template <class Op>
void RetryUntilDone(const std::string& fileName, int messageId, const char* function, Op op) {
  // `op` runs at least once and must leave its error in GetLastError when it returns false.
  while (!op()) {
    // Read before anything else, since building the message text may itself make calls that change
    // the last error.
    const DWORD code = ::GetLastError();
    const std::string text = fileName + "\r\n\r\n" + FmtSetupMessage(messageId, {}) + "\r\n\r\n" +
                             FmtSetupMessage(msgErrorFunctionCodeText,
                                             {function, std::to_string(code), AddPeriod(SysErrorMessage(code))});
    const int answer = LoggedMsgBox(text, "", mbError, MB_RETRYCANCEL, true, IDCANCEL);
    if (answer == IDRETRY) continue;
    // An answer that is neither button must not loop forever, so it ends the same way as Cancel.
    if (answer != IDCANCEL) Log("LoggedMsgBox returned an unexpected value. Assuming Cancel.");
    throw EAbort();
  }
}

}  // namespace

// Settles the one number shared by the .exe, .dat and .msg names. An earlier log of the same
// application is reused if the mode allows it; otherwise the lowest free number is taken and
// reserved on disk.
void ChooseUninstallerFiles(TInstallRun& run) {
  const TLeadByteSet& lead = SetupData.Header.LeadBytes;
  const std::string dir = ExpandConst(SetupData.Header.UninstallFilesDir);
  CreateDirTree(run.UninstLog, dir, 0);
  const std::string base = AddBackslash(dir, lead);

  bool used[1000] = {};
  WIN32_FIND_DATAA fd;
  TFindHandle h(sys::FindFirstFileA((base + "unins???.*").c_str(), &fd));
  if (h) {
    do {
      const int n = UninstallerNumber(fd.cFileName);
      // A file of any extension blocks its number: a lone unins004.msg marks 4 as used. The
      // wildcard also matches names without digits, which come back as -1 and are skipped.
      if (n >= 0) used[n] = true;
    } while (sys::FindNextFileA(h.Get(), &fd));
  }
  h.Reset();

  auto setNames = [&](int n) {
    const std::string stem = base + Format("unins%.3d", n);
    run.UninstallExeFilename = stem + ".exe";
    run.UninstallDataFilename = stem + ".dat";
    run.UninstallMsgFilename = stem + ".msg";
  };
  const TSetupUninstallLogMode mode = SetupData.Header.UninstallLogMode;
  // Numbers are tried in ascending order, so the lowest one whose .dat belongs to this AppId wins.
  // Only lmAppend continues the old log; another mode that gets here reuses the names with
  // appending off.
  if (mode != lmNew) {
    for (int n = 0; n < 1000; ++n) {
      if (!used[n]) continue;
      setNames(n);
      if (FileExists(run.UninstallDataFilename) && TUninstallLog::MatchesAppId(run.UninstallDataFilename, run.AppId)) {
        run.AppendUninstallData = mode == lmAppend;
        return;
      }
    }
  }
  // Gaps are filled: with 0, 1 and 3 in use, the new number is 2.
  int n = 0;
  while (n < 1000 && used[n]) ++n;
  if (n == 1000) throw Exception(FmtSetupMessage1(msgErrorTooManyFiles, RemoveBackslashUnlessRoot(dir, lead)));
  setNames(n);
  // A new empty file, created exclusively: it reserves the number.
  TFileHandle f(sys::CreateFileA(run.UninstallDataFilename.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  // CREATE_NEW fails if the .dat appeared after the scan, so two installs cannot both take the
  // number. The created flag below is set only once the file is really ours.
  if (!f) RaiseLastFunctionFailedError("CreateFile");
  run.UninstallDataCreated = true;
}

// Acts only when an existing uninstaller is being replaced and its successor waits under a
// temporary name.
void PutUninstallerInPlace(TInstallRun& run) {
  if (run.UninstallExeState != TUninstallExeState::Replacing || run.UninstallTempExeFilename.empty()) return;
  // One rename over the old program: when it fails the old uninstaller is
  // still there and still matches its log.
  RetryUntilDone(run.UninstallExeFilename, msgErrorRenamingFile, "MoveFileEx", [&] {
    // Without the replace flag the rename would fail, as the target exists. Copying is not allowed
    // for either, so the temporary file has to be on the same volume.
    return sys::MoveFileExA(run.UninstallTempExeFilename.c_str(), run.UninstallExeFilename.c_str(),
                            MOVEFILE_REPLACE_EXISTING) != FALSE;
  });
  // With the name cleared, a second call returns at once instead of moving a file that is gone.
  run.UninstallTempExeFilename.clear();
}

void WriteDetachedMessagesFile(TInstallRun& run) {
  if (run.UninstallExeState == TUninstallExeState::NotWritten || !InitSwitches.DetachedMsg) return;
  const std::string data =
      BuildMessagesFile(ActiveLanguageEntry.Data, {ActiveLanguageEntry.DialogFontName, ActiveLanguageEntry.DialogFontSize});
  // Has to be asked before the file is opened, because CreateAlways makes it exist in either case.
  const bool existed = FileExists(run.UninstallMsgFilename);
  TFile f(run.UninstallMsgFilename, FileCreateMode::CreateAlways, FileAccessMode::Write, FileShareMode::None);
  // A messages file that was already there counts as created by this install only if the
  // uninstaller program is new too. The flag is set before the write, so it stands even if Write
  // throws.
  if (!existed || run.UninstallExeState == TUninstallExeState::Created) run.UninstallMsgCreated = true;
  f.Write(data.data(), static_cast<uint32_t>(data.size()));
}

}  // namespace orvo
