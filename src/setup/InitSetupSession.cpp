// Setup initialization, in the order the run depends on: command line, log,
// setup data with language and system checks, directories, temporary
// directory and libraries, script, derived session values.
#include "setup/InitSetupSession.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "base/Exception.h"
#include "base/PathFunc.h"
#include "base/SimpleExpression.h"
#include "base/SimpleStringList.h"
#include "base/StrFormat.h"
#include "base/StringFunc.h"
#include "formats/MsgIds.h"
#include "formats/PasswordHash.h"
#include "formats/SetupDataReader.h"
#include "formats/SetupMessages.h"
#include "install/Mutexes.h"
#include "install/TempNames.h"
#include "setup/SetupDebugger.h"
#include "setup/ExpandConst.h"
#include "setup/LanguageSelection.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/RunMode.h"
#include "setup/SettingsFile.h"
#include "setup/SetupEntryConditions.h"
#include "setup/SetupSession.h"
#include "setup/ShellFolders.h"
#include "setup/ToolbarCompatibilityCheck.h"
#include "win/Application.h"
#include "win/CryptLibrary.h"
#include "win/DecompressLibrary.h"
#include "win/File.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/Privileges.h"
#include "win/RegistryFunc.h"
#include "win/SysErrorMessage.h"
#include "win/SystemFunc.h"

namespace orvo {

namespace {

// An administrator also counts as a power user, so a test of the second flag alone is enough where
// either right will do, as in the prPowerUser check of AfterTypeEntries.
void SystemRights(bool& isAdmin, bool& isPowerUserOrAdmin) {
  isAdmin = IsAdminLoggedOn();
  isPowerUserOrAdmin = isAdmin || IsPowerUserLoggedOn();
}
// The probe InitSetupSession calls first. SetUserRightsFunction turns null into SystemRights, so
// the pointer can be called without a test.
TUserRightsFn UserRightsFn = SystemRights;

[[noreturn]] void RaiseInternal(const std::string& detail) {
  throw Exception(FmtSetupMessage1(msgErrorInternal, detail));
}

// Gives an empty string when the key can't be opened. ComputeDirectoryValues takes an empty result
// as the sign to use its own default.
std::string ReadLocalMachineString(const char* subkey, const char* value) {
  HKEY opened;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return {};
  TRegKey key(opened);
  std::string s;
  RegQueryStringValue(key.Get(), value, s);
  return s;
}

// Does nothing without the log switch. A log that can't be opened ends the initialization: the
// exception is caught by reference, gets the heading put in front of its text, and the same object
// is thrown on.
void StartRequestedLog() {
  if (!InitSwitches.Log) return;
  try {
    if (InitSwitches.LogFile.empty()) StartLogging("Setup");
    else StartLoggingWithFixedName(PathExpand(InitSwitches.LogFile));
  } catch (Exception& e) {
    e.SetMessage("Error creating log file:\r\n\r\n" + e.Message());
    throw;
  }
}

// Step 7's checks, run right after the type entries were read.
void AfterTypeEntries(bool& showLanguageDialog) {
  // The language comes first so that the errors raised below appear in the chosen language rather
  // than in the built-in texts. The type entries must already be loaded, because activating a
  // language rewrites the descriptions of the built-in types.
  showLanguageDialog = SelectLanguage();
  OSVERSIONINFOA vi{};
  vi.dwOSVersionInfoSize = sizeof vi;
  if (::GetVersionExA(&vi) && vi.dwPlatformId == VER_PLATFORM_WIN32s) ShowSetupError(msgNotOnThisPlatform, {"Win32s"});
  const TSetupHeader& h = SetupData.Header;
  const bool nt = WindowsVersion.IsNT;
  switch (InstallOnThisVersion(h.MinVersion, h.OnlyBelowVersion, WindowsVersion)) {
    case TInstallOnThisVersionResult::irInstall: break;
    case TInstallOnThisVersionResult::irNotOnThisPlatform:
      // The error cases have no break, so they rely on ShowSetupError not returning; otherwise
      // control would run on into the next message. On NT the text says the program does not run
      // on "Windows NT", elsewhere that it runs only there.
      ShowSetupError(nt ? msgNotOnThisPlatform : msgOnlyOnThisPlatform, {"Windows NT"});
    case TInstallOnThisVersionResult::irVersionTooLow:
      ShowSetupError(msgWinVersionTooLow,
                     {nt ? "Windows NT" : "Windows", nt ? VersionText(h.MinVersion.NTVersion, h.MinVersion.NTServicePack)
                                                        : VersionText(h.MinVersion.WinVersion, 0)});
    case TInstallOnThisVersionResult::irVersionTooHigh:
      ShowSetupError(msgWinVersionTooHigh,
                     {nt ? "Windows NT" : "Windows",
                      nt ? VersionText(h.OnlyBelowVersion.NTVersion, h.OnlyBelowVersion.NTServicePack)
                         : VersionText(h.OnlyBelowVersion.WinVersion, 0)});
  }
  // A first value from the header alone. StartScript sets it again once the script and the
  // password switch have been taken into account.
  NeedPassword = h.Options.Has(TSetupHeaderOption::Password);
  if (h.PrivilegesRequired == prPowerUser && !IsPowerUserOrAdmin) ShowSetupError(msgPowerUserPrivilegesRequired);
  if (h.PrivilegesRequired == prAdmin && !IsAdmin) ShowSetupError(msgAdminPrivilegesRequired);
  NeedsRestart = h.Options.Has(TSetupHeaderOption::AlwaysRestart);
}

void ReadSetupData() {
  // In loader mode the data sits inside the setup file itself, at SetupDataOffset. Otherwise it is
  // a file next to the program: "C:\pkg\setup.exe" leads to "C:\pkg\setup-0.bin".
  const std::string fileName = LoaderMode ? SetupFilename : ChangeFileExt(SetupFilename, "") + "-0.bin";
  if (!FileExists(fileName)) ShowSetupError(msgSetupFileMissing, {ExtractFileName(fileName)});
  bool showLanguageDialog = false;
  SetupData = {};
  // With -1 no index counts as already active. A leftover 0 would make ActivateLanguage(0) return
  // at once, and the messages of the new data would never be assigned.
  ActiveLanguage = -1;
  TSetupDataReadOptions options;
  options.System = WindowsVersion;
  // LoadSetupData runs this in the middle of reading, so the language and system checks happen
  // before the rest of the data is loaded. It writes to the local flag by reference, which is read
  // after loading.
  options.AfterTypeEntries = [&](TSetupData&) { AfterTypeEntries(showLanguageDialog); };
  // Looks the text up at the time of the call, so it follows the language activated during the
  // same load.
  options.MessageText = [](int id) { return SetupMessages[id]; };
  try {
    TFile file(fileName, FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::Read);
    LoadSetupData(file, SetupDataOffset, SetupData, options);
  } catch (const ESetupDataError& e) {
    ShowSetupError(e.MessageID());
  }
  // Step 8: the language dialog.
  const bool silent = InitSwitches.Silent || InitSwitches.VerySilent;
  // The dialog is left out when the choice belongs to the welcome page, when there is just one
  // language, and in silent runs, where nobody is there to answer. The language picked by
  // SelectLanguage then stays active.
  if (!SetupData.Header.LanguageOnWelcomePage && showLanguageDialog && SetupData.LanguageEntries.size() > 1 &&
      !silent) {
    if (!ShowLanguageDialog()) throw EAbort();
  }
}

// The order matters, because each default builds on the value before it. With nothing in the
// registry and "C:" as the system drive, the results are "C:\Program Files", then "C:\Program
// Files\Common Files", then "C:\Program Files\Common Files\Microsoft Shared\DAO".
void ComputeDirectoryValues() {
  WinDir = GetWinDir();
  WinSystemDir = GetSystemDir();
  SystemDrive.clear();
  // The environment variable is consulted only on NT. Elsewhere, or when it is empty, the drive
  // comes from the Windows directory: "C:\WINDOWS" gives "C:".
  if (WindowsVersion.IsNT) SystemDrive = GetEnv("SystemDrive");
  if (SystemDrive.empty()) SystemDrive = ExtractFileDrive(WinDir);
  if (SystemDrive.empty()) SystemDrive = "C:";
  constexpr char kCurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";
  ProgramFilesDir = RemoveBackslashUnlessRoot(ReadLocalMachineString(kCurrentVersion, "ProgramFilesDir"));
  if (ProgramFilesDir.empty()) ProgramFilesDir = SystemDrive + "\\Program Files";
  CommonFilesDir = RemoveBackslashUnlessRoot(ReadLocalMachineString(kCurrentVersion, "CommonFilesDir"));
  if (CommonFilesDir.empty()) CommonFilesDir = AddBackslash(ProgramFilesDir) + "Common Files";
  DAODir = AddBackslash(CommonFilesDir) + "Microsoft Shared\\DAO";
  CmdFilename = WindowsVersion.IsNT ? AddBackslash(WinSystemDir) + "cmd.exe" : AddBackslash(WinDir) + "COMMAND.COM";
  // NT keeps the registered owner and organization under its own "Windows NT" key, the other
  // systems under the plain "Windows" key.
  const char* infoKey =
      WindowsVersion.IsNT ? "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion" : "Software\\Microsoft\\Windows\\CurrentVersion";
  SysUserInfoName = ReadLocalMachineString(infoKey, "RegisteredOwner");
  SysUserInfoOrg = ReadLocalMachineString(infoKey, "RegisteredOrganization");
}

// Writes a library image from the setup data to the temporary directory and
// loads it by full path, without the system's error boxes.
HMODULE WriteAndLoadLibrary(std::string& image, const char* name) {
  const std::string path = AddBackslash(TempInstallDir) + name;
  try {
    // The file is opened without sharing, so it must be closed before LoadLibraryExA can open it.
    // The end of the try block does that.
    TFile f(path, FileCreateMode::CreateAlways, FileAccessMode::Write, FileShareMode::None);
    f.Write(image.data(), static_cast<uint32_t>(image.size()));
  } catch (const EFileError& e) {
    const DWORD code = e.ErrorCode();
    throw Exception(FmtSetupMessage(msgLastErrorMessage, {SetupMessages[msgLoaderCannotCreateTemp],
                                                          Format("%u", static_cast<unsigned>(code)),
                                                          SysErrorMessage(code)}));
  }
  // Swapping with an empty string gives the memory back, which clear() need not do. The image is
  // gone afterwards, so each library can be written only once per load of the setup data.
  std::string().swap(image);
  // The error mode belongs to the whole process, so the old one is put back before a failed load
  // is reported.
  const UINT oldMode = ::SetErrorMode(SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS);
  HMODULE m = ::LoadLibraryExA(path.c_str(), nullptr, 0);  // by full path
  ::SetErrorMode(oldMode);
  if (!m) RaiseInternal(Format("Failed to load DLL \"%s\"", name));
  return m;
}

// Needs the setup data and an existing TempInstallDir. The decompression library is written only
// for the zip and bzip methods; the decryption library depends on the encryption option alone, so
// a package may need both, one or neither.
void LoadLibraries() {
  const TSetupHeader& h = SetupData.Header;
  if (h.CompressionMethod == cmZip || h.CompressionMethod == cmBzip) {
    DecompressorDLL = WriteAndLoadLibrary(SetupData.DecompressionLibrary, "_ovdecmp.dll");
    if (h.CompressionMethod == cmZip && !ZlibInitDecompressFunctions(DecompressorDLL))
      RaiseInternal("ZlibInitDecompressFunctions failed");
    if (h.CompressionMethod == cmBzip && !BZInitDecompressFunctions(DecompressorDLL))
      RaiseInternal("BZInitDecompressFunctions failed");
  }
  if (h.Options.Has(TSetupHeaderOption::EncryptionUsed)) {
    DecryptDLL = WriteAndLoadLibrary(SetupData.EncryptionLibrary, "_ovcrypt.dll");
    if (!OVCryptInitFunctions(DecryptDLL)) RaiseInternal("OVCryptInitFunctions failed");
  }
}

// Creates the script runner before the password switch is tested, since HandlePasswordSwitch may
// have to ask the script. InitializeSetup runs last and can end the setup by returning False.
void StartScript() {
  const TSetupHeader& h = SetupData.Header;
  const bool passwordOption = h.Options.Has(TSetupHeaderOption::Password);
  if (h.CompiledCodeText.empty()) {
    NeedPassword = HandlePasswordSwitch(passwordOption);
    return;
  }
  if (!CodeRunnerFactory) RaiseInternal("No script runner for the package's code");
  try {
    CodeRunner = CodeRunnerFactory(h.CompiledCodeText);
    // Without a password in the header, a script that has a CheckPassword function still makes a
    // password necessary.
    if (!passwordOption) NeedPassword = CodeRunner->FunctionExists("CheckPassword");
    NeedPassword = HandlePasswordSwitch(NeedPassword);
  } catch (...) {
    // An empty CodeRunner makes the later tests of it see a run without a script. An exception
    // from InitializeSetup, by contrast, leaves the runner in place.
    CodeRunner.reset();
    throw;
  }
  bool goOn;
  try {
    goOn = CodeRunner->RunBooleanFunction("InitializeSetup", {}, false, true);
  } catch (...) {
    Log("InitializeSetup raised an exception (fatal).");
    throw;
  }
  if (!goOn) {
    Log("InitializeSetup returned False; aborting.");
    throw EAbort();
  }
}

// Drops the types, components and tasks whose conditions fail. It must run after the last possible
// language change, because the entries are tested by their Languages, and before the Has... flags
// and sizes are computed from the lists.
void PruneEntries() {
  auto& session = SetupEntryConditions();
  auto prune = [&](auto& list, auto conditions) {
    // remove_if moves the kept entries forward in their old order and erase cuts off the rest.
    // Positions in these lists noted before this point no longer hold.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& e) { return !ShouldProcessEntry(session, nullptr, nullptr, conditions(e)); }),
               list.end());
  };
  prune(SetupData.TypeEntries, [](const TSetupTypeEntry& e) { return TEntryConditions{"", "", e.Languages, e.Check}; });
  prune(SetupData.ComponentEntries,
        [](const TSetupComponentEntry& e) { return TEntryConditions{"", "", e.Languages, e.Check}; });
  prune(SetupData.TaskEntries,
        [](const TSetupTaskEntry& e) { return TEntryConditions{e.Components, "", e.Languages, e.Check}; });
}

bool IsHidden(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_HIDDEN) != 0; }

// Adds to `size` rather than setting it, so one total runs through the whole recursion. The first
// search takes the files matching `name`; a second one over "*" finds the subdirectories, which a
// pattern such as "*.txt" would normally not list.
void AddMatchingSizes(const std::string& dir, const std::string& name, bool wildcard, bool recurse, int64_t& size,
                      int depth) {
  WIN32_FIND_DATAA fd;
  {
    TFindHandle h(::FindFirstFileA((AddBackslash(dir) + name).c_str(), &fd));
    if (h) {
      do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // A hidden file is left out only for a wildcard pattern. One asked for by its exact name
        // still counts.
        if (wildcard && IsHidden(fd.dwFileAttributes)) continue;
        // The high half is widened to 64 bits before the shift. A high part of 1 and a low part of
        // 5 give 4294967301 bytes.
        size += (int64_t{fd.nFileSizeHigh} << 32) | fd.nFileSizeLow;
      } while (::FindNextFileA(h.Get(), &fd));
    }
  }
  // The start directory has depth 0. A directory at depth 64 still descends, one at depth 65 only
  // adds its own files, which bounds the stack and the number of search handles open at once.
  if (!recurse || depth > 64) return;
  TFindHandle h(::FindFirstFileA((AddBackslash(dir) + "*").c_str(), &fd));
  if (!h) return;
  do {
    const std::string sub = fd.cFileName;
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsHidden(fd.dwFileAttributes) || sub == "." || sub == "..")
      continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;  // never leave the tree
    AddMatchingSizes(AddBackslash(dir) + sub, name, wildcard, recurse, size, depth + 1);
  } while (::FindNextFileA(h.Get(), &fd));
}

// Adds up the header's extra space, the files without conditions and the smallest setup type. It
// also refreshes ExternalSize, which has to happen before the component and type sizes are
// computed.
void ComputeMinimumSpace() {
  const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS);
  // The destructor restores the error mode on every way out, including an exception from the size
  // computations.
  struct TRestore {
    UINT mode;
    ~TRestore() { ::SetErrorMode(mode); }
  } restore{oldMode};
  MinimumSpace = SetupData.Header.ExtraDiskSpaceRequired;
  for (auto& f : SetupData.FileEntries) {
    if (f.LocationEntry == -1) {
      try {
        // A LocationEntry of -1 marks a file that is not stored in the package. The uninstaller's
        // source is the running program itself; other sources are paths with constants to expand.
        const std::string source = f.FileType == ftUninstExe ? ModuleFileName() : ExpandConst(f.SourceFilename);
        int64_t size;
        // A false result means the source has no file name part. `size` is then unset and must not
        // be used, so the stored value stays.
        if (GetExternalFileSize(source, f.Options.Has(TSetupFileOption::RecurseSubDirsExternal), size))
          f.ExternalSize = size;
      } catch (const Exception&) {
        // The size stays as stored; the wizard's space figure is only advisory.
      }
    }
    // A file tied to components, tasks or a check may not be installed, so it is kept out of this
    // fixed part. The cast in the index test turns a negative value other than -1 into a huge one,
    // which fails the comparison.
    if (f.Components.empty() && f.Tasks.empty() && f.Check.empty()) {
      if (f.LocationEntry == -1) MinimumSpace += f.ExternalSize;
      else if (static_cast<size_t>(f.LocationEntry) < SetupData.FileLocationEntries.size())
        MinimumSpace += static_cast<int64_t>(SetupData.FileLocationEntries[f.LocationEntry].DataSize);
    }
  }
  // Tests an expression as if the named component were the only one selected.
  ComputeComponentSizes(SetupData, [](const std::string& expression, const std::string& componentName) {
    TSimpleStringList selected;
    selected.Add(componentName);
    return ShouldProcessEntry(SetupEntryConditions(), &selected, nullptr, TEntryConditions{expression, "", "", ""});
  });
  if (!SetupData.TypeEntries.empty()) {
    ComputeTypeSizes(SetupData);
    // The smallest type is the least a user can choose: sizes of 50, 20 and 80 add 20. The list
    // must not be empty here, since the first entry supplies the starting value.
    int64_t smallest = SetupData.TypeEntries[0].Size;
    for (const auto& t : SetupData.TypeEntries) smallest = std::min(smallest, t.Size);
    MinimumSpace += smallest;
  }
}

}  // namespace

// Reads WindowsVersion.IsNT, so the caller must have filled in WindowsVersion beforehand.
void InitFolderConstants() { ComputeDirectoryValues(); }

void SetUserRightsFunction(TUserRightsFn fn) { UserRightsFn = fn ? fn : SystemRights; }

std::string VersionText(uint32_t version, uint16_t servicePack) {
  const unsigned major = version >> 24, minor = (version >> 16) & 0xFF, build = version & 0xFFFF;
  // The minor part counts hundredths: 10 after major 4 gives "4.1", 3 gives "4.03", and 51 after
  // major 3 gives "3.51". A build of 1381 then adds ".1381".
  std::string s = minor % 10 == 0 ? Format("%u.%u", major, minor / 10) : Format("%u.%.2u", major, minor);
  if (build != 0) s += Format(".%u", build);
  if (servicePack != 0) {
    // The high byte is the major and the low byte the minor number: 0x0300 gives " Service Pack
    // 3", 0x0601 gives " Service Pack 6.1".
    s += Format(" Service Pack %u", servicePack >> 8);
    if (servicePack & 0xFF) s += Format(".%u", servicePack & 0xFF);
  }
  return s;
}

// Returns false, leaving `size` alone, only for a pattern without a file name such as "C:\data\".
// A pattern that matches nothing returns true with size 0. Without a directory part the current
// directory is searched.
bool GetExternalFileSize(const std::string& pattern, bool recurse, int64_t& size) {
  const std::string dir = ExtractFileDir(pattern), name = ExtractFileName(pattern);
  if (name.empty()) return false;
  int64_t total = 0;
  AddMatchingSizes(dir.empty() ? "." : dir, name, IsWildcard(name), recurse, total, 0);
  size = total;
  return true;
}

// Tries the header's hash first and asks the script only if that did not accept the password. A
// wrong password is no error here: `need` comes back unchanged, so a password is still required.
bool HandlePasswordSwitch(bool need) {
  if (!need || InitSwitches.Password.empty()) return need;
  const std::string& password = InitSwitches.Password;
  const TSetupHeader& h = SetupData.Header;
  bool accepted = false;
  if (h.Options.Has(TSetupHeaderOption::Password)) {
    const TMD5Digest digest = PasswordCheckHash(h.PasswordSalt.data(), password);
    accepted = std::equal(h.PasswordHash.begin(), h.PasswordHash.end(), std::begin(digest.Bytes));
  }
  if (!accepted && CodeRunner) accepted = CodeRunner->RunBooleanFunction("CheckPassword", {password}, false, false);
  if (!accepted) return need;
  // Kept only after acceptance, and only for packages with encrypted files, where extraction needs
  // it.
  if (h.Options.Has(TSetupHeaderOption::EncryptionUsed)) FileExtractorPassword = password;
  return false;
}

void InitSetupSession() {
  const TCommandLine cmdLine = ProcessCommandLine();
  InitSetupSession(cmdLine, std::string(GetCmdTail(::GetCommandLineA())), ModuleFileName());
}

// Each step reads globals set by earlier ones, so the order can't be changed freely. Nothing is
// undone when a step throws: a temporary directory already created, for example, stays until
// DeinitSetupSession.
void InitSetupSession(const TCommandLine& cmdLine, const std::string& cmdTail, const std::string& moduleFileName) {
  // 1. Rights and the random generator.
  UserRightsFn(IsAdmin, IsPowerUserOrAdmin);
  // Mixing in the process id gives two setups started within the same second different seeds.
  std::srand(static_cast<unsigned>(std::time(nullptr)) ^ ::GetCurrentProcessId());
  const TWindowsVersion v = GetWindowsVersion();
  WindowsVersion.Version = v.version;
  WindowsVersion.ServicePack = v.servicePack;
  WindowsVersion.IsNT = v.nt;

  // 2. Command line, settings file, message-box suppression.
  SetupParams.clear();
  // The bound is inclusive because parameter 0 is copied too, which keeps the indexes the same as
  // on the command line.
  for (int i = 0; i <= cmdLine.NewParamCount(); ++i) SetupParams.push_back(cmdLine.NewParamStr(i));
  InitSwitches = ParseSetupSwitches(cmdLine);
  if (InitSwitches.DebugWndGiven) ConnectDebugger(InitSwitches.DebugWnd, false);
  LoaderMode = InitSwitches.LoaderMode;
  LoaderWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(InitSwitches.LoaderWindow));
  SetupDataOffset = InitSwitches.SetupDataOffset;
  FileDataOffset = InitSwitches.FileDataOffset;
  // Under the loader the running program is not the package, so the loader passes the original
  // file. SourceDir then points to the folder the user started from.
  SetupFilename = LoaderMode ? InitSwitches.LoaderSetupFile : moduleFileName;
  SourceDir = RemoveBackslash(ExtractFilePath(SetupFilename));
  // Gets InitSwitches itself, so it must come before the message-box and log decisions below that
  // read the switches.
  if (!InitSwitches.LoadInf.empty()) LoadSettingsFile(PathExpand(InitSwitches.LoadInf), InitSwitches);
  SuppressMsgBoxes = InitSwitches.SuppressMsgBoxesSwitch && (InitSwitches.Silent || InitSwitches.VerySilent);

  // 3, 4. The log and its first lines.
  StartRequestedLog();
  Log("Setup version: Orvo Setup version 5.0.7");
  Log("Original Setup EXE: " + SetupFilename);
  Log("Setup command line: " + cmdTail);
  LogWindowsVersion(v, IsAdmin, IsPowerUserOrAdmin);

  // 5-8. Built-in texts for the setup data's own failures, then the data.
  SetBuiltInSetupMessages();
  ReadSetupData();

  // 9-13. Directories, the temporary directory, the libraries.
  ComputeDirectoryValues();
  // Must come before the two calls below that are given or write to this directory.
  TempInstallDir = CreateTempDirectory();
  Log("Created temporary directory: " + TempInstallDir);
  DebugNotifyTempDir(TempInstallDir);
  InitShellFolderLibrary(TempInstallDir);
  LoadLibraries();

  // 14. Install mode.
  TSetupHeader& h = SetupData.Header;
  // Very silent is tested first and so wins when both switches are given.
  if (InitSwitches.VerySilent) InstallMode = TSetupInstallMode::VerySilent;
  else if (InitSwitches.Silent) InstallMode = TSetupInstallMode::Silent;
  if (InstallMode == TSetupInstallMode::VerySilent) TApplication::Instance().SetToolWindow(true);
  if (InstallMode != TSetupInstallMode::Normal) h.Options.Exclude(TSetupHeaderOption::WindowVisible);

  // 15, 16. The script.
  StartScript();
  // Any language on the command line keeps the script from being asked, even one the package
  // doesn't have. An answer that is not two characters long, or that names no entry, leaves the
  // current language active.
  if (InitSwitches.Lang.empty() && CodeRunner && CodeRunner->FunctionExists("GetDefaultLanguage")) {
    // The event's one argument is the fixed text "xx".
    const std::string lang = CodeRunner->RunStringFunction("GetDefaultLanguage", {"xx"}, false, "");
    if (lang.size() == 2) {
      const int index = FindLanguageEntryByName(lang);
      if (index >= 0) ActivateLanguage(index);
    }
  }

  // 17, 18. Names, and programs that must be closed first.
  ExpandedAppName = ExpandConst(h.AppName);
  ExpandedAppVerName = ExpandConst(h.AppVerName);
  ExpandedAppNotice = ExpandConst(h.AppNotice);
  if (!h.AppMutex.empty()) {
    // OK tests the mutexes again, so the user can close the program and go on. Any other answer
    // ends the setup.
    while (CheckForMutexes(h.AppMutex)) {
      if (LoggedMsgBox(FmtSetupMessage1(msgSetupAppRunning, ExpandedAppName), SetupMessages[msgSetupAppTitle], mbError,
                       MB_OKCANCEL, true, IDCANCEL) != IDOK)
        throw EAbort();
    }
  }

  // 19-21. Pruned lists, flags, disk space.
  PruneEntries();
  // The flags describe the lists left after pruning, so a package whose tasks all fail their
  // conditions counts as having none.
  HasCustomType = std::any_of(SetupData.TypeEntries.begin(), SetupData.TypeEntries.end(),
                              [](const auto& t) { return t.Options.Has(TSetupTypeOption::CustomSetupType); });
  HasComponents = !SetupData.ComponentEntries.empty();
  HasIcons = !SetupData.IconEntries.empty();
  HasTasks = !SetupData.TaskEntries.empty();
  HasIconsWithTasks = std::any_of(SetupData.IconEntries.begin(), SetupData.IconEntries.end(),
                                  [](const auto& e) { return !e.Tasks.empty(); });
  ComputeMinimumSpace();

  // 22. The partner toolbar offer.
  ToolbarOffer = {};
  if (h.ToolbarOfferEnabled && !InitSwitches.NoGoogle) {
    const TToolbarCheckResult check = ToolbarCompatibilityCheck();
    // Tells a check that ran and turned the offer down from one that never ran, since Offered
    // alone would not show the difference.
    ToolbarOffer.CheckRan = true;
    ToolbarOffer.Offered = check.Offered;
    ToolbarOffer.Reasons = check.Reasons;
  }
}

}  // namespace orvo
