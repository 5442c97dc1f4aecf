/*
 * Builds the vendor addresses from a version and a language kept in two function-local strings,
 * then either hands an address to the shell or starts a background request for it. The strings are
 * read anew for each address and are empty until SetVersionAndLanguage has run, so that call has
 * to come first. OpenUrl and Report both put the address through IsOpenableWebAddress before
 * acting on it.
 */
#include "vendor/VxUrls.h"

#include <windows.h>
#include <shellapi.h>

#include "base/Utf.h"
#include "setup/Logging.h"
#include "vendor/VendorServer.h"
#include "vendor/VendorUrlForms.h"
#include "vendor/VxReporter.h"
#include "win/Application.h"

namespace orvo::vxUrls {

namespace {

std::wstring& Version() {
  static std::wstring v;
  return v;
}
std::wstring& Language() {
  static std::wstring l;
  return l;
}

// Copies unit by unit; on Windows wchar_t and char16_t both hold 16 bits, so surrogate pairs
// survive.
std::u16string U16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }
std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

std::wstring PageUrl(const char16_t* page) {
  return Wide(VendorBaseUrl(U16(VendorUiServer()), U16(Version()), U16(Language())) + page);
}

}  // namespace

void SetVersionAndLanguage(const std::wstring& version, const std::wstring& language) {
  Version() = version;
  Language() = language;
}

void ClearVersionAndLanguage() {
  Version().clear();
  Language().clear();
}

std::wstring PrivacyUrl() { return PageUrl(kVendorPrivacyPage); }
std::wstring ChangeLogUrl() { return PageUrl(kVendorChangeLogPage); }
std::wstring NewestVersionUrl() { return PageUrl(kVendorNewestVersionPage); }

bool OpenUrl(const std::wstring& url) {
  if (!IsOpenableWebAddress(U16(url))) {
    LogFmt("Not opening the link \"%s\": not a web address.", WideToUtf8(url));
    return false;
  }
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = TApplication::Instance().Handle();
  info.lpVerb = L"open";
  info.lpFile = url.c_str();
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExW(&info);
  return true;
}

bool Report(const std::wstring& agent) {
  const std::wstring url = NewestVersionUrl();
  if (!IsOpenableWebAddress(U16(url))) {
    // A build without a vendor server sends nothing.
    LogFmt("Not requesting \"%s\": not a web address.", WideToUtf8(url));
    return false;
  }
  // Address and agent go by value, so the thread never reads the strings above.
  return tVxReporter::StartSelfFreeing(url, agent, false);
}

}  // namespace orvo::vxUrls
