// Stands in for the engine behind the loader: writes its command line, its own
// path and the bytes found at the two offsets to %ORVO_FAKE_ENGINE_LOG%, sends
// the notifications %ORVO_FAKE_ENGINE_NOTIFY% names, ends with %ORVO_FAKE_ENGINE_EXIT%.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/CmdLine.h"

namespace {

std::string Env(const char* name) {
  // The value must fit the buffer with its terminator. For a longer one GetEnvironmentVariableA
  // returns the size it needs, which fails the n < sizeof buf test, so unset, empty and oversized
  // variables all read as an empty string.
  char buf[1024];
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  return n && n < sizeof buf ? std::string(buf, n) : std::string();
}

std::string Utf8(const wchar_t* w) {
  // A length of -1 makes the count include the terminating null; the last resize drops it again.
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  s.resize(size_t(n) - 1);
  return s;
}

std::string BytesAt(const std::string& file, long offset, size_t count) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return "(cannot open)";
  std::string s(count, '\0');
  std::fseek(f, offset, SEEK_SET);
  // Cut to what was really read, so an offset near or past the end of the file gives a shorter or
  // empty string.
  s.resize(std::fread(s.data(), 1, count, f));
  std::fclose(f);
  return s;
}

}  // namespace

int main() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  char selfA[MAX_PATH];
  GetModuleFileNameA(nullptr, selfA, MAX_PATH);
  orvo::TCommandLine cmd(GetCommandLineA(), selfA);
  std::string log = Env("ORVO_FAKE_ENGINE_LOG");
  if (FILE* f = log.empty() ? nullptr : std::fopen(log.c_str(), "wb")) {
    std::string setupFile = cmd.NewParamStr(3);
    std::fprintf(f, "%s\n%s\n%s\n%s\n", Utf8(GetCommandLineW()).c_str(), Utf8(self).c_str(),
                 BytesAt(setupFile, std::atol(cmd.NewParamStr(4).c_str()), 10).c_str(),
                 BytesAt(setupFile, std::atol(cmd.NewParamStr(5).c_str()), 4).c_str());
    std::fclose(f);
  }
  // The loader passes its window handle as a decimal number.
  HWND loader = reinterpret_cast<HWND>(uintptr_t(std::strtoul(cmd.NewParamStr(2).c_str(), nullptr, 10)));
  std::string notify = Env("ORVO_FAKE_ENGINE_NOTIFY");
  // The post returns at once, while the send below blocks until the loader's window has handled
  // the message, so that one is processed before this process exits.
  if (notify.find("lang") != std::string::npos) PostMessageW(loader, 0x496, 10001, 3);
  if (notify.find("restart") != std::string::npos) SendMessageW(loader, 0x496, 10000, 0);
  return std::atoi(Env("ORVO_FAKE_ENGINE_EXIT").c_str());
}
