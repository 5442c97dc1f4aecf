// A library named "gtapi.dll" that lacks the compatibility check's export.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI ToolbarVersion() { return 1; }
