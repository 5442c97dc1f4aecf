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
// Writes n-1 times c and a zero byte into p (a buffer the script made with SetLength).
int WINAPI FillBuffer(char* p, int n, char c) {
  if (!p || n <= 0) return 0;
  for (int i = 0; i < n - 1; ++i) p[i] = c;
  p[n - 1] = 0;
  return n - 1;
}
long long WINAPI AddInt64(long long a, int b, long long c) { return a + b + c; }
void WINAPI NegateInt64(long long* v) { *v = -*v; }
// Faults: the script must get an exception, the process must go on.
int WINAPI WriteToNull(int v) {
  volatile int* p = nullptr;
  *p = v;
  return v;
}
int WINAPI FailWithCode(int code) {
  SetLastError(static_cast<DWORD>(code));
  return 0;
}
}
