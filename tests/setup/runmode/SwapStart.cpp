// orvo_swapstart EXE REPLACEMENT [ARGS...]
// Starts EXE suspended, renames its file to EXE.running, puts a copy of
// REPLACEMENT in its place, lets it run and waits. The program thus runs from
// its original image while reading REPLACEMENT as its own file: how a test
// gives the engine an own file too short for the run-mode mark. Prints and
// returns the full exit code.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: orvo_swapstart EXE REPLACEMENT [ARGS...]\n");
    return 200;
  }
  const std::string exe = argv[1], aside = exe + ".running";
  std::string cmd = "\"" + exe + "\"";
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    cmd += a.find(' ') != std::string::npos ? " \"" + a + "\"" : " " + a;
  }
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si,
                      &pi)) {
    std::fprintf(stderr, "CreateProcess failed: %lu\n", GetLastError());
    return 201;
  }
  if (!MoveFileExA(exe.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING) ||
      !CopyFileA(argv[2], exe.c_str(), FALSE)) {
    std::fprintf(stderr, "swapping the file failed: %lu\n", GetLastError());
    TerminateProcess(pi.hProcess, 202);
    return 202;
  }
  ResumeThread(pi.hThread);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::printf("exit code %lu\n", code);
  return static_cast<int>(code);
}
