// fault_loop.exe: the proof that a failed installation leaves the machine as
// it found it. It takes a snapshot of everything the package touches (folder
// trees, single files, registry subtrees), then runs install_driver.exe once
// per N, failing the Nth system call through the fault seam, and compares the
// machine with the snapshot after every failed run, byte for byte.
//
//   fault_loop.exe DRIVER SETUP APPDIR [--dir D]... [--file F]... [--key ROOT\SUBKEY]...
//                  [--first N] [--step K] [--last N] [--cancel K] [--cancel-in NAME]...
//                  [--error CODE]
//
// --first/--step pick the Ns of this worker (N = first, first + step, ...);
// --last stops there (default: the probe's call count + 1, the run that
// succeeds). --cancel K also presses Cancel after 1..K progress changes,
// --cancel-in NAME while the file NAME is being extracted.
// The child's TMP and TEMP point at APPDIR's parent "\Temp" folder, which
// belongs to the watched area, so a temporary file left behind shows up.
//
// Prints one line per finding, one per fault the installation went past
// ("N=12: tolerated: RegQueryValueExA"), and a summary:
//   fault loop: calls T, runs R, rolled back F, tolerated S, cancelled C, differing D
// and exits 0 only when no run left a difference and every run ended as expected.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// ---- the snapshot

struct TSnapshot {
  // "D <path>" / "F <path>" -> attributes and contents; "K <key>" -> "";
  // "V <key>\0<name>" -> type and data.
  std::map<std::string, std::string> Items;
};

struct TWatch {
  std::vector<std::string> Dirs, Files;
  std::vector<std::pair<HKEY, std::string>> Keys;
};

std::string ReadAll(const std::string& path, bool& ok) {
  ok = false;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string data;
  char buf[65536];
  DWORD n;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n) data.append(buf, n);
  CloseHandle(h);
  ok = true;
  return data;
}

std::string Attr(DWORD a) {
  // The archive bit says only that something wrote the file; everything else counts.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08lx", static_cast<unsigned long>(a & ~FILE_ATTRIBUTE_ARCHIVE));
  return buf;
}

void SnapFile(TSnapshot& s, const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return;
  bool ok;
  std::string data = ReadAll(path, ok);
  s.Items["F " + path] = Attr(a) + (ok ? "|" + data : "|(unreadable)");
}

void SnapDir(TSnapshot& s, const std::string& dir) {
  DWORD a = GetFileAttributesA(dir.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return;
  s.Items["D " + dir] = Attr(a);
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::string n = fd.cFileName;
    if (n == "." || n == "..") continue;
    std::string p = dir + "\\" + n;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      SnapDir(s, p);
    else
      SnapFile(s, p);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
}

std::string KeyName(HKEY root, const std::string& sub) {
  return (root == HKEY_LOCAL_MACHINE ? "HKLM\\" : root == HKEY_CURRENT_USER ? "HKCU\\" : "HKU\\") + sub;
}

void SnapKey(TSnapshot& s, HKEY root, const std::string& sub) {
  HKEY k;
  if (RegOpenKeyExA(root, sub.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return;
  const std::string name = KeyName(root, sub);
  s.Items["K " + name] = "";
  for (DWORD i = 0;; ++i) {
    std::vector<char> vname(16384);
    std::vector<BYTE> data(1 << 16);
    DWORD nlen = static_cast<DWORD>(vname.size()), dlen = static_cast<DWORD>(data.size()), type = 0;
    LONG r = RegEnumValueA(k, i, vname.data(), &nlen, nullptr, &type, data.data(), &dlen);
    if (r != ERROR_SUCCESS) break;
    s.Items["V " + name + std::string(1, '\0') + std::string(vname.data(), nlen)] =
        std::to_string(type) + "|" + std::string(reinterpret_cast<char*>(data.data()), dlen);
  }
  std::vector<std::string> subs;
  for (DWORD i = 0;; ++i) {
    char kname[1024];
    DWORD klen = sizeof kname;
    if (RegEnumKeyExA(k, i, kname, &klen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subs.push_back(sub + "\\" + std::string(kname, klen));
  }
  RegCloseKey(k);
  for (const auto& child : subs) SnapKey(s, root, child);
}

TSnapshot Snapshot(const TWatch& w) {
  TSnapshot s;
  for (const auto& d : w.Dirs) SnapDir(s, d);
  for (const auto& f : w.Files) SnapFile(s, f);
  for (const auto& [root, sub] : w.Keys) SnapKey(s, root, sub);
  return s;
}

std::string Printable(const std::string& key) {
  std::string out;
  for (char c : key) out += c == '\0' ? '|' : c;
  return out;
}

// The differences, one line each, at most `limit`.
std::vector<std::string> Differences(const TSnapshot& want, const TSnapshot& got, size_t limit = 12) {
  std::vector<std::string> out;
  auto add = [&](const std::string& line) {
    if (out.size() < limit) out.push_back(line);
  };
  for (const auto& [k, v] : want.Items) {
    auto it = got.Items.find(k);
    if (it == got.Items.end())
      add("missing: " + Printable(k));
    else if (it->second != v)
      add("changed: " + Printable(k) + " (" + std::to_string(v.size()) + " -> " + std::to_string(it->second.size()) +
          " bytes)");
  }
  for (const auto& [k, v] : got.Items)
    if (!want.Items.count(k)) add("added: " + Printable(k));
  return out;
}

// ---- putting the snapshot back (after a run that succeeded or left a difference)

void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string n = fd.cFileName;
      if (n == "." || n == "..") continue;
      std::string p = dir + "\\" + n;
      SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(p);
      else
        DeleteFileA(p.c_str());
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  SetFileAttributesA(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryA(dir.c_str());
}

void DeleteKeyTree(HKEY root, const std::string& sub) {
  HKEY k;
  if (RegOpenKeyExA(root, sub.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS) {
    std::vector<std::string> subs;
    for (DWORD i = 0;; ++i) {
      char kname[1024];
      DWORD klen = sizeof kname;
      if (RegEnumKeyExA(k, i, kname, &klen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      subs.push_back(sub + "\\" + std::string(kname, klen));
    }
    RegCloseKey(k);
    for (const auto& child : subs) DeleteKeyTree(root, child);
  }
  RegDeleteKeyA(root, sub.c_str());
}

HKEY RootOf(const std::string& name, std::string& sub) {
  size_t p = name.find('\\');
  std::string r = name.substr(0, p);
  sub = name.substr(p + 1);
  return r == "HKLM" ? HKEY_LOCAL_MACHINE : r == "HKCU" ? HKEY_CURRENT_USER : HKEY_USERS;
}

void Restore(const TWatch& w, const TSnapshot& s) {
  for (const auto& d : w.Dirs) RemoveTree(d);
  for (const auto& f : w.Files) {
    SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(f.c_str());
  }
  for (const auto& [root, sub] : w.Keys) DeleteKeyTree(root, sub);
  // The map's order puts a folder before what it holds and a key before its subkeys.
  std::vector<std::pair<std::string, DWORD>> attrs;
  for (const auto& [k, v] : s.Items) {
    const std::string path = k.substr(2);
    if (k[0] == 'D') {
      CreateDirectoryA(path.c_str(), nullptr);
      attrs.push_back({path, std::strtoul(v.substr(0, 8).c_str(), nullptr, 16)});
    } else if (k[0] == 'F') {
      HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        DWORD n;
        const std::string data = v.substr(9);
        WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
        CloseHandle(h);
      }
      attrs.push_back({path, std::strtoul(v.substr(0, 8).c_str(), nullptr, 16)});
    } else if (k[0] == 'K') {
      std::string sub;
      HKEY root = RootOf(path, sub);
      HKEY key;
      if (RegCreateKeyExA(root, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS)
        RegCloseKey(key);
    } else if (k[0] == 'V') {
      const size_t zero = path.find('\0');
      std::string sub;
      HKEY root = RootOf(path.substr(0, zero), sub);
      HKEY key;
      if (RegOpenKeyExA(root, sub.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        const size_t bar = v.find('|');
        const DWORD type = std::strtoul(v.substr(0, bar).c_str(), nullptr, 10);
        const std::string data = v.substr(bar + 1);
        RegSetValueExA(key, path.substr(zero + 1).c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                       static_cast<DWORD>(data.size()));
        RegCloseKey(key);
      }
    }
  }
  // Read-only folders get their attribute last, once their files are back.
  for (auto it = attrs.rbegin(); it != attrs.rend(); ++it)
    SetFileAttributesA(it->first.c_str(), it->second ? it->second : FILE_ATTRIBUTE_NORMAL);
}

// ---- running the driver

struct TRun {
  DWORD exitCode = 0;
  std::string out;
  bool Has(const char* line) const { return out.find(line) != std::string::npos; }
  // The system call the fault hit.
  std::string Api() const {
    size_t p = out.find("fault api: ");
    if (p == std::string::npos) return "?";
    size_t e = out.find_first_of("\r\n", p);
    return out.substr(p + 11, e == std::string::npos ? std::string::npos : e - p - 11);
  }
  int Calls() const {
    size_t p = out.find("fault calls: ");
    return p == std::string::npos ? -1 : std::atoi(out.c_str() + p + 13);
  }
};

TRun RunDriver(const std::string& cmdLine) {
  TRun run;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return run;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdError = writeEnd;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::string cmd = cmdLine;
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    run.exitCode = 0xFFFFFFFF;
    run.out = "CreateProcess failed " + std::to_string(GetLastError());
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    return run;
  }
  CloseHandle(writeEnd);
  char buf[4096];
  DWORD n;
  while (ReadFile(readEnd, buf, sizeof buf, &n, nullptr) && n) run.out.append(buf, n);
  CloseHandle(readEnd);
  WaitForSingleObject(pi.hProcess, INFINITE);
  GetExitCodeProcess(pi.hProcess, &run.exitCode);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return run;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: fault_loop DRIVER SETUP APPDIR [--dir D]... [--file F]... [--key K]... "
                         "[--first N] [--step K] [--last N] [--cancel K] [--error CODE]\n");
    return 2;
  }
  const std::string driver = argv[1], setup = argv[2], appDir = argv[3];
  TWatch watch;
  int first = 1, step = 1, last = 0, cancel = 0;
  std::vector<std::string> cancelIn;
  unsigned long error = ERROR_ACCESS_DENIED;
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string opt = argv[i], val = argv[i + 1];
    if (opt == "--dir") watch.Dirs.push_back(val);
    else if (opt == "--file") watch.Files.push_back(val);
    else if (opt == "--key") {
      std::string sub;
      HKEY root = RootOf(val, sub);
      watch.Keys.push_back({root, sub});
    } else if (opt == "--first") first = std::atoi(val.c_str());
    else if (opt == "--step") step = std::atoi(val.c_str());
    else if (opt == "--last") last = std::atoi(val.c_str());
    else if (opt == "--cancel") cancel = std::atoi(val.c_str());
    else if (opt == "--cancel-in") cancelIn.push_back(val);
    else if (opt == "--error") error = std::strtoul(val.c_str(), nullptr, 10);
    else {
      std::fprintf(stderr, "fault_loop: unknown option %s\n", opt.c_str());
      return 2;
    }
  }
  // Setup's temporary folder goes into the watched area.
  const std::string temp = appDir.substr(0, appDir.find_last_of('\\')) + "\\Temp";
  CreateDirectoryA(temp.c_str(), nullptr);
  SetEnvironmentVariableA("TMP", temp.c_str());
  SetEnvironmentVariableA("TEMP", temp.c_str());
  const std::string base = Quote(driver) + " " + Quote(setup) + " " + Quote("/DIR=" + appDir) +
                           " /VERYSILENT /SUPPRESSMSGBOXES";

  const TSnapshot before = Snapshot(watch);
  int bad = 0;

  // The probe: an installation without a fault counts the calls it makes.
  TRun probe = RunDriver(base + " /FAULT=*:1000000000:" + std::to_string(error));
  const int calls = probe.Calls();
  if (!probe.Has("install: succeeded") || !probe.Has("fault: not reached") || calls <= 0) {
    std::printf("probe: the installation without a fault did not succeed (exit %lu):\n%s\n",
                static_cast<unsigned long>(probe.exitCode), probe.out.c_str());
    return 1;
  }
  Restore(watch, before);
  if (!Differences(before, Snapshot(watch)).empty()) {
    std::printf("probe: the snapshot could not be put back\n");
    for (const auto& d : Differences(before, Snapshot(watch))) std::printf("  %s\n", d.c_str());
    return 1;
  }
  if (last <= 0) last = calls + 1;

  int runs = 0, rolledBack = 0, tolerated = 0, cancelled = 0, differing = 0;
  for (int n = first; n <= last; n += step) {
    TRun run = RunDriver(base + " /FAULT=*:" + std::to_string(n) + ":" + std::to_string(error));
    ++runs;
    const bool failed = run.Has("install: failed"), succeeded = run.Has("install: succeeded");
    const bool fired = run.Has("fault: fired");
    // A failure the installation reports ends it with 4; one it puts to the
    // (suppressed) Abort/Retry/Ignore question is aborted, which ends it with 5.
    if (failed && (run.exitCode == 4 || run.exitCode == 5)) {
      ++rolledBack;
    } else if (succeeded && run.exitCode == 0) {
      if (fired) {
        ++tolerated;
        std::printf("N=%d: tolerated: %s\n", n, run.Api().c_str());
      }
    } else {
      std::printf("N=%d: unexpected end (exit %lu):\n%s\n", n, static_cast<unsigned long>(run.exitCode),
                  run.out.c_str());
      ++bad;
    }
    if (n > calls && fired) {
      std::printf("N=%d: the fault fired beyond the probe's %d calls\n", n, calls);
      ++bad;
    }
    if (succeeded) {
      Restore(watch, before);
      continue;
    }
    TSnapshot after = Snapshot(watch);
    std::vector<std::string> diffs = Differences(before, after);
    if (!diffs.empty()) {
      ++differing;
      std::printf("N=%d: the failed installation left the machine changed:\n", n);
      for (const auto& d : diffs) std::printf("  %s\n", d.c_str());
      Restore(watch, before);
    }
    std::fflush(stdout);
  }

  std::vector<std::pair<std::string, std::string>> cancels;  // switch, what it says
  for (int k = 1; k <= cancel; ++k) cancels.push_back({"/CANCELAFTER=" + std::to_string(k), "cancel after " + std::to_string(k)});
  for (const auto& name : cancelIn) cancels.push_back({Quote("/CANCELIN=" + name), "cancel in " + name});
  for (const auto& [option, what] : cancels) {
    TRun run = RunDriver(base + " " + option);
    ++runs;
    if (run.Has("install: succeeded")) {
      Restore(watch, before);
      continue;
    }
    if (run.exitCode != 5) {
      std::printf("%s: unexpected end (exit %lu):\n%s\n", what.c_str(), static_cast<unsigned long>(run.exitCode),
                  run.out.c_str());
      ++bad;
    } else {
      ++cancelled;
    }
    std::vector<std::string> diffs = Differences(before, Snapshot(watch));
    if (!diffs.empty()) {
      ++differing;
      std::printf("%s: the cancelled installation left the machine changed:\n", what.c_str());
      for (const auto& d : diffs) std::printf("  %s\n", d.c_str());
      Restore(watch, before);
    }
  }

  std::printf("fault loop: calls %d, runs %d, rolled back %d, tolerated %d, cancelled %d, differing %d\n", calls, runs,
              rolledBack, tolerated, cancelled, differing);
  return bad == 0 && differing == 0 ? 0 : 1;
}
