/*
 * Holds the fixed tables of event routines: the full declarations, and the names of those a
 * package's script is required to have. Both functions return a reference to a static vector built
 * on the first call, so callers may keep the reference but cannot change the table. The two lists
 * are tied only by spelling: a required name should also have a declaration in the first list.
 */
#include "pascal/EventDeclarations.h"

namespace orvo::pascal {

// Page IDs, steps and registry key handles are 32-bit integers; events
// without parameters get the engine's placeholder argument, which the runtime
// drops.
const std::vector<std::string>& SetupEventDeclarations() {
  // Each entry is a complete declaration ending in a semicolon; the UpdateReadyMemo text is two
  // adjacent literals that join into one entry, so no comma may come between them.
  static const std::vector<std::string> events = {
      "function InitializeSetup: Boolean;",
      "function GetDefaultLanguage(Language: String): String;",
      "function CheckPassword(Password: String): Boolean;",
      "procedure InitializeWizard;",
      "procedure CurPageChanged(CurPageID: Integer);",
      "function ShouldSkipPage(PageID: Integer): Boolean;",
      "function NextButtonClick(CurPageID: Integer): Boolean;",
      "function BackButtonClick(CurPageID: Integer): Boolean;",
      "procedure CancelButtonClick(CurPageID: Integer; var Cancel, Confirm: Boolean);",
      "function UpdateReadyMemo(Space, NewLine, MemoUserInfoInfo, MemoDirInfo, MemoTypeInfo, MemoComponentsInfo, "
      "MemoGroupInfo, MemoTasksInfo: String): String;",
      "procedure CurStepChanged(CurStep: Integer);",
      "function NeedRestart: Boolean;",
      "procedure RegisterPreviousData(PreviousDataKey: Integer);",
      "function GetCustomSetupExitCode: Integer;",
      "procedure DeinitializeSetup;",
      "procedure SetEULALang(Lang: String);",
      "function GetDetailedVersion: String;",
      "function ReturnInstallerLanguage: String;",
      "function IsFirstInstall: Boolean;",
      "procedure KillVexil;",
      "function InitializeUninstall: Boolean;",
      "procedure CurUninstallStepChanged(CurUninstallStep: Integer);",
      "function UninstallNeedRestart: Boolean;",
      "procedure DeinitializeUninstall;",
      "procedure DeleteHistory;",
  };
  return events;
}

// Bare names without signatures; each of the six is declared in the table above.
const std::vector<std::string>& RequiredVendorEvents() {
  static const std::vector<std::string> names = {"GetDetailedVersion", "ReturnInstallerLanguage", "IsFirstInstall",
                                                 "SetEULALang",        "KillVexil",               "DeleteHistory"};
  return names;
}

}  // namespace orvo::pascal
