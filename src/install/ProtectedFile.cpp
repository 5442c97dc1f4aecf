/*
 * Asks sfc.dll whether Windows File Protection covers a file. The function is looked up on the
 * first query, and the outcome is remembered even when it is missing, so later queries answer
 * false without another load until SetSfcLookupForTest clears it.
 */
#include "install/ProtectedFile.h"

#include <windows.h>

#include "base/PathFunc.h"
#include "win/FileFunc.h"
#include "win/SystemFunc.h"

namespace orvo {
namespace {

TSfcIsFileProtectedFn SystemSfcLookup() {
  // Loaded once from the system directory and kept for the process.
  UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HMODULE lib = LoadLibraryA((GetSystemDir() + "\\sfc.dll").c_str());
  // The error mode belongs to the whole process, so it is put back at once.
  SetErrorMode(oldMode);
  if (!lib) return nullptr;
  return reinterpret_cast<TSfcIsFileProtectedFn>(GetProcAddress(lib, "SfcIsFileProtected"));
}

TSfcLookupFn g_lookup = &SystemSfcLookup;
bool g_looked = false;
TSfcIsFileProtectedFn g_fn = nullptr;

}  // namespace

void SetSfcLookupForTest(TSfcLookupFn lookup) {
  g_lookup = lookup ? lookup : &SystemSfcLookup;
  g_looked = false;
  g_fn = nullptr;
}

bool IsProtectedSystemFile(const std::string& fileName) {
  if (!g_looked) {
    g_fn = g_lookup();
    g_looked = true;
  }
  if (!g_fn) return false;
  std::string full = PathExpand(fileName);
  if (full.empty()) return false;
  wchar_t wide[4096];
  // Given an explicit length, the call writes no terminator; the limit of 4095 leaves room for the
  // one added below.
  int n = MultiByteToWideChar(CP_ACP, 0, full.data(), static_cast<int>(full.size()), wide, 4095);
  if (n <= 0) return false;
  wide[n] = 0;
  return g_fn(nullptr, wide) != 0;
}

}  // namespace orvo
