/*
 * Loads a COM server and calls its registration export. Both public functions go through
 * CallServerExport, which switches the current directory and error mode for the duration of the
 * call and reports a failed load or missing export by exception. RegisterServer also turns a
 * failed result into an exception, while UnregisterServer reduces every outcome to true or false.
 */
#include "install/RegisterServer.h"

#include <windows.h>

#include "base/Exception.h"
#include "base/PathFunc.h"
#include "base/StrFormat.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/Win32Failure.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/SystemFunc.h"

namespace orvo {
namespace {

using TServerProc = HRESULT(STDAPICALLTYPE*)();

// Current directory and error mode for the time a server is loaded.
class TServerLoadScope {
public:
  TServerLoadScope(const std::string& fileName, bool failCriticalErrors) {
    char buf[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, buf);
    // A directory that cannot be read or does not fit leaves oldDir_ empty, and the destructor
    // then does not change back.
    if (n && n < MAX_PATH) oldDir_.assign(buf, n);
    // SEM_FAILCRITICALERRORS makes the system return errors to the caller instead of showing its
    // critical-error box.
    oldMode_ = SetErrorMode(SEM_NOOPENFILEERRORBOX | (failCriticalErrors ? SEM_FAILCRITICALERRORS : 0));
    std::string dir = ExtractFileDir(fileName);
    // Lets the server find libraries that lie beside it.
    if (!dir.empty()) SetCurrentDirectoryA(dir.c_str());
  }
  ~TServerLoadScope() {
    if (!oldDir_.empty()) SetCurrentDirectoryA(oldDir_.c_str());
    SetErrorMode(oldMode_);
  }
  TServerLoadScope(const TServerLoadScope&) = delete;
  TServerLoadScope& operator=(const TServerLoadScope&) = delete;

private:
  std::string oldDir_;
  UINT oldMode_ = 0;
};

class TWaitCursor {
public:
  TWaitCursor() : old_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~TWaitCursor() { SetCursor(old_); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
  HCURSOR old_;
};

HRESULT CallServerExport(const std::string& fileName, bool failCriticalErrors, const char* exportName) {
  // Expanded before the folder changes, so a relative name keeps its meaning.
  std::string fullName = PathExpand(fileName);
  // Declared before lib and so destroyed after it: the directory and error mode last until the
  // module object is gone.
  TServerLoadScope scope(fullName, failCriticalErrors);
  TModule lib(LoadLibraryA(fullName.c_str()));
  if (!lib) RaiseLastFunctionFailedError("LoadLibrary");
  auto proc = reinterpret_cast<TServerProc>(GetProcAddress(lib.Get(), exportName));
  if (!proc) throw Exception(FmtSetupMessage(msgErrorRegisterServerNoExport, {}));
  return proc();
}

}  // namespace

void RegisterServer(const std::string& fileName, bool failCriticalErrors) {
  TWaitCursor cursor;
  HRESULT hr = CallServerExport(fileName, failCriticalErrors, "DllRegisterServer");
  // Success codes other than S_OK, such as S_FALSE, pass. A failure is shown in hexadecimal, for
  // example 0x80004005.
  if (FAILED(hr))
    throw Exception(FmtSetupMessage(msgErrorFunctionCode,
                                    {"DllRegisterServer", Format("0x%.8x", static_cast<unsigned>(hr))}));
}

bool UnregisterServer(const std::string& fileName, bool failCriticalErrors) {
  try {
    // Nothing is reported here: a failed load, a missing export and a failed result all come back
    // as false.
    return SUCCEEDED(CallServerExport(fileName, failCriticalErrors, "DllUnregisterServer"));
  } catch (...) {
    return false;
  }
}

}  // namespace orvo
