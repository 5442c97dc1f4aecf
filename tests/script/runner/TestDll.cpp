// A DLL with stdcall exports for the script runner's DLL import tests.
#include <windows.h>

#include <cstring>

extern "C" {
int WINAPI AddInts(int a, int b) { return a + b; }
BOOL WINAPI IsPositive(int a) { return a > 0; }
int WINAPI TextLength(const char* s) { return s ? static_cast<int>(std::strlen(s)) : -1; }
void WINAPI SetFlag(BOOL* flag, int* count) {
  *flag = TRUE;
  *count += 1;
}
const char* WINAPI Greeting() { return "hello from dll"; }
int WINAPI FailWithCode(int code) {
  SetLastError(static_cast<DWORD>(code));
  return 0;
}
}
