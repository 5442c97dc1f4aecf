// The Win32 calls whose failures the engine handles go through here, so that a
// test can make the Nth such call fail with an error code of its choice and
// watch the caller's error path (rollback, retry, the message shown). Each
// wrapper has the API's own name and signature; outside a fault it calls the
// system straight through.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>

struct IPersistFile;

namespace orvo::sys {

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                   DWORD flags, HANDLE templ);
BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED ov);
BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED ov);
BOOL SetFilePointerEx(HANDLE h, LARGE_INTEGER distance, PLARGE_INTEGER newPos, DWORD method);
BOOL GetFileSizeEx(HANDLE h, PLARGE_INTEGER size);
BOOL SetEndOfFile(HANDLE h);
BOOL FlushFileBuffers(HANDLE h);

BOOL DeleteFileA(LPCSTR name);
BOOL MoveFileA(LPCSTR from, LPCSTR to);
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES sa);
BOOL RemoveDirectoryA(LPCSTR name);
BOOL SetFileAttributesA(LPCSTR name, DWORD attributes);
BOOL SetFileTime(HANDLE h, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);
// Windows Vista and later (looked up at run time; HasSetFileInformationByHandle
// tells whether the system has it). Renaming an open file through it spares
// MoveFile's second opening of the file. `infoClass` is a
// FILE_INFO_BY_HANDLE_CLASS value.
BOOL SetFileInformationByHandle(HANDLE h, int infoClass, LPVOID info, DWORD size);
bool HasSetFileInformationByHandle();
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data);

// INI writes (a null key deletes the section, a null value the key).
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR keysAndValues, LPCSTR fileName);
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);

int AddFontResourceA(LPCSTR fileName);
BOOL RemoveFontResourceA(LPCSTR fileName);

// IPersistFile::Save, the call that writes a shell link to disk. A fault
// returns HRESULT_FROM_WIN32(error).
HRESULT PersistFileSave(IPersistFile* file, LPCWSTR fileName, BOOL remember);

BOOL CreateProcessA(LPCSTR app, LPSTR cmdLine, LPSECURITY_ATTRIBUTES processSa, LPSECURITY_ATTRIBUTES threadSa,
                    BOOL inherit, DWORD flags, LPVOID env, LPCSTR dir, LPSTARTUPINFOA si,
                    LPPROCESS_INFORMATION pi);
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info);

LONG RegOpenKeyExA(HKEY root, LPCSTR subkey, DWORD options, REGSAM sam, PHKEY result);
LONG RegCreateKeyExA(HKEY root, LPCSTR subkey, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                     LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition);
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
LONG RegDeleteKeyA(HKEY root, LPCSTR subkey);
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLen, LPDWORD reserved, LPSTR cls,
                   LPDWORD clsLen, PFILETIME lastWrite);
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLen, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataLen);
LONG RegQueryInfoKeyA(HKEY key, LPSTR cls, LPDWORD clsLen, LPDWORD reserved, LPDWORD subkeys,
                      LPDWORD maxSubkeyLen, LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen,
                      LPDWORD maxValueLen, LPDWORD securityLen, PFILETIME lastWrite);

// Test hook. Fault names are the wrapper names (the API's own name with its
// A suffix; "PersistFileSave" for the shell-link save). After Arm(name, n, error), the nth following call whose API name
// equals `name` (any wrapped call when `name` is empty) fails with `error`
// instead of reaching the system; with `persistent` every later matching call
// fails too. A failing call sets the last error (or returns the code, for the
// registry calls) and leaves its outputs untouched. Only calls on the thread
// that called Arm fail or count.
struct TSyscallFault {
  static void Arm(const std::string& name, int nth, DWORD error, bool persistent = false);
  static void Disarm();
  // Matching calls seen since the last Arm (failed or not): lets a fault loop
  // run until the operation no longer reaches the armed call.
  static int Calls();
  static bool Fired();
  // The wrapper name of the call that failed ("" before it fired).
  static const char* FiredApi();
};

}  // namespace orvo::sys
