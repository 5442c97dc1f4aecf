// orvo_holdopen FILE SIGNAL
// Opens FILE for reading and lets others only read it (so deleting, renaming
// or writing it fails with a sharing violation), creates SIGNAL.held when it
// holds it, and keeps it open until SIGNAL.stop appears (at most 120 s). The
// signal files live elsewhere so they never stand in the way of FILE's folder.
// Exit code 0 when it held the file, 1 when it could not open it.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string name = argv[1], signal = argv[2];
  HANDLE f = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    std::printf("cannot open %s (%lu)\n", name.c_str(), GetLastError());
    return 1;
  }
  HANDLE held = CreateFileA((signal + ".held").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  const std::string stop = signal + ".stop";
  for (int i = 0; i < 1200 && GetFileAttributesA(stop.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  CloseHandle(f);
  DeleteFileA(stop.c_str());
  DeleteFileA((signal + ".held").c_str());
  return 0;
}
