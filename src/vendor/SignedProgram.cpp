/*
 * Starts programs, either directly or only after Windows has verified the file's signature and the
 * signer's name equals the expected one. StartSignedProgram keeps the file open while
 * CodeSignatureFunction checks it and Launch creates the process. A refusal also deletes the file,
 * whereas a failed launch leaves it in place. The trust functions are looked up at first use, and
 * a missing one leads to an untrusted result, just as a bad signature does.
 */
#include "vendor/SignedProgram.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstdio>
#include <vector>

#include "base/Utf.h"
#include "win/HandleTypes.h"
#include "win/SysErrorMessage.h"
#include "win/Syscall.h"
#include "win/SystemLibrary.h"

namespace orvo {

namespace {

// The trust functions come from their libraries when a downloaded program is
// first checked. Without them nothing is trusted.
TSystemLibrary& WinTrust() {
  // Created on the first call and shared by the three lookups below.
  static TSystemLibrary library("wintrust.dll");
  return library;
}

LONG VerifyTrust(GUID* action, WINTRUST_DATA* data) {
  static const auto fn = WinTrust().Function<decltype(&::WinVerifyTrust)>("WinVerifyTrust");
  // The fallback is a non-zero status, which VerifyCodeSignature treats as a failed check.
  // INVALID_HANDLE_VALUE in place of a window says that no user is there to be asked.
  return fn ? fn(static_cast<HWND>(INVALID_HANDLE_VALUE), action, data) : TRUST_E_PROVIDER_UNKNOWN;
}

CRYPT_PROVIDER_DATA* ProvDataFromStateData(HANDLE state) {
  static const auto fn = WinTrust().Function<decltype(&::WTHelperProvDataFromStateData)>("WTHelperProvDataFromStateData");
  return fn ? fn(state) : nullptr;
}

CRYPT_PROVIDER_SGNR* ProvSignerFromChain(CRYPT_PROVIDER_DATA* prov) {
  static const auto fn =
      WinTrust().Function<decltype(&::WTHelperGetProvSignerFromChain)>("WTHelperGetProvSignerFromChain");
  return fn ? fn(prov, 0, FALSE, 0) : nullptr;
}

void CertSimpleName(PCCERT_CONTEXT cert, wchar_t* name, DWORD size) {
  static TSystemLibrary crypt32("crypt32.dll");
  static const auto fn = crypt32.Function<decltype(&::CertGetNameStringW)>("CertGetNameStringW");
  // Without the function `name` is left untouched, so the caller must pass it already initialised.
  if (fn) fn(cert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, size);
}

}  // namespace

TCodeSignatureFn CodeSignatureFunction = &VerifyCodeSignature;

TCodeSignature VerifyCodeSignature(HANDLE file, const std::wstring& path) {
  TCodeSignature out;
  WINTRUST_FILE_INFO fileInfo{};
  fileInfo.cbStruct = sizeof fileInfo;
  fileInfo.pcwszFilePath = path.c_str();
  fileInfo.hFile = file;  // the open file is what is checked, not the name
  WINTRUST_DATA data{};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &fileInfo;
  // Verifying this way keeps the provider's state in hWVTStateData, where the signer is looked up,
  // until the closing call below releases it.
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  // URL retrieval is limited to the local cache, so the check does not wait for the network.
  data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  out.Status = VerifyTrust(&action, &data);
  if (out.Status == ERROR_SUCCESS) {
    // The leaf certificate of the first signer names the publisher.
    if (CRYPT_PROVIDER_DATA* prov = ProvDataFromStateData(data.hWVTStateData))
      if (CRYPT_PROVIDER_SGNR* signer = ProvSignerFromChain(prov))
        if (signer->csCertChain > 0 && signer->pasCertChain && signer->pasCertChain[0].pCert) {
          wchar_t name[512] = L"";
          CertSimpleName(signer->pasCertChain[0].pCert, name, 512);
          out.Signer = name;
        }
    // A valid signature whose signer name cannot be read stays untrusted, although Status is then
    // 0.
    out.Trusted = !out.Signer.empty();
  }
  // Needed after a failed check too, and only once Signer holds its own copy of the name, since
  // the certificate belongs to the state being closed.
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  VerifyTrust(&action, &data);
  return out;
}

namespace {

std::wstring AnsiToWideString(const std::string& s) {
  if (s.empty()) return {};
  // The first call only measures. The explicit length leaves the terminator out of the count, and
  // a failed conversion gives an empty string.
  const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string CommandLineOf(const std::string& path, const std::string& params) {
  // The parameters are appended as they are, so any quoting inside them is up to the caller: C:\a
  // b\x.exe with /s becomes "C:\a b\x.exe" /s.
  return "\"" + path + "\"" + (params.empty() ? "" : " " + params);
}

bool Launch(const std::string& path, const std::string& params, int showCmd, std::string& reason) {
  std::string cmd = CommandLineOf(path, params);
  // CreateProcess takes a writable, terminated command line, hence the copy.
  std::vector<char> buf(cmd.begin(), cmd.end());
  buf.push_back('\0');
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(showCmd);
  PROCESS_INFORMATION pi{};
  // With no application name given, Windows takes the program from the first token of the command
  // line, so the quotes around the path matter.
  if (!sys::CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    // Read at once, because the string work that follows could overwrite it.
    const DWORD e = GetLastError();
    reason = "CreateProcess failed; code " + std::to_string(e) + ". " + SysErrorMessage(e);
    return false;
  }
  // Nobody waits for it.
  THandle process(pi.hProcess), thread(pi.hThread);
  return true;
}

std::string Hex(LONG v) {
  char buf[16];
  // The cast keeps negative codes at eight digits: -1 prints as 0xffffffff.
  std::snprintf(buf, sizeof buf, "0x%.8lx", static_cast<unsigned long>(v));
  return buf;
}

}  // namespace

bool StartProgram(const std::string& path, const std::string& params, int showCmd, std::string& reason) {
  return Launch(path, params, showCmd, reason);
}

TSignedStartResult StartSignedProgram(const std::string& path, const std::string& params,
                                      const std::wstring& expectedSigner, int showCmd) {
  TSignedStartResult r;
  {
    // Readers only while it is held: nobody can write, rename or delete it.
    TFileHandle file(sys::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      const DWORD e = GetLastError();
      r.Outcome = TSignedStart::Refused;
      r.Reason = "the file could not be opened for the signature check; code " + std::to_string(e) + ". " +
                 SysErrorMessage(e);
    } else {
      // Outcome is Refused by default, so the refusing branches below set only the reason.
      const TCodeSignature sig = CodeSignatureFunction(file.Get(), AnsiToWideString(path));
      if (expectedSigner.empty()) {
        r.Reason = "this build names no publisher for it";
      } else if (!sig.Trusted) {
        r.Reason = "its signature is missing or not valid (" + Hex(sig.Status) + ")";
      } else if (sig.Signer != expectedSigner) {
        r.Reason = "it is signed by \"" + WideToUtf8(sig.Signer) + "\", not by \"" + WideToUtf8(expectedSigner) + "\"";
      } else if (Launch(path, params, showCmd, r.Reason)) {
        r.Outcome = TSignedStart::Started;
        return r;
      } else {
        // The file passed the check, so this return skips the deletion below.
        r.Outcome = TSignedStart::StartFailed;
        return r;
      }
    }
  }
  // Refused: the handle is closed, the file goes.
  sys::DeleteFileA(path.c_str());
  return r;
}

}  // namespace orvo
