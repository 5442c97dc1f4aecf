// Starting a downloaded program only after its Authenticode signature has
// been verified, on the very bytes that will run: the file stays open without
// write or delete sharing from the check until the process has started, so
// nothing can change or replace it in between. Its signer must be the
// expected publisher; with no expected publisher nothing is started.
#pragma once
#include <windows.h>

#include <string>

namespace orvo {

struct TCodeSignature {
  bool Trusted = false;  // the system's verification accepted the signature and its chain
  LONG Status = 0;       // the verification's result (0 = trusted)
  std::wstring Signer;   // the signing certificate's display name, when trusted
};

// The system's verification (no user interface, no revocation lookups) of
// the file open as `file`, named `path`.
TCodeSignature VerifyCodeSignature(HANDLE file, const std::wstring& path);

// The check StartSignedProgram uses; tests put a stand-in here to reach the
// accepted path with a file the test system cannot sign for real.
using TCodeSignatureFn = TCodeSignature (*)(HANDLE file, const std::wstring& path);
extern TCodeSignatureFn CodeSignatureFunction;

// The publisher the toolbar installer must be signed by: a setting of the
// engine build (ORVO_TOOLBAR_PUBLISHER), empty when the build names none.
std::wstring ToolbarPublisher();

enum class TSignedStart { Started, Refused, StartFailed };
struct TSignedStartResult {
  TSignedStart Outcome = TSignedStart::Refused;
  std::string Reason;  // for the log: why it was refused or did not start
};

// Opens `path`, verifies it and, when `expectedSigner` (not empty) signed it,
// starts `"path" params` with `showCmd` without waiting. A refused file is
// deleted. The command line quotes the path (temporary folders have blanks).
TSignedStartResult StartSignedProgram(const std::string& path, const std::string& params,
                                      const std::wstring& expectedSigner, int showCmd);

// Starts `"path" params` with `showCmd` without waiting and without a check
// (a program the package itself carries); false with `reason` when it fails.
bool StartProgram(const std::string& path, const std::string& params, int showCmd, std::string& reason);

}  // namespace orvo
