/*
 * Translates between message numbers and message names through one constant table in which the
 * index is the number. Going from number to name is a bounds check and a direct array access,
 * while going from name to number scans the table from the front and costs up to one string
 * comparison per entry. Both directions read the same table, so a change to it shows in both.
 * Nothing here changes at run time, so the calls need no order and no locking.
 */
#include "formats/MsgIds.h"

#include <cstring>

namespace orvo {
namespace {

// A name's position is its message number, so inserting, removing or moving an entry renumbers
// others. For example, SetupFileCorrupt opens the 38th row of four, 37 * 4 = 148, the value of
// kMsgSetupFileCorrupt in SetupDataReader.h; Unused185 fills place 185 and so keeps WelcomeHeading
// at 186. The order is not strictly alphabetical (CustomInstallation stands before
// CreateDirConfirm), so a binary search could miss names. The names must fill kSetupMessageCount
// exactly: spare places would be null pointers, which SetupMessageIdOf hands to strcmp.
const char* const kNames[kSetupMessageCount] = {
  "AboutSetupMenuItem", "AboutSetupMessage", "AboutSetupNote", "AboutSetupTitle",
  "AdminPrivilegesRequired", "BadDirName", "BadGroupName", "BeveledLabel",
  "BrowseDialogLabel", "BrowseDialogTitle", "ButtonBack", "ButtonBrowse",
  "ButtonCancel", "ButtonFinish", "ButtonInstall", "ButtonNewFolder",
  "ButtonNext", "ButtonNo", "ButtonNoToAll", "ButtonOK",
  "ButtonWizardBrowse", "ButtonYes", "ButtonYesToAll", "CannotContinue",
  "ChangeDiskTitle", "ClickFinish", "ClickNext", "CompactInstallation",
  "ComponentSizeKB", "ComponentSizeMB", "ComponentsDiskSpaceLabel", "ConfirmDeleteSharedFile",
  "ConfirmDeleteSharedFileTitle", "ConfirmTitle", "ConfirmUninstall", "CustomInstallation",
  "CreateDirConfirm", "CreateDirConfirmTitle", "DirExistsConfirm", "DirExistsConfirmTitle",
  "DirNameTooLong", "DiskSpaceLabel", "DiskSpaceWarning", "DiskSpaceWarningTitle",
  "EntryRetryIgnoreAbort", "ErrorChangingAttributes", "ErrorCopyingFile", "ErrorCreatingFolder",
  "ErrorCreatingTempFile", "ErrorExecutingFile", "ErrorFunctionCode", "ErrorFunctionNoCode",
  "ErrorFunctionCodeText", "ErrorIniEntry", "ErrorInternal", "ErrorOpeningReadme",
  "ErrorReadingExistingFile", "ErrorReadingSourceFile", "ErrorRegCreateKey", "ErrorRegisterServer",
  "ErrorRegisterServerNoExport", "ErrorRegisterTypeLib", "ErrorRegOpenKey", "ErrorRegWriteKey",
  "ErrorRenamingFile", "ErrorReplacingFile", "ErrorRestarting", "ErrorRestartReplace",
  "ErrorTitle", "ErrorTooManyFiles", "ExistingFileNewer", "ExistingFileReadOnly",
  "ExitSetupMessage", "ExitSetupTitle", "FileRetryIgnoreAbort", "FileRetryIgnoreAbort2",
  "FileExists", "FileNotInFolder", "FinishedHeading", "FinishedText",
  "FinishedTextNoIcons", "FinishedRestartText", "FinishedRestartQuestion", "FullInstallation",
  "GroupNameTooLong", "IncorrectPassword", "InfoAfterClickLabel", "InfoAfterLabel",
  "InfoBeforeClickLabel", "InfoBeforeLabel", "InformationTitle", "InstallingLabel",
  "InvalidDirName", "InvalidDrive", "InvalidGroupName", "InvalidPath",
  "LastErrorMessage", "LoaderCannotCreateTemp", "LoaderCannotExecTemp", "LicenseAccepted",
  "LicenseLabel", "LicenseLabelEula", "LicenseNotAccepted", "MustEnterGroupName",
  "NewFolderName", "NoIconsCheck", "NoProgramGroupCheck", "NoRadio",
  "NotOnThisPlatform", "NoUninstallWarning", "NoUninstallWarningTitle", "OnlyAdminCanUninstall",
  "OnlyOnThisPlatform", "PasswordEditLabel", "PasswordLabel", "PasswordLabelHint",
  "PathLabel", "PowerUserPrivilegesRequired", "PreparingDesc", "PreviousInstallIncomplete",
  "ReadyLabel", "ReadyLabelReview", "ReadyLabelInstall", "ReadyMemoComponents",
  "ReadyMemoDir", "ReadyMemoGroup", "ReadyMemoTasks", "ReadyMemoType",
  "ReadyMemoUserInfo", "RunEntryExec", "RunEntryShellExec", "SelectComponentsDesc",
  "SelectComponentsLabel", "SelectDirBrowseLabel", "SelectDirDesc", "SelectDiskLabel",
  "SelectDirLabel", "SelectDiskPrompt", "SelectLanguageLabel", "SelectLanguageTitle",
  "SelectGroupBrowseLabel", "SelectGroupDesc", "SelectGroupLabel", "SelectTasksDesc",
  "SelectTasksLabel", "SetupAborted", "SetupAppRunning", "SetupAppTitle",
  "SetupFileCorrupt", "SetupFileCorruptOrWrongVer", "SetupFileMissing", "SetupLdrStartupMessage",
  "SetupWindowTitle", "SourceFileNameLabel", "SourceLocationLabel", "ViewReadmeCheck",
  "SourceIsMissing", "SourceIsCorrupted", "StatusCreateDirs", "StatusCreateIcons",
  "StatusCreateIniEntries", "StatusCreateRegistryEntries", "StatusExtractFiles", "StatusRegisterFiles",
  "StatusRollback", "StatusSaveUninstall", "StatusFinishing", "StatusUninstalling",
  "ToUNCPathname", "UninstallAppFullTitle", "UninstallAppTitle", "UninstallDataCorrupted",
  "UninstallSuccess", "UninstallRestartQuestion", "UninstallPartial", "UninstallAppRunning",
  "UninstallNotFound", "UninstallOpenError", "UninstallStatusLabel", "UninstallUnknownEntry",
  "UninstallUnsupportedVer", "UserInfoDesc", "UserInfoName", "UserInfoNameRequired",
  "UserInfoOrg", "Unused185", "WelcomeHeading", "WelcomeText",
  "WinVersionTooHigh", "WinVersionTooLow", "WizardInfoAfter", "WizardInfoBefore",
  "WizardInstalling", "WizardLicense", "WizardPassword", "WizardPreparing",
  "WizardReady", "WizardOptions", "WizardSelectComponents", "WizardSelectProgramGroup",
  "WizardSelectTasks", "WizardUninstalling", "WizardUserInfo", "YesRadio",
  "P2PNotice", "P2PDownloading", "P2PInstalling", "P2PPrivilegesRequired",
  "DownloadInitializing", "DownloadTimeLeft", "DownloadRate", "DownloadSetupData",
  "P2PWillInstall", "DownloadFromP2P", "DownloadFromNetwork", "DownloadFailed",
  "P2PInstallFailed", "P2PInitializing", "DeleteHistoryQuestion", "DeleteHistoryQuestion2",
  "AgreeButton",
};

}  // namespace

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed. A number outside the table gives nullptr, which the caller has to test before using it as
// text.
const char* SetupMessageName(int id) {
  // The lower bound matters because id is signed: -1, the result of a failed SetupMessageIdOf,
  // gives nullptr here instead of reading before the array.
  return id >= 0 && id < kSetupMessageCount ? kNames[id] : nullptr;
}

// The whole name must match and case counts: "ButtonOK" gives 19, "buttonok" gives -1. The name
// must not be null, since strcmp reads it unchecked.
int SetupMessageIdOf(const char* name) {
  for (int i = 0; i < kSetupMessageCount; ++i)
    if (std::strcmp(kNames[i], name) == 0) return i;
  // Numbers start at 0, so -1 cannot be mistaken for a message.
  return -1;
}

}  // namespace orvo
