/*
 * Runs the setup engine that is stored inside the loader's own executable and returns its exit
 * code. Run locates the engine, copies it into a private temporary folder and starts it with the
 * loader's window handle, path and data offsets on the command line. While the engine runs, the
 * wait loop dispatches its messages to a hidden window, whose procedure records them in a global
 * that is read once the engine has ended. Failures travel as exceptions up to RunLoader, and
 * destructors remove the window, the engine copy and the folder on every return or caught failure.
 */
#include "Loader.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "base/CmdLine.h"
#include "base/Crc32.h"
#include "base/Exception.h"
#include "base/Utf.h"
#include "formats/LoaderImage.h"
#include "win/File.h"
#include "win/HandleTypes.h"
#include "win/SysErrorMessage.h"

namespace orvo::loader {
namespace {

// The engine's built-in text for damaged setup files.
constexpr wchar_t kCorruptedText[] = L"The setup files are corrupted. Please obtain a new copy of the program.";
constexpr int kExitNotStarted = 1;  // setup did not start

// What the engine told the loader while it ran.
struct TNotifications {
  bool RestartWindows = false;
  // Stays -1 until a kNotifyLanguage message arrives.
  LPARAM LanguageIndex = -1;
};
// Global because the window procedure gets no context of its own. It needs no lock: the procedure
// runs on the thread that waits and later reads the flags.
TNotifications g_notified;

// The first call measures, the second fills. The explicit length leaves the terminator out of the
// count, but a length of 0 makes the API fail, hence the early return.
std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
  return w;
}

std::string Narrow(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring LastErrorText(const wchar_t* what) {
  // Read before any string is built, since that work could change the last error. Callers must
  // likewise come here straight after the failing call.
  DWORD code = GetLastError();
  return std::wstring(what) + L"\r\n\r\n" + Widen(SysErrorMessage(code));
}

// A failure of the loader itself, carrying the text to show.
struct ELoaderError {
  std::wstring Text;
};

// Message boxes obey the engine's rule: suppressed with "/SuppressMsgBoxes"
// together with "/Silent" or "/VerySilent".
bool MessageBoxesSuppressed(const std::wstring& userArgs) {
  // The scan ends at the first empty parameter. "/silent /SUPPRESSMSGBOXES" gives true, as case
  // and order don't matter; either switch alone gives false.
  std::string tail = Narrow(userArgs);
  bool suppress = false, silent = false;
  size_t pos = 0;
  for (;;) {
    std::string p = GetParamStr(tail, pos);
    if (p.empty()) break;
    if (!lstrcmpiA(p.c_str(), "/SuppressMsgBoxes")) suppress = true;
    if (!lstrcmpiA(p.c_str(), "/Silent") || !lstrcmpiA(p.c_str(), "/VerySilent")) silent = true;
  }
  return suppress && silent;
}

LRESULT CALLBACK LoaderWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kLoaderNotifyMessage) {
    if (wParam == kNotifyRestartWindows) g_notified.RestartWindows = true;
    else if (wParam == kNotifyLanguage) g_notified.LanguageIndex = lParam;
    return 0;
  }
  return DefWindowProcW(wnd, msg, wParam, lParam);
}

// The hidden window the engine sends its notifications to.
struct TLoaderWindow {
  HWND Handle = nullptr;
  TLoaderWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = LoaderWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvoSetupLoader";
    RegisterClassW(&wc);
    // Zero-sized and without WS_VISIBLE, so it never appears. A failed class registration also
    // surfaces here, as a failed creation.
    Handle = CreateWindowExW(0, wc.lpszClassName, L"Setup", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance,
                             nullptr);
    if (!Handle) throw ELoaderError{LastErrorText(L"CreateWindow failed.")};
  }
  ~TLoaderWindow() {
    if (Handle) DestroyWindow(Handle);
  }
};

// A new, uniquely named folder in the user's temporary folder; removed with the engine file in it.
struct TPrivateFolder {
  std::wstring Path;
  std::wstring EngineFile;
  TPrivateFolder() {
    wchar_t temp[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    // A result above MAX_PATH is the size needed, not a length written. On success the path ends
    // in a backslash, so the name is appended directly.
    if (n == 0 || n > MAX_PATH) throw ELoaderError{LastErrorText(L"GetTempPath failed.")};
    // The process ID in the upper half separates loaders started on the same tick. With seed
    // 0x1000 the first names are ovl-00001000.tmp and ovl-00002EEF.tmp, 7919 apart; the sum may
    // wrap harmlessly.
    DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (int i = 0; i < 10000; ++i) {
      wchar_t name[32];
      swprintf(name, 32, L"ovl-%08lX.tmp", static_cast<unsigned long>(seed + DWORD(i) * 7919u));
      std::wstring path = std::wstring(temp) + name;
      // Creating is itself the test for a free name: an existing folder makes the call fail, so a
      // folder in use is never adopted. Only such a collision is worth another try.
      if (CreateDirectoryW(path.c_str(), nullptr)) {
        Path = path;
        return;
      }
      if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw ELoaderError{LastErrorText(L"Setup could not create a temporary folder.")};
  }
  ~TPrivateFolder() {
    // The engine's image may stay locked for a moment after its process ended.
    if (!EngineFile.empty())
      for (int i = 0; i < 50 && !DeleteFileW(EngineFile.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND; ++i)
        Sleep(100);
    // Comes after the file's deletion because only an empty folder can be removed. The waits are
    // bounded, about 5 seconds for the file and 2 for the folder, and giving up is silent.
    for (int i = 0; i < 20 && !RemoveDirectoryW(Path.c_str()); ++i) Sleep(100);
  }
};

// Copies the engine out of the loader's file, checking its CRC on the way.
void WriteEngine(TByteStream& own, const TLoaderLayout& layout, const std::wstring& path) {
  // CREATE_NEW refuses an existing file, and share mode 0 keeps others from opening this one
  // during the copy.
  TFileHandle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) throw ELoaderError{LastErrorText(L"Setup could not write a temporary file.")};
  TFile out(h.Get());
  own.Seek(layout.EngineOffset);
  std::vector<uint8_t> buf(65536);
  // The CRC starts with all bits set and is inverted at the end. An engine of 150000 bytes is
  // copied as 65536, 65536 and 18928.
  uint32_t left = layout.EngineSize, crc = 0xFFFFFFFFu;
  while (left) {
    uint32_t n = left < buf.size() ? left : uint32_t(buf.size());
    own.ReadExact(buf.data(), n);
    crc = Crc32Update(crc, buf.data(), n);
    out.Write(buf.data(), n);
    left -= n;
  }
  // The mismatch shows only after the whole copy is written; throwing here keeps Run from starting
  // it.
  if (~crc != layout.EngineCRC) throw ELoaderError{kCorruptedText};
}

// Waits for the engine while answering the messages sent to the loader's window.
DWORD WaitForEngine(HANDLE process) {
  for (;;) {
    DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) break;
    if (r != WAIT_OBJECT_0 + 1) throw ELoaderError{LastErrorText(L"MsgWaitForMultipleObjects failed.")};
    MSG msg;
    // The queue must be drained completely: the wait wakes for new input only, so a message left
    // behind could sit unnoticed. Peeking also delivers messages sent from other processes.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  DWORD code = kExitNotStarted;
  GetExitCodeProcess(process, &code);
  return code;
}

void RestartWindows() {
#ifdef ORVO_LOADER_TEST_RESTART
  // Test builds record the request instead of restarting the test machine.
  wchar_t marker[MAX_PATH];
  if (GetEnvironmentVariableW(L"ORVO_LOADER_RESTART_MARKER", marker, MAX_PATH)) {
    TFileHandle h(CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
#else
  // ExitWindowsEx needs the shutdown privilege enabled in the process token, where it is normally
  // present but disabled.
  THandle token;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.Put())) {
    TOKEN_PRIVILEGES tp = {};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &tp.Privileges[0].Luid))
      AdjustTokenPrivileges(token.Get(), FALSE, &tp, 0, nullptr, nullptr);
  }
  ExitWindowsEx(EWX_REBOOT, 0);
#endif
}

// "C:\Dir\My.Setup.exe" gives "My.Setup": only the last extension goes, and dots in folder names
// don't count.
std::wstring FileBaseName(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/:");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

int Run(const std::wstring& ownPath, const std::wstring& userArgs) {
  TFileHandle ownHandle(CreateFileW(ownPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!ownHandle) throw ELoaderError{LastErrorText(L"Setup could not open its own file.")};
  TFile own(ownHandle.Get());
  std::optional<TLoaderLayout> layout = FindLoaderData(own);
  if (!layout) throw ELoaderError{kCorruptedText};

  TPrivateFolder folder;
  std::wstring engine = folder.Path + L"\\" + FileBaseName(ownPath) + L".tmp";
  // Set before the copy starts, so that a partly written file is deleted too if WriteEngine
  // throws.
  folder.EngineFile = engine;
  WriteEngine(own, *layout, engine);
  // The loader holds no handle on its own file while the engine runs; `own` must not be used from
  // here on.
  ownHandle.Reset();

  TLoaderWindow window;
  // The window has to exist by now, as its handle is passed in decimal. The result looks like
  // "...\Setup.tmp" /SL4 1234 "C:\Setup.exe" 500000 620000, followed by the user's arguments
  // unchanged.
  std::wstring cmd = L"\"" + engine + L"\" /SL4 " + std::to_wstring(uintptr_t(window.Handle)) + L" \"" + ownPath +
                     L"\" " + std::to_wstring(layout->SetupDataOffset) + L" " +
                     std::to_wstring(layout->FileDataOffset);
  if (!userArgs.empty()) cmd += L" " + userArgs;
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write into the command line, so it gets the string's own writable buffer.
  if (!CreateProcessW(engine.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    throw ELoaderError{LastErrorText(L"Setup could not start its program.")};
  THandle process(pi.hProcess), thread(pi.hThread);
  DWORD code = WaitForEngine(process.Get());
  process.Reset();
  thread.Reset();
  // Only once the engine has ended, as it asked.
  if (g_notified.RestartWindows) RestartWindows();
  return int(code);
}

}  // namespace

int RunLoader(const std::wstring& ownPath, const std::wstring& userArgs) {
  try {
    return Run(ownPath, userArgs);
  } catch (const ELoaderError& e) {
    // By now unwinding has removed the window and temporary files, so nothing lingers while the
    // box is open. ELoaderError is no std::exception and needs this separate handler.
    if (!MessageBoxesSuppressed(userArgs)) MessageBoxW(nullptr, e.Text.c_str(), L"Setup", MB_OK | MB_ICONSTOP);
  } catch (const std::exception& e) {
    if (!MessageBoxesSuppressed(userArgs)) MessageBoxW(nullptr, Widen(e.what()).c_str(), L"Setup", MB_OK | MB_ICONSTOP);
  }
  return kExitNotStarted;
}

}  // namespace orvo::loader
