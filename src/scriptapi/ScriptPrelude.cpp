// The types and constants scripts see besides the functions: the argument
// types of the support functions, the event types of the classes, and the
// usual Windows constants package authors pass to them.
#include "scriptapi/ScriptDeclarations.h"

#include "formats/MsgIds.h"

namespace orvo::scriptapi {

// Builds one Pascal text in three steps: a type section, the TSetupMessageID enumeration appended
// while that section is still open, and a const section. Pascal needs a type declared before it is
// used, so TShiftState stands ahead of the key and mouse events and TCloseAction ahead of
// TCloseEvent. TObject, TWizardPage and THandle are used but not declared here, so the compiler
// must know them before it reads this text.
std::string ScriptPrelude() {
  // Enumeration members count from 0 in the order written, so inserting or moving one changes the
  // ordinals scripts pass: mbCriticalError is 3, ewWaitUntilIdle is 2. Pascal puts the members of
  // all these types and the constants below into one scope, so a new name must be unique in the
  // whole text; ssShift, ssNone and ssInstall already share a prefix.
  std::string p = R"(type
  TMsgBoxType = (mbInformation, mbConfirmation, mbError, mbCriticalError);
  TExecWait = (ewNoWait, ewWaitUntilTerminated, ewWaitUntilIdle);
  TShellFolderID = (sfDesktop, sfStartMenu, sfPrograms, sfStartup, sfSendTo, sfFonts, sfAppData, sfDocs,
    sfTemplates, sfFavorites, sfLocalAppData);
  TFindRec = record
    Name: String;
    Attributes: LongWord;
    SizeHigh: LongWord;
    SizeLow: LongWord;
    FindHandle: THandle;
  end;
  TColor = Integer;
  TFontStyle = (fsBold, fsItalic, fsUnderline, fsStrikeOut);
  TFontStyles = set of TFontStyle;
  TAnchorKind = (akLeft, akTop, akRight, akBottom);
  TAnchors = set of TAnchorKind;
  TShiftStateItem = (ssShift, ssAlt, ssCtrl);
  TShiftState = set of TShiftStateItem;
  TMouseButton = (mbLeft, mbRight, mbMiddle);
  TAlignment = (taLeftJustify, taRightJustify, taCenter);
  TScrollStyle = (ssNone, ssHorizontal, ssVertical, ssBoth);
  TCheckBoxState = (cbUnchecked, cbChecked, cbGrayed);
  TComboBoxStyle = (csDropDown, csDropDownList, csSimple);
  TBevelCut = (bvNone, bvLowered, bvRaised);
  TBevelShape = (bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer);
  TBevelStyle = (bsLowered, bsRaised);
  TShapeType = (stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle);
  TFormBorderStyle = (bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin);
  TBorderIcon = (biSystemMenu, biMinimize, biMaximize);
  TBorderIcons = set of TBorderIcon;
  TModalResult = Integer;
  TCloseAction = (caNone, caHide, caFree, caMinimize);
  TNotifyEvent = procedure(Sender: TObject);
  TKeyEvent = procedure(Sender: TObject; var Key: Word; Shift: TShiftState);
  TKeyPressEvent = procedure(Sender: TObject; var Key: Char);
  TMouseEvent = procedure(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
  TMouseMoveEvent = procedure(Sender: TObject; Shift: TShiftState; X, Y: Integer);
  TCloseQueryEvent = procedure(Sender: TObject; var CanClose: Boolean);
  TCloseEvent = procedure(Sender: TObject; var Action: TCloseAction);
  TFolderRenameEvent = procedure(Sender: TObject; var NewName: String; var Accept: Boolean);
  TWizardPageNotifyEvent = procedure(Sender: TWizardPage);
  TWizardPageButtonEvent = function(Sender: TWizardPage): Boolean;
  TWizardPageCancelEvent = procedure(Sender: TWizardPage; var ACancel, AConfirm: Boolean);
  TWizardPageShouldSkipEvent = function(Sender: TWizardPage): Boolean;
)";
  // The message identifiers, in the messages block's order.
  p += "  TSetupMessageID = (";
  // The index becomes the ordinal of the identifier, so the loop has to start at 0 and leave no
  // gap for a msg name to carry its message's number.
  for (int i = 0; i < kSetupMessageCount; ++i) {
    // Index 0 gets no separator, 1 to 5 get a comma and a space, and 6 starts a new line, which
    // gives six names a line.
    if (i) p += i % 6 ? ", " : ",\n    ";
    p += "msg";
    p += SetupMessageName(i);
  }
  p += ");\n";
  // HKEY_CLASSES_ROOT is a subtraction because the literal 2147483648 would not fit a signed
  // 32-bit integer; HKEY_LOCAL_MACHINE, -2147483646, has the bits $80000002. The short root names
  // refer to the long ones and must follow them. The ir values match the results of
  // ScriptInstallOnThisVersion, so irInvalid has to stay 4.
  p += R"(const
  { the root keys $80000000.. as the 32-bit signed values the functions take }
  HKEY_CLASSES_ROOT = -2147483647 - 1;
  HKEY_CURRENT_USER = -2147483647;
  HKEY_LOCAL_MACHINE = -2147483646;
  HKEY_USERS = -2147483645;
  HKEY_PERFORMANCE_DATA = -2147483644;
  HKEY_CURRENT_CONFIG = -2147483643;
  HKEY_DYN_DATA = -2147483642;
  HKCR = HKEY_CLASSES_ROOT;
  HKCU = HKEY_CURRENT_USER;
  HKLM = HKEY_LOCAL_MACHINE;
  HKU = HKEY_USERS;
  HKCC = HKEY_CURRENT_CONFIG;
  MB_OK = 0;
  MB_OKCANCEL = 1;
  MB_ABORTRETRYIGNORE = 2;
  MB_YESNOCANCEL = 3;
  MB_YESNO = 4;
  MB_RETRYCANCEL = 5;
  MB_DEFBUTTON1 = 0;
  MB_DEFBUTTON2 = $100;
  MB_DEFBUTTON3 = $200;
  MB_SETFOREGROUND = $10000;
  IDOK = 1;
  IDCANCEL = 2;
  IDABORT = 3;
  IDRETRY = 4;
  IDIGNORE = 5;
  IDYES = 6;
  IDNO = 7;
  SW_HIDE = 0;
  SW_SHOWNORMAL = 1;
  SW_SHOWMINIMIZED = 2;
  SW_SHOWMAXIMIZED = 3;
  SW_SHOWNOACTIVATE = 4;
  SW_SHOW = 5;
  SW_MINIMIZE = 6;
  SW_SHOWMINNOACTIVE = 7;
  SW_SHOWNA = 8;
  SW_RESTORE = 9;
  FILE_ATTRIBUTE_READONLY = $1;
  FILE_ATTRIBUTE_HIDDEN = $2;
  FILE_ATTRIBUTE_SYSTEM = $4;
  FILE_ATTRIBUTE_DIRECTORY = $10;
  FILE_ATTRIBUTE_ARCHIVE = $20;
  FILE_ATTRIBUTE_NORMAL = $80;
  FILE_ATTRIBUTE_TEMPORARY = $100;
  wpWelcome = 1;
  wpLicense = 2;
  wpPassword = 3;
  wpInfoBefore = 4;
  wpUserInfo = 5;
  wpSelectDir = 6;
  wpSelectComponents = 7;
  wpSelectProgramGroup = 8;
  wpSelectTasks = 9;
  wpReady = 10;
  wpPreparing = 11;
  wpInstalling = 12;
  wpInfoAfter = 13;
  wpFinished = 14;
  irInstall = 0;
  irNotOnThisPlatform = 1;
  irVersionTooLow = 2;
  irVersionTooHigh = 3;
  irInvalid = 4;
  ssInstall = 1;
  ssPostInstall = 2;
  ssDone = 3;
  usAppMutexCheck = 0;
  usUninstall = 1;
  usPostUninstall = 2;
  usDone = 3;
  clBlack = $000000;
  clWhite = $FFFFFF;
  clRed = $0000FF;
  clGreen = $008000;
  clBlue = $FF0000;
  clBtnFace = -2147483633;
  clWindow = -2147483643;
  clWindowText = -2147483640;
  crDefault = 0;
  crHand = 1;
  crHourGlass = -11;
)";
  return p;
}

}  // namespace orvo::scriptapi
