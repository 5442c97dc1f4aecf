// The setup run's process-global state: set by setup initialization, the
// wizard and the installation step, read everywhere else.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ShouldProcessEntry.h"
#include "base/SimpleStringList.h"
#include "formats/InstallOnThisVersion.h"
#include "formats/SetupData.h"
#include "script/ScriptArg.h"
#include "setup/SetupCommandLine.h"

namespace orvo {

// What the engine needs from the package's script. The script runner adapts
// itself to this; until then there is no runner and `CodeRunner` stays null.
class TSetupCodeRunner {
public:
  virtual ~TSetupCodeRunner() = default;
  virtual bool FunctionExists(const std::string& name) = 0;
  // The event or support function `name`; a missing function gives `defaultResult`.
  virtual bool RunBooleanFunction(const std::string& name, const std::vector<std::string>& params,
                                  bool mustExist, bool defaultResult) = 0;
  virtual std::string RunStringFunction(const std::string& name, const std::vector<std::string>& params,
                                        bool mustExist, const std::string& defaultResult) = 0;
  virtual int RunIntegerFunction(const std::string& name, const std::vector<std::string>& params, bool mustExist,
                                 int defaultResult) = 0;
  virtual void RunProcedure(const std::string& name, const std::vector<std::string>& params, bool mustExist) = 0;
  // Entry conditions' calls, with their typed parameters (the function must exist).
  virtual bool RunCheckFunction(const std::string& name, const TExprParams& params) = 0;
  virtual void RunCheckProcedure(const std::string& name, const TExprParams& params) = 0;
  // The event functions' calls with typed arguments: integers (page IDs,
  // steps, key handles), Booleans, references to Booleans the script may
  // change (Cancel, Confirm) and strings. A missing function gives the default.
  // These defaults pass arguments without references as text to the calls
  // above; the script runner passes them typed.
  virtual void CallProcedure(const std::string& name, const TScriptArgs& args, bool mustExist);
  virtual bool CallBooleanFunction(const std::string& name, const TScriptArgs& args, bool mustExist,
                                   bool defaultResult);
  virtual int CallIntegerFunction(const std::string& name, const TScriptArgs& args, bool mustExist,
                                  int defaultResult);
  virtual std::string CallStringFunction(const std::string& name, const TScriptArgs& args, bool mustExist,
                                         const std::string& defaultResult);
};

// Makes the runner for the package's compiled code (the script runner by
// default; tests may put their own).
using TCodeRunnerFactory = std::unique_ptr<TSetupCodeRunner> (*)(const std::string& compiledCode);
extern TCodeRunnerFactory CodeRunnerFactory;

extern bool LoaderMode;
extern HWND LoaderWindow;
extern std::string SetupFilename;  // the loader's original executable, else this program
extern std::string SourceDir;      // directory of SetupFilename, no trailing backslash
extern uint32_t SetupDataOffset, FileDataOffset;
extern TSetupInstallMode InstallMode;
extern TSetupSwitches InitSwitches;  // the command line (and settings file) values
// The parameters as the tokenizer split them; index 0 is the module file name.
extern std::vector<std::string> SetupParams;

extern TSetupData SetupData;      // header and entry lists, until deinitialization
extern int ActiveLanguage;        // index into SetupData.LanguageEntries, -1 before activation
extern TSetupLanguageEntry ActiveLanguageEntry;
extern std::string ActiveLicenseText, ActiveInfoBeforeText, ActiveInfoAfterText;

extern std::string TempInstallDir;
extern std::string ExpandedAppName, ExpandedAppVerName, ExpandedAppNotice;
extern bool NeedPassword, NeedsRestart;
extern bool HasCustomType, HasComponents, HasIcons, HasIconsWithTasks, HasTasks;
extern int64_t MinimumSpace;
extern bool IsAdmin, IsPowerUserOrAdmin;
extern TWindowsVersionInfo WindowsVersion;  // taken once at start-up

// Directory values (the "win", "sys", "sd", "pf", "cf", "dao" and "cmd" constants).
extern std::string WinDir, WinSystemDir, SystemDrive, ProgramFilesDir, CommonFilesDir, DAODir, CmdFilename;
// "RegisteredOwner" and "RegisteredOrganization", read once at start-up.
extern std::string SysUserInfoName, SysUserInfoOrg;

// Values the wizard and the install driver set.
extern std::string WizardDirValue, WizardGroupValue, WizardUserInfoName, WizardUserInfoOrg;
extern std::string UninstallExeFilename;
extern HWND MainFormWnd;
// The wizard form exists. A very silent run never shows it, so its windows are
// made only when something asks for one: `WizardFormHandle` makes them.
extern bool WizardFormExists;
// The wizard form's window, made on the first request; null without a wizard.
HWND WizardFormHandle();
// Set by the wizard form while it exists.
extern std::function<HWND()> WizardFormHandleSource;
// The main form exists (its window is only made when the package shows it).
extern bool MainFormExists;
extern bool RestartSystem;
extern std::vector<std::string> DeleteFilesAfterInstall, DeleteDirsAfterInstall;

// The wizard's choices the installation reads: the selected setup type (an
// index into SetupData.TypeEntries, -1 none), the selected component and task
// names, and the "create no icons" check box.
extern int WizardSetupType;
extern TSimpleStringList WizardComponents, WizardTasks;
extern bool WizardNoIcons;
// Set by the installing page's Cancel button; the install driver's event
// processing turns it into the silent abort.
extern bool CancelRequested;
// Set once the installation created a shortcut.
extern bool IconsCreated;
// The engine program the uninstaller is written from: this process's own file
// unless a host (a test driver) names the engine it stands in for.
extern std::string EngineModuleFilename;
// What the script's CurrentFileName returns: a file entry's DestName while its
// Check, BeforeInstall and AfterInstall run, else empty.
extern std::string ScriptCurrentFileName;

extern std::unique_ptr<TSetupCodeRunner> CodeRunner;
// The "/Password=" value once accepted for encrypted files; the file extractor takes it.
extern std::string FileExtractorPassword;

// The library handles bound during initialization; freed by deinitialization.
extern HMODULE DecompressorDLL, DecryptDLL;

// The "Toolbar" offer's outcome of the compatibility check: fixed at setup
// start; the reasons (the check's bit set) matter when it was not offered.
struct TToolbarOffer {
  bool Offered = false;
  bool CheckRan = false;
  uint32_t Reasons = 0;
};
extern TToolbarOffer ToolbarOffer;

// Shows message `id` (formatted with `args`) as a suppressible critical error
// with OK, then raises the silent abort.
[[noreturn]] void ShowSetupError(int id, const std::vector<std::string>& args = {});

// Forgets the whole session (tests start each case anew).
void ResetSetupSessionForTest();

}  // namespace orvo
