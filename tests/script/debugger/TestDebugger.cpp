// orvo-testdebugger: a script debugger for trying the engine's debugger client.
//
//   orvo-testdebugger RECORD SCRIPT ENGINE [ARGS...]
//
// starts ENGINE ARGS /DEBUGWND=<its window>, writes one line to RECORD for
// every message and data block the engine sends, and answers by SCRIPT, one
// command a line ('#' starts a comment):
//   debuginfo FILE          sent when the engine says hello (the package's .debuginfo)
//   replacecode FILE        sent when the engine says hello (a compiled script)
//   break LINE              pause when the script reaches that source line
//   breakentry SECTION POS  pause before that entry
//   eval-const TEXT         while paused: evaluate a constant expression
//   eval-var KIND PROC INDEX [FIELD]  while paused: evaluate a variable
//   eval-raw SIZE           while paused: send a variable request of SIZE bytes
//   forge                   while paused: a second process sends requests in its own name
//   step-over | step-into | continue   end the pause
//   detach                  while paused: say goodbye to the engine
//   windows                 while paused: record the engine's top-level windows
//                           (title, visible, enabled; the application window too)
//   windows-next-line       record them again at the next line the engine reports
// The commands after a break run, in order, at each pause until one ends it.
// Exit code: the engine's, or 2 when the debugger itself failed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kHello = 0x0B00, kGoodbye = 0x0B01, kStepped = 0x0B02, kSteppedPaused = 0x0B03,
               kException = 0x0B04, kSetForeground = 0x0B05, kEntry = 0x0B06;
constexpr UINT kGoodbyeFromDebugger = 0x0C00, kContinue = 0x0C01;
constexpr ULONG_PTR kEvalConstant = 0x800, kEvalVariable = 0x801, kReplaceCode = 0x802, kDebugInfo = 0x803;
constexpr UINT kRunPauseCommands = WM_APP + 1;
constexpr DWORD kEngineTimeoutMs = 120000;

HANDLE Record = INVALID_HANDLE_VALUE;
HWND Self = nullptr;
HWND Client = nullptr;
std::vector<std::string> Commands;       // run at pauses
std::vector<std::string> HelloCommands;  // run when the engine says hello, in order
size_t Next = 0;  // the next command to run at a pause
std::vector<unsigned> Breaks;
std::vector<std::pair<unsigned, unsigned>> EntryBreaks;
bool Stepping = false;  // the last pause ended with a step: stop at the next line
bool Paused = false;
bool HelloSeen = false, GoodbyeSeen = false;
bool WindowsAtNextLine = false;
std::string ExePath;

void Write(const std::string& line) {
  std::string l = line;
  for (char& c : l)
    if (c == '\r' || c == '\n') c = ' ';
  l += "\n";
  DWORD done = 0;
  ::WriteFile(Record, l.data(), static_cast<DWORD>(l.size()), &done, nullptr);
}

bool ReadFileBytes(const std::string& path, std::string& out) {
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  out.clear();
  char buf[65536];
  DWORD got = 0;
  while (::ReadFile(h, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
  ::CloseHandle(h);
  return true;
}

std::string Arg(const std::string& cmd, size_t n) {  // the n-th word (0: the command)
  size_t p = 0;
  for (size_t i = 0;; ++i) {
    while (p < cmd.size() && cmd[p] == ' ') ++p;
    size_t e = cmd.find(' ', p);
    if (i == n) return cmd.substr(p, e == std::string::npos ? std::string::npos : e - p);
    if (e == std::string::npos) return "";
    p = e;
  }
}

std::string Rest(const std::string& cmd) {  // everything after the command word
  size_t e = cmd.find(' ');
  return e == std::string::npos ? "" : cmd.substr(e + 1);
}

LRESULT SendData(HWND to, HWND from, ULONG_PTR id, const std::string& data) {
  COPYDATASTRUCT cds{};
  cds.dwData = id;
  cds.cbData = static_cast<DWORD>(data.size());
  cds.lpData = const_cast<char*>(data.data());
  return ::SendMessageA(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&cds));
}

std::string VariableRecord(uint32_t kind, uint32_t proc, uint32_t index, const std::string& field) {
  std::string r(148, '\0');
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) r[at + i] = static_cast<char>(v >> (8 * i));
  };
  put(8, kind);
  put(12, proc);
  put(16, index);
  std::memcpy(&r[20], field.data(), field.size() < 127 ? field.size() : 127);
  return r;
}

// One line per titled top-level window of the engine's thread: "PREFIX window
// "TITLE" visible=0|1 enabled=0|1". The text is read without a message, so
// this also works while the engine waits for an answer from us.
BOOL CALLBACK WriteWindow(HWND wnd, LPARAM prefix) {
  wchar_t title[256];
  const int n = ::InternalGetWindowText(wnd, title, 256);
  if (n <= 0 || wnd == Client) return TRUE;
  char text[512];
  const int len = ::WideCharToMultiByte(CP_UTF8, 0, title, n, text, sizeof text, nullptr, nullptr);
  Write(std::string(reinterpret_cast<const char*>(prefix)) + " window \"" + std::string(text, len > 0 ? len : 0) +
        "\" visible=" + (::IsWindowVisible(wnd) ? "1" : "0") + " enabled=" + (::IsWindowEnabled(wnd) ? "1" : "0"));
  return TRUE;
}

void WriteWindows(const char* prefix) {
  const DWORD thread = ::GetWindowThreadProcessId(Client, nullptr);
  if (thread) ::EnumThreadWindows(thread, WriteWindow, reinterpret_cast<LPARAM>(prefix));
}

// Waits for a process while answering messages (the engine keeps sending).
DWORD WaitWithMessages(HANDLE process, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG m;
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessageA(&m);
    }
    const DWORD spent = ::GetTickCount() - start;
    if (spent >= timeoutMs) return WAIT_TIMEOUT;
    const DWORD r = ::MsgWaitForMultipleObjects(1, &process, FALSE, timeoutMs - spent, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) return r;
    if (r == WAIT_FAILED) return r;
  }
}

void Forge() {
  char cmd[MAX_PATH * 2 + 64];
  std::snprintf(cmd, sizeof cmd, "\"%s\" --forge %lu", ExePath.c_str(),
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(Client)));
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    Write("forge could-not-start");
    return;
  }
  ::CloseHandle(pi.hThread);
  WaitWithMessages(pi.hProcess, 30000);
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hProcess);
  // The forger's exit code: how many of its requests the engine answered.
  Write("forge answered=" + std::to_string(code));
}

// The commands of one pause, up to the one that ends it.
void RunPauseCommands() {
  while (Next < Commands.size()) {
    const std::string cmd = Commands[Next++];
    const std::string word = Arg(cmd, 0);
    if (word == "eval-const") {
      const LRESULT r = SendData(Client, Self, kEvalConstant, Rest(cmd));
      Write("eval-const " + Rest(cmd) + " result=" + std::to_string(r));
    } else if (word == "eval-var") {
      const std::string rec =
          VariableRecord(std::strtoul(Arg(cmd, 1).c_str(), nullptr, 10), std::strtoul(Arg(cmd, 2).c_str(), nullptr, 10),
                         std::strtoul(Arg(cmd, 3).c_str(), nullptr, 10), Arg(cmd, 4));
      const LRESULT r = SendData(Client, Self, kEvalVariable, rec);
      Write("eval-var " + Rest(cmd) + " result=" + std::to_string(r));
    } else if (word == "eval-raw") {
      const LRESULT r = SendData(Client, Self, kEvalVariable, std::string(std::strtoul(Arg(cmd, 1).c_str(), nullptr, 10), 'x'));
      Write("eval-raw " + Arg(cmd, 1) + " result=" + std::to_string(r));
    } else if (word == "forge") {
      Forge();
    } else if (word == "windows") {
      // The engine answers a sent message only from its pause loop, which it
      // enters after disabling its windows.
      DWORD_PTR r;
      ::SendMessageTimeoutA(Client, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r);
      WriteWindows("paused");
    } else if (word == "windows-next-line") {
      WindowsAtNextLine = true;
    } else if (word == "step-over" || word == "step-into" || word == "continue") {
      Write(word);
      Stepping = word != "continue";
      Paused = false;
      ::PostMessageA(Client, kContinue, word == "step-over" ? 1 : 0, 0);
      return;
    } else if (word == "detach") {
      Write("detach");
      Stepping = false;
      Paused = false;
      ::PostMessageA(Client, kGoodbyeFromDebugger, 0, 0);
      return;
    }
  }
  // Nothing left to say: let the engine run on.
  Write("continue");
  Stepping = false;
  Paused = false;
  ::PostMessageA(Client, kContinue, 0, 0);
}

LRESULT Pause() {
  Paused = true;
  ::PostMessageA(Self, kRunPauseCommands, 0, 0);
  return 1;
}

void OnHello() {
  for (const std::string& cmd : HelloCommands) {
    const std::string word = Arg(cmd, 0);
    if (word != "debuginfo" && word != "replacecode") continue;
    std::string bytes;
    if (!ReadFileBytes(Rest(cmd), bytes)) {
      Write(word + " cannot-read " + Rest(cmd));
      continue;
    }
    const LRESULT r = SendData(Client, Self, word == "debuginfo" ? kDebugInfo : kReplaceCode, bytes);
    Write(word + " sent result=" + std::to_string(r));
  }
}

LRESULT CALLBACK WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case kHello:
      Client = reinterpret_cast<HWND>(wParam);
      HelloSeen = true;
      GoodbyeSeen = false;
      Write(std::string("hello ") + (lParam == 1 ? "uninstall" : "setup"));
      OnHello();
      return 0;
    case kGoodbye:
      Write("goodbye");
      GoodbyeSeen = true;
      return 0;
    case kStepped:
    case kSteppedPaused: {
      const unsigned line = static_cast<unsigned>(lParam);
      bool stop = Stepping && msg == kSteppedPaused;
      for (unsigned b : Breaks) stop = stop || b == line;
      if (stop) Stepping = false;
      Write(std::string(msg == kStepped ? "line " : "step ") + std::to_string(line) + (stop ? " pause" : ""));
      if (WindowsAtNextLine) {
        WindowsAtNextLine = false;
        WriteWindows("next-line");
      }
      return stop ? Pause() : 0;
    }
    case kException:
      Write("exception " + std::to_string(static_cast<unsigned>(lParam)));
      return 0;
    case kEntry: {
      bool stop = false;
      for (const auto& b : EntryBreaks) stop = stop || (b.first == wParam && b.second == static_cast<unsigned>(lParam));
      Write("entry " + std::to_string(wParam) + " " + std::to_string(static_cast<unsigned>(lParam)) + (stop ? " pause" : ""));
      return stop ? Pause() : 0;
    }
    case kSetForeground:
      Write("foreground");
      return 0;
    case kRunPauseCommands:
      if (Paused) RunPauseCommands();
      return 0;
    case WM_COPYDATA: {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      char id[16];
      std::snprintf(id, sizeof id, "%lX", static_cast<unsigned long>(cds->dwData));
      const std::string text = cds->cbData ? std::string(static_cast<const char*>(cds->lpData), cds->cbData) : "";
      Write(std::string("data ") + id + " " + text);
      return 1;
    }
    default:
      return ::DefWindowProcA(wnd, msg, wParam, lParam);
  }
}

HWND MakeWindow(const char* cls, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = cls;
  ::RegisterClassA(&wc);
  return ::CreateWindowExA(0, cls, cls, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
}

// --forge: another program posing as the debugger. Its exit code counts the
// requests the engine answered (0 when every one was ignored).
int ForgeriesReplies = 0;
LRESULT CALLBACK ForgerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    ++ForgeriesReplies;
    return 1;
  }
  return ::DefWindowProcA(wnd, msg, wParam, lParam);
}

int RunForger(HWND client) {
  HWND self = MakeWindow("OrvoTestDebuggerForger", ForgerProc);
  int answered = 0;
  if (SendData(client, self, kEvalConstant, "{tmp}") != 0) ++answered;
  if (SendData(client, self, kEvalVariable, VariableRecord(0, 0, 0, "")) != 0) ++answered;
  if (SendData(client, self, kReplaceCode, "forged code") != 0) ++answered;
  if (SendData(client, self, kDebugInfo, "forged debug information") != 0) ++answered;
  return answered + ForgeriesReplies;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

int main(int argc, char** argv) {
  char exe[MAX_PATH];
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  ExePath = exe;
  if (argc == 3 && std::strcmp(argv[1], "--forge") == 0)
    return RunForger(reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoul(argv[2], nullptr, 10))));
  if (argc < 4) {
    std::fprintf(stderr, "usage: orvo-testdebugger RECORD SCRIPT ENGINE [ARGS...]\n");
    return 2;
  }
  Record = ::CreateFileA(argv[1], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (Record == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "orvo-testdebugger: cannot create %s\n", argv[1]);
    return 2;
  }
  std::string script;
  if (!ReadFileBytes(argv[2], script)) {
    std::fprintf(stderr, "orvo-testdebugger: cannot read %s\n", argv[2]);
    return 2;
  }
  size_t p = 0;
  while (p <= script.size()) {
    size_t e = script.find('\n', p);
    std::string line = script.substr(p, e == std::string::npos ? std::string::npos : e - p);
    p = e == std::string::npos ? script.size() + 1 : e + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string word = Arg(line, 0);
    if (word == "break") Breaks.push_back(std::strtoul(Arg(line, 1).c_str(), nullptr, 10));
    else if (word == "breakentry")
      EntryBreaks.emplace_back(std::strtoul(Arg(line, 1).c_str(), nullptr, 10), std::strtoul(Arg(line, 2).c_str(), nullptr, 10));
    else if (word != "debuginfo" && word != "replacecode") Commands.push_back(line);
    else HelloCommands.push_back(line);
  }

  Self = MakeWindow("OrvoTestDebugger", WndProc);
  if (!Self) return 2;
  std::string cmd = Quote(argv[3]);
  for (int i = 4; i < argc; ++i) cmd += " " + Quote(argv[i]);
  cmd += " /DEBUGWND=" + std::to_string(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(Self)));
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "orvo-testdebugger: cannot start %s (error %lu)\n", argv[3], ::GetLastError());
    return 2;
  }
  ::CloseHandle(pi.hThread);
  if (WaitWithMessages(pi.hProcess, kEngineTimeoutMs) != WAIT_OBJECT_0) {
    Write("engine timeout");
    ::TerminateProcess(pi.hProcess, 1);
    return 2;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hProcess);
  // The uninstaller's first phase may end before the second, which is the one
  // that talks to the debugger: wait for its goodbye (or its window's end).
  const DWORD start = ::GetTickCount();
  while (HelloSeen && !GoodbyeSeen && ::IsWindow(Client) && ::GetTickCount() - start < kEngineTimeoutMs) {
    MSG m;
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessageA(&m);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
  }
  Write("engine exit " + std::to_string(code));
  ::CloseHandle(Record);
  return static_cast<int>(code);
}
