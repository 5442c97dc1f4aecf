// Record types and flag values of the uninstall log. Uninstallers of later
// versions read these files and later installations append to them, so every
// code here is fixed.
#pragma once
#include <cstdint>

namespace orvo {

// The record-format version this engine writes; a file with a higher one is refused.
constexpr int32_t kUninstallLogVersion = 33;
// The engine version stored as the extra value of utCompiledCode (5.0.7.0).
constexpr int32_t kUninstallCompiledCodeVersion = 0x05000700;

// Record types. All but utUserDefined, utInstallBegin, utInstallEnd and
// utCompiledCode carry the high bit 0x80; 0x83 is never written and replays as nothing.
enum TUninstallRecTyp : uint16_t {
  utUserDefined = 0x01,          // keyword ("AskBeforeDelete"), keyword-specific strings
  utInstallBegin = 0x10,         // computer name, user name, app dir or empty, SYSTEMTIME (16 bytes)
  utInstallEnd = 0x11,           // SYSTEMTIME (16 bytes)
  utCompiledCode = 0x20,         // script code, 32-byte lead-byte set, app dir, group path, group, language
  utRunProgram = 0x80,           // file name, parameters, working dir, RunOnceId; extra: utRun_ flags
  utDeletePath = 0x81,           // path; extra: utDeletePath_ flags
  utRemoveFile = 0x82,           // file, pending temporary file, font name, font file; extra: utRemoveFile_ flags
  utIniRemoveEntry = 0x84,       // INI file, section, key
  utIniRemoveSection = 0x85,     // INI file, section; extra bit 0: only when empty
  utRegRemoveKeyTree = 0x86,     // subkey; extra: root key
  utRegEmptyValue = 0x87,        // subkey, value name; extra: root key
  utRegRemoveKeyIfEmpty = 0x88,  // subkey; extra: root key
  utRegRemoveValue = 0x89,       // subkey, value name; extra: root key
  utSharedCountDecrement = 0x8A, // file name
  utAssocRefresh = 0x8B,         // one empty string
  utAppMutex = 0x8C,             // comma-separated mutex names as stored in the package
};

// The one keyword of utUserDefined this engine understands.
constexpr char kUninstallKeywordAskBeforeDelete[] = "AskBeforeDelete";

// Extra value of utRunProgram.
constexpr int32_t utRun_NoWait = 0x01;
constexpr int32_t utRun_WaitUntilIdle = 0x02;
constexpr int32_t utRun_ShellExec = 0x04;
constexpr int32_t utRun_RunMinimized = 0x08;
constexpr int32_t utRun_RunMaximized = 0x10;
constexpr int32_t utRun_SkipIfDoesntExist = 0x20;
constexpr int32_t utRun_RunHidden = 0x40;
constexpr int32_t utRun_ShellExecRespectWaitFlags = 0x80;

// Extra value of utDeletePath.
constexpr int32_t utDeletePath_UninsOnly = 0x01;
constexpr int32_t utDeletePath_IsDir = 0x02;
constexpr int32_t utDeletePath_DeleteFiles = 0x04;
constexpr int32_t utDeletePath_DeleteSubdirsAlso = 0x08;
constexpr int32_t utDeletePath_CallChangeNotify = 0x10;

// Extra value of utRemoveFile.
constexpr int32_t utRemoveFile_ExistedBeforeInstall = 0x001;
constexpr int32_t utRemoveFile_Extra = 0x002;
constexpr int32_t utRemoveFile_IsFont = 0x004;
constexpr int32_t utRemoveFile_SharedFile = 0x008;
constexpr int32_t utRemoveFile_RegisteredServer = 0x010;
constexpr int32_t utRemoveFile_CallChangeNotify = 0x020;
constexpr int32_t utRemoveFile_RegisteredTypeLib = 0x040;
constexpr int32_t utRemoveFile_RestartDelete = 0x080;
constexpr int32_t utRemoveFile_RemoveReadOnly = 0x100;
constexpr int32_t utRemoveFile_NoSharedFilePrompt = 0x200;

// Extra value of utIniRemoveSection.
constexpr int32_t utIniRemoveSection_OnlyIfEmpty = 0x01;

// Header flags (the low byte of the file's flags field).
constexpr uint8_t ufAdminInstalled = 0x01;
constexpr uint8_t ufNoBlockCRCs = 0x02;  // never set by this engine; the reader then skips block CRCs
constexpr uint8_t ufModernLog = 0x04;    // set in every log this engine writes
constexpr uint8_t ufAlwaysRestart = 0x08;
constexpr uint8_t ufChangesEnvironment = 0x10;

// The name of a record type ("utRemoveFile"), nullptr for codes without one.
const char* UninstallRecTypName(uint16_t type);

}  // namespace orvo
