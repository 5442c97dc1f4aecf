// System helpers, shortcuts and type libraries, windows and messages, DLLs,
// mutexes and OEM text.
#include <windows.h>

#include <objbase.h>

#include <set>

#include "base/Exception.h"
#include "base/Md5.h"
#include "base/PathFunc.h"
#include "install/DelTree.h"
#include "install/DiskSpace.h"
#include "install/Exec.h"
#include "install/Fonts.h"
#include "install/Md5Files.h"
#include "install/Mutexes.h"
#include "install/PifFile.h"
#include "install/ProtectedFile.h"
#include "install/RegisterServer.h"
#include "install/RestartReplace.h"
#include "install/ShellLink.h"
#include "install/SharedCount.h"
#include "install/SystemNames.h"
#include "install/TempNames.h"
#include "install/TypeLibrary.h"
#include "install/Win32Failure.h"
#include "script/ScriptFunctions.h"
#include "win/AnsiPathFunc.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"

namespace orvo {
namespace {

using pascal::TNativeCall;
using THost = std::shared_ptr<TScriptHost>;

// The cast keeps the low 32 bits, so -1 stays -1 and 4294967295 also becomes -1.
int32_t I32(TNativeCall& c, size_t i) { return static_cast<int32_t>(c.Int(i)); }

// Both names go through PathExpand first, so two spellings of one path can still match. An empty
// SelfFileName matches nothing, and no file is then refused.
bool IsSelf(TScriptHost& host, const std::string& name) {
  const std::string self = host.SelfFileName();
  return !self.empty() && PathCompareAnsi(PathExpand(name), PathExpand(self), host.LeadBytes()) == 0;
}

// The script's TExecWait (0 no wait, 1 until terminated, 2 until idle).
TExecWait ExecWaitOf(int64_t v) {
  // Values other than 1 and 2, negative ones included, fall back to not waiting: 3 gives NoWait
  // just as 0 does.
  return v == 1 ? TExecWait::UntilTerminated : v == 2 ? TExecWait::UntilIdle : TExecWait::NoWait;
}

// While a started program runs the program's windows are disabled and the main
// form may not close; messages keep being processed.
class TExecGuard {
public:
  // The host is marked busy before the first window is disabled. The windows are collected once,
  // so one opened later, while the program runs, is not disabled.
  explicit TExecGuard(TScriptHost& host) : host_(host) {
    host_.SetBusy(true);
    EnumThreadWindows(GetCurrentThreadId(), Disable, reinterpret_cast<LPARAM>(&disabled_));
  }
  // Undoes only what the constructor did, so a window that was already disabled stays disabled. As
  // a destructor it also runs when Exec throws, which would otherwise leave the program without
  // usable windows.
  ~TExecGuard() {
    for (HWND w : disabled_) EnableWindow(w, TRUE);
    host_.SetBusy(false);
  }

private:
  // A static callback has no this pointer, so p carries the address of disabled_.
  static BOOL CALLBACK Disable(HWND w, LPARAM p) {
    if (IsWindowEnabled(w) && IsWindowVisible(w)) {
      EnableWindow(w, FALSE);
      reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
    }
    return TRUE;
  }
  TScriptHost& host_;
  std::vector<HWND> disabled_;
};

// The DLLs LoadDLL loaded: CallDLLProc and FreeDLL accept only these, so a
// script cannot free a module the engine itself depends on.
struct TLoadedDlls {
  // Holds one reference per module. The three DLL handlers share a single instance, so modules
  // still in it are freed when the last of those handlers is destroyed.
  std::set<HMODULE> modules;
  ~TLoadedDlls() {
    for (HMODULE m : modules) FreeLibrary(m);
  }
};

// Mutexes CreateMutex made live until the process ends.
std::vector<THandle>& ScriptMutexes() {
  static std::vector<THandle> handles;
  return handles;
}

}  // namespace

// Fills the table with handlers that read their arguments by zero-based position, write var
// parameters back by the same position and return true. Handlers that capture host share its
// ownership, so the host lives at least as long as they do.
void AddSystemScriptFunctions(scriptapi::TScriptImplementations& impls, THost host) {
  impls["CHECKFORMUTEXES"] = [](TNativeCall& c) { c.SetResultBool(CheckForMutexes(c.Str(0))); return true; };
  impls["DECREMENTSHAREDCOUNT"] = [](TNativeCall& c) { c.SetResultBool(DecrementSharedCount(c.Str(0))); return true; };
  impls["DELAYDELETEFILE"] = [](TNativeCall& c) { DelayDeleteFile(c.Str(0), I32(c, 1), 250, 250); return true; };
  impls["DELTREE"] = [](TNativeCall& c) {
    c.SetResultBool(DelTree(c.Str(0), c.Bool(1), c.Bool(2), c.Bool(3)));
    return true;
  };
  impls["GENERATEUNIQUENAME"] = [host](TNativeCall& c) {
    c.SetResultStr(GenerateUniqueName(AddBackslash(c.Str(0), host->LeadBytes()), c.Str(1)));
    return true;
  };
  impls["GETCOMPUTERNAMESTRING"] = [](TNativeCall& c) { c.SetResultStr(GetComputerNameString()); return true; };
  impls["GETUSERNAMESTRING"] = [](TNativeCall& c) { c.SetResultStr(GetUserNameString()); return true; };
  impls["GETMD5OFFILE"] = [](TNativeCall& c) { c.SetResultStr(MD5DigestToString(GetMD5OfFile(c.Str(0)))); return true; };
  impls["GETSPACEONDISK"] = [](TNativeCall& c) {
    uint64_t freeBytes = 0, total = 0;
    // When the query fails, both var parameters keep the values the script gave them.
    bool ok = GetSpaceOnDisk(c.Str(0), freeBytes, total);
    if (ok) {
      // The division comes before the cap, so megabytes still give useful figures for large disks:
      // 5368709120 free bytes become 5120, while in bytes the same disk reports 2147483647.
      if (c.Bool(1)) {
        freeBytes /= 1048576;
        total /= 1048576;
      }
      auto cap = [](uint64_t v) { return static_cast<int64_t>(v > 0x7FFFFFFF ? 0x7FFFFFFF : v); };
      c.SetVarInt(2, cap(freeBytes));
      c.SetVarInt(3, cap(total));
    }
    c.SetResultBool(ok);
    return true;
  };
  impls["INCREMENTSHAREDCOUNT"] = [](TNativeCall& c) { IncrementSharedCount(c.Str(0), c.Bool(1)); return true; };
  impls["EXEC"] = [host](TNativeCall& c) {
    const std::string file = c.Str(0);
    // The running program's own file is refused before the guard or Exec is reached; the script
    // gets False with 5 in the result code.
    if (IsSelf(*host, file)) {
      c.SetVarInt(5, 5);
      c.SetResultBool(false);
      return true;
    }
    DWORD code = 0;
    bool ok;
    {
      // The inner block ends the guard before the results are stored, so the windows are enabled
      // again by the time the script goes on.
      TExecGuard guard(*host);
      ok = Exec(file, c.Str(1), c.Str(2), I32(c, 3), ExecWaitOf(c.Int(4)), [host] { host->ProcessMessages(); }, code);
    }
    // An unsigned code above 2147483647 turns negative here: 0xC0000005 reaches the script as
    // -1073741819.
    c.SetVarInt(5, static_cast<int32_t>(code));
    c.SetResultBool(ok);
    return true;
  };
  impls["SHELLEXEC"] = [host](TNativeCall& c) {
    DWORD code = 0;
    bool ok;
    {
      TExecGuard guard(*host);
      ok = ShellExec(c.Str(0), c.Str(1), c.Str(2), c.Str(3), I32(c, 4), ExecWaitOf(c.Int(5)),
                     [host] { host->ProcessMessages(); }, code);
    }
    c.SetVarInt(6, static_cast<int32_t>(code));
    c.SetResultBool(ok);
    return true;
  };
  impls["ISPROTECTEDSYSTEMFILE"] = [](TNativeCall& c) { c.SetResultBool(IsProtectedSystemFile(c.Str(0))); return true; };
  impls["MAKEPENDINGFILERENAMEOPERATIONSCHECKSUM"] = [](TNativeCall& c) {
    c.SetResultStr(MD5DigestToString(MakePendingFileRenameOperationsChecksum()));
    return true;
  };
  impls["MODIFYPIFFILE"] = [](TNativeCall& c) { c.SetResultBool(ModifyPifFile(c.Str(0), c.Bool(1))); return true; };
  impls["REGISTERSERVER"] = [](TNativeCall& c) { RegisterServer(c.Str(0), c.Bool(1)); return true; };
  impls["UNREGISTERSERVER"] = [](TNativeCall& c) { c.SetResultBool(UnregisterServer(c.Str(0), c.Bool(1))); return true; };
  impls["UNREGISTERFONT"] = [](TNativeCall& c) { UnregisterFont(c.Str(0), c.Str(1)); return true; };
  impls["RESTARTREPLACE"] = [](TNativeCall& c) { RestartReplace(c.Str(0), c.Str(1)); return true; };

  impls["CREATESHELLLINK"] = [](TNativeCall& c) {
    c.SetResultStr(CreateShellLink(c.Str(0), c.Str(1), c.Str(2), c.Str(3), c.Str(4), c.Str(5), I32(c, 6), I32(c, 7), 0, false));
    return true;
  };
  impls["REGISTERTYPELIBRARY"] = [](TNativeCall& c) { RegisterTypeLibrary(c.Str(0)); return true; };
  impls["UNREGISTERTYPELIBRARY"] = [](TNativeCall& c) { c.SetResultBool(UnregisterTypeLibrary(c.Str(0))); return true; };

  // A negative time is raised to 0. Cast directly, -1 would become 4294967295, which Sleep takes
  // as INFINITE, and the script would never go on.
  impls["SLEEP"] = [](TNativeCall& c) { Sleep(static_cast<DWORD>(std::max<int64_t>(0, c.Int(0)))); return true; };
  impls["FINDWINDOWBYCLASSNAME"] = [](TNativeCall& c) {
    c.SetResultInt(static_cast<int32_t>(reinterpret_cast<uintptr_t>(FindWindowA(c.Str(0).c_str(), nullptr))));
    return true;
  };
  impls["FINDWINDOWBYWINDOWNAME"] = [](TNativeCall& c) {
    c.SetResultInt(static_cast<int32_t>(reinterpret_cast<uintptr_t>(FindWindowA(nullptr, c.Str(0).c_str()))));
    return true;
  };
  // The integer goes through uint32_t first, so a handle that the script sees as negative is
  // widened with zero bits and not with sign bits.
  auto wnd = [](TNativeCall& c, size_t i) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(c.Int(i)))); };
  auto wp = [](TNativeCall& c, size_t i) { return static_cast<WPARAM>(static_cast<uint32_t>(c.Int(i))); };
  // The signed counterpart of wp: -1 stays -1 as an LPARAM, where wp turns it into 4294967295.
  auto lp = [](TNativeCall& c, size_t i) { return static_cast<LPARAM>(static_cast<int32_t>(c.Int(i))); };
  impls["SENDMESSAGE"] = [wnd, wp, lp](TNativeCall& c) {
    c.SetResultInt(static_cast<int32_t>(SendMessageA(wnd(c, 0), static_cast<UINT>(c.Int(1)), wp(c, 2), lp(c, 3))));
    return true;
  };
  impls["POSTMESSAGE"] = [wnd, wp, lp](TNativeCall& c) {
    c.SetResultBool(PostMessageA(wnd(c, 0), static_cast<UINT>(c.Int(1)), wp(c, 2), lp(c, 3)) != 0);
    return true;
  };
  impls["SENDNOTIFYMESSAGE"] = [wnd, wp, lp](TNativeCall& c) {
    c.SetResultBool(SendNotifyMessageA(wnd(c, 0), static_cast<UINT>(c.Int(1)), wp(c, 2), lp(c, 3)) != 0);
    return true;
  };
  impls["REGISTERWINDOWMESSAGE"] = [](TNativeCall& c) {
    c.SetResultInt(static_cast<int32_t>(RegisterWindowMessageA(c.Str(0).c_str())));
    return true;
  };
  impls["SENDBROADCASTMESSAGE"] = [wp, lp](TNativeCall& c) {
    // Waits for the top-level windows one after another, so one that does not respond holds up the
    // script; posting does not wait.
    c.SetResultInt(static_cast<int32_t>(SendMessageA(HWND_BROADCAST, static_cast<UINT>(c.Int(0)), wp(c, 1), lp(c, 2))));
    return true;
  };
  impls["POSTBROADCASTMESSAGE"] = [wp, lp](TNativeCall& c) {
    c.SetResultBool(PostMessageA(HWND_BROADCAST, static_cast<UINT>(c.Int(0)), wp(c, 1), lp(c, 2)) != 0);
    return true;
  };
  impls["SENDBROADCASTNOTIFYMESSAGE"] = [wp, lp](TNativeCall& c) {
    c.SetResultBool(SendNotifyMessageA(HWND_BROADCAST, static_cast<UINT>(c.Int(0)), wp(c, 1), lp(c, 2)) != 0);
    return true;
  };
  auto dlls = std::make_shared<TLoadedDlls>();
  impls["LOADDLL"] = [dlls](TNativeCall& c) {
    // Keeps Windows from showing its own error boxes while loading; the earlier mode is put back
    // right after, since the setting covers the whole process.
    UINT old = SetErrorMode(SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS);
    HMODULE m = LoadLibraryA(c.Str(0).c_str());
    // Read before SetErrorMode runs, because a later call may overwrite the last error.
    DWORD error = m ? 0 : GetLastError();
    SetErrorMode(old);
    if (m && !dlls->modules.insert(m).second) FreeLibrary(m);  // loaded before: one reference is enough
    c.SetVarInt(1, static_cast<int32_t>(error));
    c.SetResultInt(static_cast<int32_t>(reinterpret_cast<uintptr_t>(m)));
    return true;
  };
  impls["CALLDLLPROC"] = [dlls](TNativeCall& c) {
    HMODULE m = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(static_cast<uint32_t>(c.Int(0))));
    // A handle that is not in the set, 0 included, never reaches GetProcAddress; it is answered
    // like a missing function, with False and the var parameter untouched.
    FARPROC fn = dlls->modules.count(m) ? GetProcAddress(m, c.Str(1).c_str()) : nullptr;
    if (!fn) {
      c.SetResultBool(false);
      return true;
    }
    using TProc = uint32_t(WINAPI*)(uint32_t, uint32_t);
    // The called function must be stdcall with exactly two 32-bit parameters, because such a
    // function removes its own arguments from the stack.
    uint32_t r = reinterpret_cast<TProc>(reinterpret_cast<void*>(fn))(static_cast<uint32_t>(c.Int(2)),
                                                                       static_cast<uint32_t>(c.Int(3)));
    c.SetVarInt(4, static_cast<int32_t>(r));
    c.SetResultBool(true);
    return true;
  };
  impls["FREEDLL"] = [dlls](TNativeCall& c) {
    HMODULE m = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(static_cast<uint32_t>(c.Int(0))));
    // The handle leaves the set before it is freed, so a second FREEDLL with it returns False and
    // TLoadedDlls does not free it again.
    bool ok = dlls->modules.erase(m) && FreeLibrary(m);
    c.SetResultBool(ok);
    return true;
  };
  impls["CREATEMUTEX"] = [](TNativeCall& c) {
    HANDLE h = CreateMutexA(nullptr, FALSE, c.Str(0).c_str());
    // A failed CreateMutexA is passed over without telling the script.
    if (h) ScriptMutexes().emplace_back(h);
    return true;
  };
  impls["OEMTOCHARBUFF"] = [](TNativeCall& c) {
    std::string s = c.Str(0);
    // Converts in place with an explicit length, so zero bytes inside the text do not end it. An
    // empty string goes back unchanged.
    if (!s.empty()) OemToCharBuffA(s.data(), s.data(), static_cast<DWORD>(s.size()));
    c.SetVarStr(0, s);
    return true;
  };
  impls["CHARTOOEMBUFF"] = [](TNativeCall& c) {
    std::string s = c.Str(0);
    if (!s.empty()) CharToOemBuffA(s.data(), s.data(), static_cast<DWORD>(s.size()));
    c.SetVarStr(0, s);
    return true;
  };
  impls["COFREEUNUSEDLIBRARIES"] = [](TNativeCall&) { CoFreeUnusedLibraries(); return true; };
}

}  // namespace orvo
