// A DLL that only carries a version resource: the version ladder's test files.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
