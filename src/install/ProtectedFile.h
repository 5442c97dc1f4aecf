// Whether Windows File Protection guards a file ("SfcIsFileProtected" of sfc.dll).
#pragma once
#include <string>

namespace orvo {

bool IsProtectedSystemFile(const std::string& fileName);

// The lookup of "SfcIsFileProtected", replaceable so a test can answer in its
// place (Wine's answers FALSE for everything). Null: the function is missing.
using TSfcIsFileProtectedFn = int(__stdcall*)(void* rpcHandle, const wchar_t* fileName);
using TSfcLookupFn = TSfcIsFileProtectedFn (*)();
// Installs `lookup` and forgets the remembered outcome; null restores the system's.
void SetSfcLookupForTest(TSfcLookupFn lookup);

}  // namespace orvo
