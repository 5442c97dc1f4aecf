/*
 * Defines the process-wide state that the rest of setup shares, with the few functions that work
 * on it as a whole. The variables are plain globals without locking, and their initial values
 * stand for a run in which nothing has been decided yet: -1 for no language or setup type, null
 * for windows, libraries and the script runner. ShowSetupError reports a fatal problem and unwinds
 * by exception, while ResetSetupSessionForTest puts most of the variables back to those initial
 * values.
 */
#include "setup/SetupSession.h"

#include "base/Exception.h"
#include "formats/SetupMessages.h"
#include "setup/MsgBox.h"
#include "setup/ScriptCodeRunner.h"

namespace orvo {

TCodeRunnerFactory CodeRunnerFactory = MakeScriptCodeRunner;

bool LoaderMode = false;
HWND LoaderWindow = nullptr;
std::string SetupFilename, SourceDir;
uint32_t SetupDataOffset = 0, FileDataOffset = 0;
TSetupInstallMode InstallMode = TSetupInstallMode::Normal;
TSetupSwitches InitSwitches;
std::vector<std::string> SetupParams;

TSetupData SetupData;
int ActiveLanguage = -1;
TSetupLanguageEntry ActiveLanguageEntry;
std::string ActiveLicenseText, ActiveInfoBeforeText, ActiveInfoAfterText;

std::string TempInstallDir;
std::string ExpandedAppName, ExpandedAppVerName, ExpandedAppNotice;
bool NeedPassword = false, NeedsRestart = false;
bool HasCustomType = false, HasComponents = false, HasIcons = false, HasIconsWithTasks = false, HasTasks = false;
int64_t MinimumSpace = 0;
bool IsAdmin = false, IsPowerUserOrAdmin = false;
TWindowsVersionInfo WindowsVersion;

std::string WinDir, WinSystemDir, SystemDrive, ProgramFilesDir, CommonFilesDir, DAODir, CmdFilename;
std::string SysUserInfoName, SysUserInfoOrg;

std::string WizardDirValue, WizardGroupValue, WizardUserInfoName, WizardUserInfoOrg;
std::string UninstallExeFilename;
HWND MainFormWnd = nullptr;
bool WizardFormExists = false;
std::function<HWND()> WizardFormHandleSource;
// The source is tested first because calling an empty std::function throws std::bad_function_call;
// without a wizard the caller gets null instead.
HWND WizardFormHandle() { return WizardFormHandleSource ? WizardFormHandleSource() : nullptr; }
bool MainFormExists = false;
bool RestartSystem = false;
std::vector<std::string> DeleteFilesAfterInstall, DeleteDirsAfterInstall;
int WizardSetupType = -1;
TSimpleStringList WizardComponents, WizardTasks;
bool WizardNoIcons = false;
bool CancelRequested = false;
bool IconsCreated = false;
std::string EngineModuleFilename;
std::string ScriptCurrentFileName;

std::unique_ptr<TSetupCodeRunner> CodeRunner;
std::string FileExtractorPassword;
HMODULE DecompressorDLL = nullptr, DecryptDLL = nullptr;
TToolbarOffer ToolbarOffer;

// The message is dealt with before EAbort is thrown, so HandleTopLevelException only logs the
// abort and shows no second box.
void ShowSetupError(int id, const std::vector<std::string>& args) {
  LoggedMsgBox(FmtSetupMessage(id, args), "", mbCriticalError, MB_OK, true, IDOK);
  throw EAbort();
}

// Resets by hand, so a variable added above needs its own line here or its value leaks from one
// test into the next. Facts about the machine (IsAdmin, WindowsVersion, the system directories,
// the registered owner), the two DLL handles and CodeRunnerFactory are not touched; a test that
// changes them has to restore them.
void ResetSetupSessionForTest() {
  LoaderMode = false;
  LoaderWindow = nullptr;
  SetupFilename.clear();
  SourceDir.clear();
  SetupDataOffset = FileDataOffset = 0;
  InstallMode = TSetupInstallMode::Normal;
  InitSwitches = {};
  SetupParams.clear();
  SetupData = {};
  ActiveLanguage = -1;
  ActiveLanguageEntry = {};
  ActiveLicenseText.clear();
  ActiveInfoBeforeText.clear();
  ActiveInfoAfterText.clear();
  TempInstallDir.clear();
  ExpandedAppName.clear();
  ExpandedAppVerName.clear();
  ExpandedAppNotice.clear();
  NeedPassword = NeedsRestart = false;
  HasCustomType = HasComponents = HasIcons = HasIconsWithTasks = HasTasks = false;
  MinimumSpace = 0;
  WizardDirValue.clear();
  WizardGroupValue.clear();
  WizardUserInfoName.clear();
  WizardUserInfoOrg.clear();
  UninstallExeFilename.clear();
  MainFormWnd = nullptr;
  WizardFormExists = false;
  WizardFormHandleSource = nullptr;
  MainFormExists = false;
  RestartSystem = false;
  DeleteFilesAfterInstall.clear();
  DeleteDirsAfterInstall.clear();
  WizardSetupType = -1;
  WizardComponents.Clear();
  WizardTasks.Clear();
  WizardNoIcons = CancelRequested = IconsCreated = false;
  EngineModuleFilename.clear();
  ScriptCurrentFileName.clear();
  CodeRunner.reset();
  FileExtractorPassword.clear();
  ToolbarOffer = {};
}

}  // namespace orvo
