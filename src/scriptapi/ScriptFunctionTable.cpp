/*
 * Holds the catalogue of support functions a script may call, as one constant table, and finds a
 * row by function name. A row joins a Pascal declaration, kept as text, with a group number, the
 * run mode it belongs to, what must exist before it is called, and a portability flag. The
 * declaration is the only place a function's name is written, so the name is taken from that text,
 * upper-cased and used as the lookup key. Callers either walk the table in order or ask for one
 * row; both ways lead to the same row objects, which are never changed.
 */
#include "scriptapi/ScriptFunctionTable.h"

#include <map>

#include "pascal/Declarations.h"

namespace orvo::scriptapi {
namespace {

// Short aliases keep the rows readable as columns: mode, then needs, then portability. This one
// marks rows tied to neither setup nor uninstall. It does not mean that nothing else is required:
// WizardForm is kAny and still carries kWizard, so the mode and needs columns have to be read
// together.
constexpr TScriptMode kAny = TScriptMode::Any;
// Rows for setup only: the functions that find or create wizard pages, ExtractTemporaryFile,
// IsComponentSelected and IsTaskSelected, the functions that report the wizard's choices,
// WizardSilent and CurrentFileName. ScaleX, ScaleY and CreateCustomForm share group 1 with the
// page functions but are kAny, so the mode must be set for each row and cannot be derived from the
// group number.
constexpr TScriptMode kSetup = TScriptMode::SetupOnly;
// Used by a single row, UninstallSilent, the counterpart of the setup-only WizardSilent.
// IsUninstaller is kAny, which lets a script used in both modes find out where it is running
// before it picks one of the two.
constexpr TScriptMode kUninst = TScriptMode::UninstallOnly;
// States that the row asks for no window to exist first. It is independent of the mode:
// ExtractTemporaryFile, WizardSilent and CurrentFileName are kFree and yet kSetup, so a row with
// this value can still be limited to one mode.
constexpr TScriptNeeds kFree = TScriptNeeds::Nothing;
// For rows that work on the wizard and so depend on it having been created, such as
// CreateCustomPage or WizardDirValue. Nearly all of them are also kSetup; WizardForm is the
// exception with kAny. A name beginning with Wizard is no guide, since WizardSilent is kFree.
constexpr TScriptNeeds kWizard = TScriptNeeds::Wizard;
// Kept apart from kWizard because the main form and the wizard form are separate objects, so one
// existing says nothing about the other. Only the MainForm row uses it.
constexpr TScriptNeeds kMain = TScriptNeeds::MainForm;
// Value of the last column. The rows with true are mostly pure work on strings, such as
// AddBackslash, Trim, Format1 or GetMD5OfString, along with script-level operations like Abort,
// RaiseException and Log. The name alone does not decide it: GetWindowsVersion is marked portable
// while GetFullWinVersion is not, so look at the row itself before relying on the flag.
constexpr bool kPortable = true;
// Given to rows that touch files, INI data, the registry, windows, processes or the user
// interface. Functions that look alike can differ: ExtractFileName, which only cuts a string, is
// kPortable, while ExpandFileName and GetShortName are kWindows.
constexpr bool kWindows = false;

// Row layout is declaration, group, mode, needs, portability. PageFromID, for example, reads as
// group 1, setup only, wizard required, not portable. The declaration is Pascal source that gets
// compiled, so parameter order, const and var, the result type and the closing semicolon are all
// part of the contract with scripts; a var parameter, like FileName in GetOpenFileName, hands a
// value back to the caller. Types such as TFindRec or TArrayOfString must be known to the compiler
// from elsewhere. Names must stay unique when case is ignored, because the lookup index keeps one
// row per upper-cased name.
const std::vector<TScriptFunction> kTable = {
  // The runner's DLL helpers.
  {"procedure UnloadDLL(Name: String);", 0, kAny, kFree, kWindows},
  {"function DLLGetLastError: Longint;", 0, kAny, kFree, kWindows},

  // 1: wizard pages and forms.
  {"function PageFromID(const ID: Integer): TWizardPage;", 1, kSetup, kWizard, kWindows},
  {"function CreateCustomPage(const AfterID: Integer; const ACaption, ADescription: String): TWizardPage;", 1, kSetup, kWizard, kWindows},
  {"function CreateInputQueryPage(const AfterID: Integer; const ACaption, ADescription, ASubCaption: String): TInputQueryWizardPage;", 1, kSetup, kWizard, kWindows},
  {"function CreateInputOptionPage(const AfterID: Integer; const ACaption, ADescription, ASubCaption: String; Exclusive, ListBox: Boolean): TInputOptionWizardPage;", 1, kSetup, kWizard, kWindows},
  {"function CreateInputDirPage(const AfterID: Integer; const ACaption, ADescription, ASubCaption: String; AAppendDir: Boolean; ANewFolderName: String): TInputDirWizardPage;", 1, kSetup, kWizard, kWindows},
  {"function CreateInputFilePage(const AfterID: Integer; const ACaption, ADescription, ASubCaption: String): TInputFileWizardPage;", 1, kSetup, kWizard, kWindows},
  {"function CreateOutputMsgPage(const AfterID: Integer; const ACaption, ADescription, AMsg: String): TOutputMsgWizardPage;", 1, kSetup, kWizard, kWindows},
  {"function CreateOutputMsgMemoPage(const AfterID: Integer; const ACaption, ADescription, ASubCaption: String; const AMsg: String): TOutputMsgMemoWizardPage;", 1, kSetup, kWizard, kWindows},
  {"function CreateOutputProgressPage(const ACaption, ADescription: String): TOutputProgressWizardPage;", 1, kSetup, kWizard, kWindows},
  {"function ScaleX(X: Integer): Integer;", 1, kAny, kFree, kWindows},
  {"function ScaleY(Y: Integer): Integer;", 1, kAny, kFree, kWindows},
  {"function CreateCustomForm: TSetupForm;", 1, kAny, kFree, kWindows},

  // 2: standard dialogs.
  {"function BrowseForFolder(const Prompt: String; var Directory: String; const NewFolderButton: Boolean): Boolean;", 2, kAny, kFree, kWindows},
  {"function GetOpenFileName(const Prompt: String; var FileName: String; const InitialDirectory, Filter, DefaultExtension: String): Boolean;", 2, kAny, kFree, kWindows},

  // 3: the message box.
  {"function MsgBox(const Text: String; const Typ: TMsgBoxType; const Buttons: Integer): Integer;", 3, kAny, kFree, kWindows},

  // 4: files, INI, command line, paths, registry, user.
  {"function FileExists(const Name: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function DirExists(const Name: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function FileOrDirExists(const Name: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function GetIniString(const Section, Key, Default, Filename: String): String;", 4, kAny, kFree, kWindows},
  {"function GetIniInt(const Section, Key: String; const Default, Min, Max: Longint; const Filename: String): Longint;", 4, kAny, kFree, kWindows},
  {"function GetIniBool(const Section, Key: String; const Default: Boolean; const Filename: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function IniKeyExists(const Section, Key, Filename: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function IsIniSectionEmpty(const Section, Filename: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function SetIniString(const Section, Key, Value, Filename: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function SetIniInt(const Section, Key: String; const Value: Longint; const Filename: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function SetIniBool(const Section, Key: String; const Value: Boolean; const Filename: String): Boolean;", 4, kAny, kFree, kWindows},
  {"procedure DeleteIniEntry(const Section, Key, Filename: String);", 4, kAny, kFree, kWindows},
  {"procedure DeleteIniSection(const Section, Filename: String);", 4, kAny, kFree, kWindows},
  {"function GetEnv(const EnvVar: String): String;", 4, kAny, kFree, kWindows},
  {"function GetCmdTail: String;", 4, kAny, kFree, kWindows},
  {"function ParamCount: Integer;", 4, kAny, kFree, kWindows},
  {"function ParamStr(Index: Integer): String;", 4, kAny, kFree, kWindows},
  {"function AddBackslash(const S: String): String;", 4, kAny, kFree, kPortable},
  {"function RemoveBackslash(const S: String): String;", 4, kAny, kFree, kPortable},
  {"function RemoveBackslashUnlessRoot(const S: String): String;", 4, kAny, kFree, kPortable},
  {"function AddQuotes(const S: String): String;", 4, kAny, kFree, kPortable},
  {"function RemoveQuotes(const S: String): String;", 4, kAny, kFree, kPortable},
  {"function GetShortName(const LongName: String): String;", 4, kAny, kFree, kWindows},
  {"function GetWinDir: String;", 4, kAny, kFree, kWindows},
  {"function GetSystemDir: String;", 4, kAny, kFree, kWindows},
  {"function GetTempDir: String;", 4, kAny, kFree, kWindows},
  {"function StringChange(var S: String; const FromStr, ToStr: String): Integer;", 4, kAny, kFree, kPortable},
  {"function UsingWinNT: Boolean;", 4, kAny, kFree, kPortable},
  {"function FileCopy(const ExistingFile, NewFile: String; const FailIfExists: Boolean): Boolean;", 4, kAny, kFree, kWindows},
  {"function ConvertPercentStr(var S: String): Boolean;", 4, kAny, kFree, kPortable},
  {"function RegValueExists(const RootKey: Integer; const SubKeyName, ValueName: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function RegKeyExists(const RootKey: Integer; const SubKeyName: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function RegQueryStringValue(const RootKey: Integer; const SubKeyName, ValueName: String; var ResultStr: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function RegQueryMultiStringValue(const RootKey: Integer; const SubKeyName, ValueName: String; var ResultStr: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function RegQueryDWordValue(const RootKey: Integer; const SubKeyName, ValueName: String; var ResultDWord: Cardinal): Boolean;", 4, kAny, kFree, kWindows},
  {"function RegQueryBinaryValue(const RootKey: Integer; const SubKeyName, ValueName: String; var ResultStr: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function RegDeleteKeyIncludingSubkeys(const RootKey: Integer; const SubkeyName: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function RegDeleteKeyIfEmpty(const RootKey: Integer; const SubkeyName: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function RegDeleteValue(const RootKey: Integer; const SubKeyName, ValueName: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function RegGetSubkeyNames(const RootKey: Integer; const SubKeyName: String; var Names: TArrayOfString): Boolean;", 4, kAny, kFree, kWindows},
  {"function RegGetValueNames(const RootKey: Integer; const SubKeyName: String; var Names: TArrayOfString): Boolean;", 4, kAny, kFree, kWindows},
  {"function RegWriteStringValue(const RootKey: Integer; const SubKeyName, ValueName, Data: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function RegWriteExpandStringValue(const RootKey: Integer; const SubKeyName, ValueName, Data: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function RegWriteMultiStringValue(const RootKey: Integer; const SubKeyName, ValueName, Data: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function RegWriteDWordValue(const RootKey: Integer; const SubKeyName, ValueName: String; const Data: Cardinal): Boolean;", 4, kAny, kFree, kWindows},
  {"function RegWriteBinaryValue(const RootKey: Integer; const SubKeyName, ValueName, Data: String): Boolean;", 4, kAny, kFree, kWindows},
  {"function IsAdminLoggedOn: Boolean;", 4, kAny, kFree, kWindows},
  {"function IsPowerUserLoggedOn: Boolean;", 4, kAny, kFree, kWindows},
  {"function GetUILanguage: Integer;", 4, kAny, kFree, kWindows},
  {"function AddPeriod(const S: String): String;", 4, kAny, kFree, kPortable},
  {"function CharLength(const S: String; const Index: Integer): Integer;", 4, kAny, kFree, kPortable},

  // 5: temporary files from the package.
  {"procedure ExtractTemporaryFile(const FileName: String);", 5, kSetup, kFree, kWindows},

  // 6: system helpers.
  {"function CheckForMutexes(Mutexes: String): Boolean;", 6, kAny, kFree, kWindows},
  {"function DecrementSharedCount(const Filename: String): Boolean;", 6, kAny, kFree, kWindows},
  {"procedure DelayDeleteFile(const DelFile: String; const Tries: Integer);", 6, kAny, kFree, kWindows},
  {"function DelTree(const Path: String; const IsDir, DeleteFiles, DeleteSubdirsAlso: Boolean): Boolean;", 6, kAny, kFree, kWindows},
  {"function GenerateUniqueName(Path: String; const Extension: String): String;", 6, kAny, kFree, kWindows},
  {"function GetComputerNameString: String;", 6, kAny, kFree, kWindows},
  {"function GetUserNameString: String;", 6, kAny, kFree, kWindows},
  {"function GetMD5OfFile(const Filename: String): String;", 6, kAny, kFree, kWindows},
  {"function GetMD5OfString(const S: String): String;", 6, kAny, kFree, kPortable},
  {"function GetSpaceOnDisk(const DriveRoot: String; const InMegabytes: Boolean; var Free, Total: Cardinal): Boolean;", 6, kAny, kFree, kWindows},
  {"procedure IncrementSharedCount(const Filename: String; const AlreadyExisted: Boolean);", 6, kAny, kFree, kWindows},
  {"function Exec(const Filename, Params, WorkingDir: String; const ShowCmd: Integer; const Wait: TExecWait; var ResultCode: Integer): Boolean;", 6, kAny, kFree, kWindows},
  {"function ShellExec(const Verb, Filename, Params, WorkingDir: String; const ShowCmd: Integer; const Wait: TExecWait; var ErrorCode: Integer): Boolean;", 6, kAny, kFree, kWindows},
  {"function IsProtectedSystemFile(const Filename: String): Boolean;", 6, kAny, kFree, kWindows},
  {"function MakePendingFileRenameOperationsChecksum: String;", 6, kAny, kFree, kWindows},
  {"function ModifyPifFile(const Filename: String; const CloseOnExit: Boolean): Boolean;", 6, kAny, kFree, kWindows},
  {"procedure RegisterServer(const Filename: String; const FailCriticalErrors: Boolean);", 6, kAny, kFree, kWindows},
  {"function UnregisterServer(const Filename: String; const FailCriticalErrors: Boolean): Boolean;", 6, kAny, kFree, kWindows},
  {"procedure UnregisterFont(const FontName, FontFilename: String);", 6, kAny, kFree, kWindows},
  {"procedure RestartReplace(const TempFile, DestFile: String);", 6, kAny, kFree, kWindows},

  // 7: shortcuts and type libraries.
  {"function CreateShellLink(const Filename, Description, ShortcutTo, Parameters, WorkingDir, IconFilename: String; const IconIndex, ShowCmd: Integer): String;", 7, kAny, kFree, kWindows},
  {"procedure RegisterTypeLibrary(const Filename: String);", 7, kAny, kFree, kWindows},
  {"function UnregisterTypeLibrary(const Filename: String): Boolean;", 7, kAny, kFree, kWindows},

  // 8: session and wizard state.
  {"function WizardForm: TWizardForm;", 8, kAny, kWizard, kWindows},
  {"function MainForm: TMainForm;", 8, kAny, kMain, kWindows},
  {"function ActiveLanguage: String;", 8, kAny, kFree, kWindows},
  {"function IsComponentSelected(const Components: String): Boolean;", 8, kSetup, kWizard, kWindows},
  {"function IsTaskSelected(const Tasks: String): Boolean;", 8, kSetup, kWizard, kWindows},
  {"function ExpandConstant(const S: String): String;", 8, kAny, kFree, kWindows},
  {"function ExpandConstantEx(const S: String; const CustomConst, CustomValue: String): String;", 8, kAny, kFree, kWindows},
  {"function ExitSetupMsgBox: Boolean;", 8, kAny, kFree, kWindows},
  {"function GetShellFolder(Common: Boolean; const ID: TShellFolderID): String;", 8, kAny, kFree, kWindows},
  {"function GetShellFolderByCSIDL(const Folder: Integer; const Create: Boolean): String;", 8, kAny, kFree, kWindows},
  {"function InstallOnThisVersion(const MinVersion, OnlyBelowVersion: String): Integer;", 8, kAny, kFree, kPortable},
  {"function GetWindowsVersion: Cardinal;", 8, kAny, kFree, kPortable},
  {"function GetWindowsVersionString: String;", 8, kAny, kFree, kPortable},
  {"procedure GetFullWinVersion(var Major, Minor, Build, SP: Integer);", 8, kAny, kFree, kWindows},
  {"function SuppressibleMsgBox(const Text: String; const Typ: TMsgBoxType; const Buttons, Default: Integer): Integer;", 8, kAny, kFree, kWindows},

  // 9, 10: messages; random numbers and file sizes.
  {"function SetupMessage(const ID: TSetupMessageID): String;", 9, kAny, kFree, kWindows},
  {"function Random(const Range: Integer): Integer;", 10, kAny, kFree, kPortable},
  {"function FileSize(const Name: String; var Size: Integer): Boolean;", 10, kAny, kFree, kWindows},

  // 11: the usual string and file functions.
  {"procedure Beep;", 11, kAny, kFree, kWindows},
  {"function Trim(const S: String): String;", 11, kAny, kFree, kPortable},
  {"function TrimLeft(const S: String): String;", 11, kAny, kFree, kPortable},
  {"function TrimRight(const S: String): String;", 11, kAny, kFree, kPortable},
  {"function GetCurrentDir: String;", 11, kAny, kFree, kWindows},
  {"function SetCurrentDir(const Dir: String): Boolean;", 11, kAny, kFree, kWindows},
  {"function ExpandFileName(const FileName: String): String;", 11, kAny, kFree, kWindows},
  {"function ExpandUNCFileName(const FileName: String): String;", 11, kAny, kFree, kWindows},
  {"function ExtractRelativePath(const BaseName, DestName: String): String;", 11, kAny, kFree, kPortable},
  {"function ExtractFileDir(const FileName: String): String;", 11, kAny, kFree, kPortable},
  {"function ExtractFileDrive(const FileName: String): String;", 11, kAny, kFree, kPortable},
  {"function ExtractFileExt(const FileName: String): String;", 11, kAny, kFree, kPortable},
  {"function ExtractFileName(const FileName: String): String;", 11, kAny, kFree, kPortable},
  {"function ExtractFilePath(const FileName: String): String;", 11, kAny, kFree, kPortable},
  {"function ChangeFileExt(const FileName, Extension: String): String;", 11, kAny, kFree, kPortable},
  {"function FileSearch(const Name, DirList: String): String;", 11, kAny, kFree, kWindows},
  {"function RenameFile(const OldName, NewName: String): Boolean;", 11, kAny, kFree, kWindows},
  {"function DeleteFile(const FileName: String): Boolean;", 11, kAny, kFree, kWindows},
  {"function CreateDir(const Dir: String): Boolean;", 11, kAny, kFree, kWindows},
  {"function RemoveDir(const Dir: String): Boolean;", 11, kAny, kFree, kWindows},
  {"function CompareStr(const S1, S2: String): Integer;", 11, kAny, kFree, kPortable},
  {"function CompareText(const S1, S2: String): Integer;", 11, kAny, kFree, kPortable},
  {"function Format1(const Format, S1: String): String;", 11, kAny, kFree, kPortable},
  {"function Format2(const Format, S1, S2: String): String;", 11, kAny, kFree, kPortable},
  {"function Format3(const Format, S1, S2, S3: String): String;", 11, kAny, kFree, kPortable},
  {"function Format4(const Format, S1, S2, S3, S4: String): String;", 11, kAny, kFree, kPortable},
  {"function GetDateTimeString(const DateTimeFormat: String; const DateSeparator, TimeSeparator: Char): String;", 11, kAny, kFree, kPortable},
  {"function SysErrorMessage(ErrorCode: Integer): String;", 11, kAny, kFree, kWindows},

  // 12, 13: folders; version resources.
  {"function ForceDirectories(Dir: String): Boolean;", 12, kAny, kFree, kWindows},
  {"function GetVersionNumbers(const Filename: String; var VersionMS, VersionLS: Cardinal): Boolean;", 13, kAny, kFree, kWindows},
  {"function GetVersionNumbersString(const Filename: String; var Version: String): Boolean;", 13, kAny, kFree, kWindows},

  // 14: windows, messages, DLLs and OEM text.
  {"procedure Sleep(const Milliseconds: Longint);", 14, kAny, kFree, kWindows},
  {"function FindWindowByClassName(const ClassName: String): HWND;", 14, kAny, kFree, kWindows},
  {"function FindWindowByWindowName(const WindowName: String): HWND;", 14, kAny, kFree, kWindows},
  {"function SendMessage(const Wnd: HWND; const Msg, WParam, LParam: Longint): Longint;", 14, kAny, kFree, kWindows},
  {"function PostMessage(const Wnd: HWND; const Msg, WParam, LParam: Longint): Boolean;", 14, kAny, kFree, kWindows},
  {"function SendNotifyMessage(const Wnd: HWND; const Msg, WParam, LParam: Longint): Boolean;", 14, kAny, kFree, kWindows},
  {"function RegisterWindowMessage(const Name: String): Longint;", 14, kAny, kFree, kWindows},
  {"function SendBroadcastMessage(const Msg, WParam, LParam: Longint): Longint;", 14, kAny, kFree, kWindows},
  {"function PostBroadcastMessage(const Msg, WParam, LParam: Longint): Boolean;", 14, kAny, kFree, kWindows},
  {"function SendBroadcastNotifyMessage(const Msg, WParam, LParam: Longint): Boolean;", 14, kAny, kFree, kWindows},
  {"function LoadDLL(const DLLName: String; var ErrorCode: Integer): Longint;", 14, kAny, kFree, kWindows},
  {"function CallDLLProc(const DLLHandle: Longint; const ProcName: String; const Param1, Param2: Longint; var ProcResult: Longint): Boolean;", 14, kAny, kFree, kWindows},
  {"function FreeDLL(const DLLHandle: Longint): Boolean;", 14, kAny, kFree, kWindows},
  {"procedure CreateMutex(const Name: String);", 14, kAny, kFree, kWindows},
  {"procedure OemToCharBuff(var S: String);", 14, kAny, kFree, kWindows},
  {"procedure CharToOemBuff(var S: String);", 14, kAny, kFree, kWindows},

  // 15, 16: COM and the log; the application window.
  {"procedure CoFreeUnusedLibraries;", 15, kAny, kFree, kWindows},
  {"procedure Log(const S: String);", 15, kAny, kFree, kPortable},
  {"procedure BringToFrontAndRestore;", 16, kAny, kFree, kWindows},

  // 17: the wizard's choices, casts, exceptions, previous data, whole files.
  {"function WizardDirValue: String;", 17, kSetup, kWizard, kWindows},
  {"function WizardGroupValue: String;", 17, kSetup, kWizard, kWindows},
  {"function WizardNoIcons: Boolean;", 17, kSetup, kWizard, kWindows},
  {"function WizardSetupType(const Description: Boolean): String;", 17, kSetup, kWizard, kWindows},
  {"function WizardSelectedComponents(const Descriptions: Boolean): String;", 17, kSetup, kWizard, kWindows},
  {"function WizardSelectedTasks(const Descriptions: Boolean): String;", 17, kSetup, kWizard, kWindows},
  {"function WizardSilent: Boolean;", 17, kSetup, kFree, kWindows},
  {"function IsUninstaller: Boolean;", 17, kAny, kFree, kWindows},
  {"function UninstallSilent: Boolean;", 17, kUninst, kFree, kWindows},
  {"function CurrentFileName: String;", 17, kSetup, kFree, kWindows},
  {"function CastStringToInteger(var S: String): Longint;", 17, kAny, kFree, kWindows},
  {"function CastIntegerToString(const L: Longint): String;", 17, kAny, kFree, kWindows},
  {"procedure Abort;", 17, kAny, kFree, kPortable},
  {"procedure RaiseException(const Msg: String);", 17, kAny, kFree, kPortable},
  {"function GetExceptionMessage: String;", 17, kAny, kFree, kPortable},
  {"procedure ShowExceptionMessage;", 17, kAny, kFree, kWindows},
  {"function Terminated: Boolean;", 17, kAny, kFree, kWindows},
  {"function GetPreviousData(const ValueName, DefaultValueData: String): String;", 17, kAny, kFree, kWindows},
  {"function SetPreviousData(const PreviousDataKey: Integer; const ValueName, ValueData: String): Boolean;", 17, kAny, kFree, kWindows},
  {"function LoadStringFromFile(const FileName: String; var S: String): Boolean;", 17, kAny, kFree, kWindows},
  {"function LoadStringsFromFile(const FileName: String; var S: TArrayOfString): Boolean;", 17, kAny, kFree, kWindows},
  {"function SaveStringToFile(const FileName, S: String; const Append: Boolean): Boolean;", 17, kAny, kFree, kWindows},
  {"function SaveStringsToFile(const FileName: String; const S: TArrayOfString; const Append: Boolean): Boolean;", 17, kAny, kFree, kWindows},

  // The find functions, bound directly.
  {"function FindFirst(const FileName: String; var FindRec: TFindRec): Boolean;", kFindFamily, kAny, kFree, kWindows},
  {"function FindNext(var FindRec: TFindRec): Boolean;", kFindFamily, kAny, kFree, kWindows},
  {"procedure FindClose(var FindRec: TFindRec);", kFindFamily, kAny, kFree, kWindows},
};

// Pascal identifiers ignore case, so names are brought to one form before they are compared.
// Taking the string by value gives the function its own copy to edit, and the caller's text stays
// as it was. An empty string comes back empty.
std::string Upper(std::string s) {
  // Only the ASCII letters a to z change, by the fixed distance of 32 between the cases: 's' is
  // 115 and becomes 83, 'S'. Capitals, digits, underscores and bytes outside ASCII pass through,
  // so GetMD5OfFile becomes GETMD5OFFILE. Unlike toupper, the result does not depend on the
  // current locale. The cast is there because c - 32 is computed as an int.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

}  // namespace

// Hands out the table by reference, without a copy, in the order the rows are written. The table
// lives until the program ends, so references and pointers to its rows may be kept. It is built
// during static initialization, so code in another source file should not call this from its own
// static initializers, where the table may not be constructed yet.
const std::vector<TScriptFunction>& ScriptFunctionTable() { return kTable; }

// Derives the name from the declaration each time instead of storing it, so the two cannot drift
// apart when a row is edited. A row declared as MsgBox yields MSGBOX. The index below builds its
// keys with this same function, which makes the result a valid argument for FindScriptFunction.
// Each call parses the text and builds a new string, so keep the result if it is needed
// repeatedly.
std::string ScriptFunctionName(const TScriptFunction& f) { return Upper(pascal::DeclarationName(f.decl)); }

// Expects a name that is already in capitals, since the comparison is exact: MSGBOX finds its row,
// while MsgBox gives nullptr just as an unknown name does. The row is returned whatever its mode,
// needs or portability, so a caller to whom those matter has to read them from the result. The
// pointer refers into the table and must not be deleted.
const TScriptFunction* FindScriptFunction(const std::string& upperName) {
  // The index is built by the lambda on the first call and kept for all later ones; C++ guarantees
  // that this happens once even if several threads arrive together. Building it on demand also
  // means the table need only be ready by the first lookup. A first call made before the table is
  // constructed would leave a wrong index in place for the rest of the run.
  static const std::map<std::string, const TScriptFunction*> byName = [] {
    std::map<std::string, const TScriptFunction*> m;
    // The loop variable has to be a reference: the address stored is then that of the row in the
    // table, whereas a copy would leave a pointer to a dead local. The pointers stay good because
    // the vector is const and never reallocates. Should two rows share a name ignoring case, the
    // assignment would silently replace the earlier one, and only the later row could be found by
    // name.
    for (const TScriptFunction& f : kTable) m[ScriptFunctionName(f)] = &f;
    // Returned by value into the static, so the map outlives the lambda; the pointers in it refer
    // to the table and not to anything local here.
    return m;
  }();
  // Uses find and not the subscript operator, which would insert a null entry for every unknown
  // name and could not be applied to a const map anyway. Lookups therefore leave the index
  // unchanged, and concurrent calls can share it without a lock.
  auto it = byName.find(upperName);
  // Every stored pointer is the address of a real row, so nullptr has one meaning here: no
  // function of that name is in the table. An empty name ends up here too unless a row's
  // declaration yields one.
  return it == byName.end() ? nullptr : it->second;
}

}  // namespace orvo::scriptapi
