// The script's event functions with their typed arguments, results and
// defaults: one call per event, so the points of Setup and the uninstaller
// that raise an event need not know how it is passed. A script that does not
// define an optional event gives the default; a required event ("must exist")
// that is missing raises "Script error: Could not call proc". How an exception
// is logged and shown is the caller's business (each point has its rule).
#pragma once
#include <windows.h>

#include <string>

#include "setup/SetupSession.h"

namespace orvo {

// The uninstall key handed to RegisterPreviousData while that event runs
// (SetPreviousData writes only into it); null otherwise.
HKEY ScriptPreviousDataKey();

class TScriptEvents {
public:
  explicit TScriptEvents(TSetupCodeRunner& runner) : runner_(runner) {}

  // Setup.
  bool InitializeSetup();                                // default true
  bool HasGetDefaultLanguage();
  std::string GetDefaultLanguage();                      // called with "xx"; default empty
  bool CheckPassword(const std::string& password);      // default false
  void InitializeWizard();
  void CurPageChanged(int curPageId);
  bool ShouldSkipPage(int pageId);                       // default false
  bool NextButtonClick(int curPageId);                   // default true
  bool BackButtonClick(int curPageId);                   // default true
  void CancelButtonClick(int curPageId, bool& cancel, bool& confirm);
  bool HasUpdateReadyMemo();
  // Called only when defined: the six-blank indent, CR LF and the six sections.
  std::string UpdateReadyMemo(const std::string& userInfo, const std::string& dir, const std::string& type,
                              const std::string& components, const std::string& group, const std::string& tasks);
  void CurStepChanged(int step);                         // 1 install, 2 post-install, 3 done
  bool HasNeedRestart();
  bool NeedRestart();                                    // default false
  void RegisterPreviousData(HKEY key);
  int GetCustomSetupExitCode(int currentExitCode);       // default the current code
  void DeinitializeSetup();
  // The vendor's events: required.
  void SetEULALang(const std::string& lang);
  std::string GetDetailedVersion();
  std::string ReturnInstallerLanguage();
  bool IsFirstInstall();
  void KillVexil();

  // Uninstaller.
  bool InitializeUninstall();                            // default true
  void CurUninstallStepChanged(int step);                // 0..3
  bool HasUninstallNeedRestart();
  bool UninstallNeedRestart();                           // default false
  void DeinitializeUninstall();
  void DeleteHistory();                                  // required

private:
  TSetupCodeRunner& runner_;
};

}  // namespace orvo
