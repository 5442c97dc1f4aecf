/*
 * Passes file, INI, font, process, shell-link and registry calls to Win32, and lets a test make a
 * chosen one fail instead. Each wrapper first gives its own name to Fails; on a yes it returns a
 * failure without reaching the system, otherwise it hands its arguments on unchanged.
 * TSyscallFault sets, clears and reads the one fault record that Fails counts down. Arm comes
 * before the operation under test, and the results must be read before Disarm, which clears them.
 */
#include "win/Syscall.h"

#include <objidl.h>

#include <atomic>

namespace orvo::sys {
namespace {

// One armed fault and what has become of it. Arm fills the first six fields by position, so a new
// order here must be matched there.
struct FaultState {
  std::string name;
  int countdown = 0;  // 0: not armed
  DWORD error = 0;
  bool persistent = false;
  bool fired = false;
  int calls = 0;
  const char* firedApi = "";
};
FaultState g_fault;
// Faults and counts belong to the thread that armed them, so that calls made
// meanwhile on other threads (the extractor's read-ahead) neither fail nor
// move the count: the Nth call stays the same call from run to run.
std::atomic<DWORD> g_faultThread{0};

// True when this call is to fail; counts the calls that match the armed name.
bool Fails(const char* api) {
  // Disarmed, the stored id is 0, which no thread has, so every call leaves here.
  if (g_faultThread.load(std::memory_order_relaxed) != ::GetCurrentThreadId()) return false;
  FaultState& f = g_fault;
  // Once a one-shot fault has fired, its countdown is zero and later calls leave here uncounted; a
  // persistent one goes on to be counted and failed.
  if (f.countdown == 0 && !(f.fired && f.persistent)) return false;
  // Compares whole names by content: a fault on "MoveFileA" does not match "MoveFileExA".
  if (!f.name.empty() && f.name != api) return false;
  ++f.calls;
  // After firing, only a persistent fault gets this far; its countdown must stay at zero and not
  // be lowered further.
  if (f.fired) return f.persistent;
  // Armed with 3, the first two matching calls lower the countdown to 2 and 1 and go through; the
  // third brings it to 0 and fails, with calls at 3.
  if (--f.countdown > 0) return false;
  f.fired = true;
  f.firedApi = api;
  return true;
}

}  // namespace

// Replaces any earlier fault and starts its count afresh; an nth below 1 is taken as 1, since a
// countdown of 0 means not armed.
void TSyscallFault::Arm(const std::string& name, int nth, DWORD error, bool persistent) {
  g_fault = FaultState{name, nth > 0 ? nth : 1, error, persistent, false, 0};
  // Stored last, so that the record is complete before the thread id lets Fails use it.
  g_faultThread.store(::GetCurrentThreadId());
}
// Turns the fault off through the thread id before resetting its record. Calls, Fired and FiredApi
// then answer 0, false and an empty string.
void TSyscallFault::Disarm() {
  g_faultThread.store(0);
  g_fault = FaultState{};
}
int TSyscallFault::Calls() { return g_fault.calls; }
bool TSyscallFault::Fired() { return g_fault.fired; }
const char* TSyscallFault::FiredApi() { return g_fault.firedApi; }

// File calls report failure through the last error.
#define ORVO_FAIL_LASTERROR(api, failValue) \
  if (Fails(api)) {                          \
    ::SetLastError(g_fault.error);           \
    return failValue;                        \
  }
// Registry calls return the error code.
#define ORVO_FAIL_RESULT(api) \
  if (Fails(api)) return static_cast<LONG>(g_fault.error);

// The leading :: selects the Win32 function rather than this wrapper of the same name.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                   DWORD flags, HANDLE templ) {
  ORVO_FAIL_LASTERROR("CreateFileA", INVALID_HANDLE_VALUE)
  return ::CreateFileA(name, access, share, sa, disposition, flags, templ);
}
BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED ov) {
  ORVO_FAIL_LASTERROR("ReadFile", FALSE)
  return ::ReadFile(h, buffer, count, read, ov);
}
// A fault here does not undo earlier writes: they have already gone to the system, and only the
// flush is reported as failed.
BOOL FlushFileBuffers(HANDLE h) {
  ORVO_FAIL_LASTERROR("FlushFileBuffers", FALSE)
  return ::FlushFileBuffers(h);
}

BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED ov) {
  ORVO_FAIL_LASTERROR("WriteFile", FALSE)
  return ::WriteFile(h, buffer, count, written, ov);
}
BOOL SetFilePointerEx(HANDLE h, LARGE_INTEGER distance, PLARGE_INTEGER newPos, DWORD method) {
  ORVO_FAIL_LASTERROR("SetFilePointerEx", FALSE)
  return ::SetFilePointerEx(h, distance, newPos, method);
}
BOOL GetFileSizeEx(HANDLE h, PLARGE_INTEGER size) {
  ORVO_FAIL_LASTERROR("GetFileSizeEx", FALSE)
  return ::GetFileSizeEx(h, size);
}
BOOL SetEndOfFile(HANDLE h) {
  ORVO_FAIL_LASTERROR("SetEndOfFile", FALSE)
  return ::SetEndOfFile(h);
}

BOOL DeleteFileA(LPCSTR name) {
  ORVO_FAIL_LASTERROR("DeleteFileA", FALSE)
  return ::DeleteFileA(name);
}
BOOL MoveFileA(LPCSTR from, LPCSTR to) {
  ORVO_FAIL_LASTERROR("MoveFileA", FALSE)
  return ::MoveFileA(from, to);
}
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  ORVO_FAIL_LASTERROR("MoveFileExA", FALSE)
  return ::MoveFileExA(from, to, flags);
}
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  ORVO_FAIL_LASTERROR("CopyFileA", FALSE)
  return ::CopyFileA(from, to, failIfExists);
}
BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES sa) {
  ORVO_FAIL_LASTERROR("CreateDirectoryA", FALSE)
  return ::CreateDirectoryA(name, sa);
}
BOOL RemoveDirectoryA(LPCSTR name) {
  ORVO_FAIL_LASTERROR("RemoveDirectoryA", FALSE)
  return ::RemoveDirectoryA(name);
}
BOOL SetFileAttributesA(LPCSTR name, DWORD attributes) {
  ORVO_FAIL_LASTERROR("SetFileAttributesA", FALSE)
  return ::SetFileAttributesA(name, attributes);
}
BOOL SetFileTime(HANDLE h, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  ORVO_FAIL_LASTERROR("SetFileTime", FALSE)
  return ::SetFileTime(h, creation, lastAccess, lastWrite);
}
namespace {
using TSetFileInformationByHandle = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
// Looks the function up once and keeps the answer, null included. Every Win32 process has
// kernel32.dll loaded, so GetModuleHandleA suffices and no reference needs releasing.
TSetFileInformationByHandle SetFileInformationByHandleFunc() {
  static const auto f = reinterpret_cast<TSetFileInformationByHandle>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "SetFileInformationByHandle")));
  return f;
}
}  // namespace
bool HasSetFileInformationByHandle() { return SetFileInformationByHandleFunc() != nullptr; }
BOOL SetFileInformationByHandle(HANDLE h, int infoClass, LPVOID info, DWORD size) {
  // Tested before the lookup, so a fault can be staged and counted even where the system lacks the
  // function.
  ORVO_FAIL_LASTERROR("SetFileInformationByHandle", FALSE)
  const auto f = SetFileInformationByHandleFunc();
  if (!f) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  return f(h, infoClass, info, size);
}
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  ORVO_FAIL_LASTERROR("FindFirstFileA", INVALID_HANDLE_VALUE)
  return ::FindFirstFileA(pattern, data);
}
// The end of a listing is also reported as FALSE, with ERROR_NO_MORE_FILES; armed with that code a
// fault looks like an early end, with another code like a failed search.
BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data) {
  ORVO_FAIL_LASTERROR("FindNextFileA", FALSE)
  return ::FindNextFileA(h, data);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  ORVO_FAIL_LASTERROR("WritePrivateProfileStringA", FALSE)
  return ::WritePrivateProfileStringA(section, key, value, fileName);
}
BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR keysAndValues, LPCSTR fileName) {
  ORVO_FAIL_LASTERROR("WritePrivateProfileSectionA", FALSE)
  return ::WritePrivateProfileSectionA(section, keysAndValues, fileName);
}
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
  ORVO_FAIL_LASTERROR("WriteProfileStringA", FALSE)
  return ::WriteProfileStringA(section, key, value);
}

int AddFontResourceA(LPCSTR fileName) {
  ORVO_FAIL_LASTERROR("AddFontResourceA", 0)
  return ::AddFontResourceA(fileName);
}
BOOL RemoveFontResourceA(LPCSTR fileName) {
  ORVO_FAIL_LASTERROR("RemoveFontResourceA", FALSE)
  return ::RemoveFontResourceA(fileName);
}

// Reports a fault in its return value and not through the last error: an armed error 5 comes back
// as 0x80070005.
HRESULT PersistFileSave(IPersistFile* file, LPCWSTR fileName, BOOL remember) {
  if (Fails("PersistFileSave")) return HRESULT_FROM_WIN32(g_fault.error);
  return file->Save(fileName, remember);
}

BOOL CreateProcessA(LPCSTR app, LPSTR cmdLine, LPSECURITY_ATTRIBUTES processSa, LPSECURITY_ATTRIBUTES threadSa,
                    BOOL inherit, DWORD flags, LPVOID env, LPCSTR dir, LPSTARTUPINFOA si,
                    LPPROCESS_INFORMATION pi) {
  ORVO_FAIL_LASTERROR("CreateProcessA", FALSE)
  return ::CreateProcessA(app, cmdLine, processSa, threadSa, inherit, flags, env, dir, si, pi);
}
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info) {
  ORVO_FAIL_LASTERROR("ShellExecuteExA", FALSE)
  return ::ShellExecuteExA(info);
}

// The registry wrappers return the armed code itself and leave the last error alone. Arm them with
// a nonzero code: 0 is ERROR_SUCCESS, which a caller takes to mean that the outputs are filled.
LONG RegOpenKeyExA(HKEY root, LPCSTR subkey, DWORD options, REGSAM sam, PHKEY result) {
  ORVO_FAIL_RESULT("RegOpenKeyExA")
  return ::RegOpenKeyExA(root, subkey, options, sam, result);
}
LONG RegCreateKeyExA(HKEY root, LPCSTR subkey, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                     LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition) {
  ORVO_FAIL_RESULT("RegCreateKeyExA")
  return ::RegCreateKeyExA(root, subkey, reserved, cls, options, sam, sa, result, disposition);
}
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  ORVO_FAIL_RESULT("RegQueryValueExA")
  return ::RegQueryValueExA(key, name, reserved, type, data, size);
}
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  ORVO_FAIL_RESULT("RegSetValueExA")
  return ::RegSetValueExA(key, name, reserved, type, data, size);
}
LONG RegDeleteValueA(HKEY key, LPCSTR name) {
  ORVO_FAIL_RESULT("RegDeleteValueA")
  return ::RegDeleteValueA(key, name);
}
LONG RegDeleteKeyA(HKEY root, LPCSTR subkey) {
  ORVO_FAIL_RESULT("RegDeleteKeyA")
  return ::RegDeleteKeyA(root, subkey);
}
// ERROR_NO_MORE_ITEMS is the normal end of an enumeration; armed with it, a fault cuts the list
// short without looking like an error.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLen, LPDWORD reserved, LPSTR cls,
                   LPDWORD clsLen, PFILETIME lastWrite) {
  ORVO_FAIL_RESULT("RegEnumKeyExA")
  return ::RegEnumKeyExA(key, index, name, nameLen, reserved, cls, clsLen, lastWrite);
}
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLen, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataLen) {
  ORVO_FAIL_RESULT("RegEnumValueA")
  return ::RegEnumValueA(key, index, name, nameLen, reserved, type, data, dataLen);
}
LONG RegQueryInfoKeyA(HKEY key, LPSTR cls, LPDWORD clsLen, LPDWORD reserved, LPDWORD subkeys,
                      LPDWORD maxSubkeyLen, LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen,
                      LPDWORD maxValueLen, LPDWORD securityLen, PFILETIME lastWrite) {
  ORVO_FAIL_RESULT("RegQueryInfoKeyA")
  return ::RegQueryInfoKeyA(key, cls, clsLen, reserved, subkeys, maxSubkeyLen, maxClassLen, values,
                            maxValueNameLen, maxValueLen, securityLen, lastWrite);
}

}  // namespace orvo::sys
