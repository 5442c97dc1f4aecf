// What the support functions need from the program that runs the script:
// the run's mode and forms, the session's values, the log and message boxes,
// the wizard's choices. Setup implements it over its session; the uninstaller
// over its log's values; tests with fixed answers.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "base/LeadBytes.h"
#include "formats/InstallOnThisVersion.h"
#include "scriptapi/ScriptModeRules.h"

namespace orvo {

class TScriptHost {
public:
  virtual ~TScriptHost() = default;

  // Whether this is the uninstaller and which forms exist (the mode rules).
  virtual scriptapi::TScriptModeState ModeState() = 0;
  // The lead bytes of the system's ANSI code page (path and character helpers).
  virtual const TLeadByteSet& LeadBytes() = 0;
  virtual TWindowsVersionInfo WindowsVersion() = 0;
  // The running program's own file: FileCopy, Exec and RenameFile refuse it.
  virtual std::string SelfFileName() = 0;
  // The session's temporary directory ({tmp}), without trailing backslash.
  virtual std::string TempDir() = 0;
  // The command line as the tokenizer split it; index 0 is the program.
  virtual std::vector<std::string> Params() = 0;
  virtual std::string CmdTail() = 0;

  virtual void Log(const std::string& text) = 0;
  // The logged message box (Typ 0..3, the system's button flags); a
  // suppressible box answers `defaultAnswer` in silent runs that suppress boxes.
  virtual int MsgBox(const std::string& text, int typ, int buttons, bool suppressible, int defaultAnswer) = 0;
  virtual bool ExitSetupMsgBox() = 0;
  // The error display of the main form (ShowExceptionMessage).
  virtual void ShowExceptionMessage(const std::string& text) = 0;
  virtual std::string SetupMessage(int id) = 0;

  virtual std::string ExpandConstant(const std::string& s) = 0;
  virtual std::string ExpandConstantEx(const std::string& s, const std::string& name, const std::string& value) = 0;
  virtual std::string ActiveLanguage() = 0;
  virtual std::string ShellFolder(bool common, int folderId) = 0;
  // The application's AppId (expanded in Setup, from the log in the uninstaller).
  virtual std::string AppId() = 0;
  // The uninstall key handed to RegisterPreviousData while it runs, else null.
  virtual HKEY PreviousDataKey() = 0;

  // The wizard's choices (called only when the mode rules allow it).
  virtual std::string WizardDirValue() = 0;
  virtual std::string WizardGroupValue() = 0;
  virtual bool WizardNoIcons() = 0;
  virtual std::string WizardSetupType(bool description) = 0;
  virtual std::string WizardSelectedComponents(bool descriptions) = 0;
  virtual std::string WizardSelectedTasks(bool descriptions) = 0;
  virtual bool IsComponentSelected(const std::string& expression) = 0;
  virtual bool IsTaskSelected(const std::string& expression) = 0;
  virtual bool WizardSilent() = 0;
  virtual bool UninstallSilent() = 0;
  // The destination of the [Files] entry whose Check, BeforeInstall or
  // AfterInstall function runs; raises message 54 outside those.
  virtual std::string CurrentFileName() = 0;
  // Extracts the package file of that destination name into TempDir().
  virtual void ExtractTemporaryFile(const std::string& fileName) = 0;

  virtual bool Terminated() = 0;
  virtual void BringToFrontAndRestore() = 0;
  // Pending window messages, while a program started by Exec runs.
  virtual void ProcessMessages() = 0;
  // The owner of dialogs (the wizard if it exists), or null.
  virtual HWND OwnerWindow() = 0;
  // Keeps the main form from closing while a started program runs.
  virtual void SetBusy(bool busy) = 0;
};

}  // namespace orvo
