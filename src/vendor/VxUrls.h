// vxUrls: the vendor's web links and the newest-version request.
//
// The wizard hands over the product version and the interface language each
// time it sets its texts; the links and the request are built from them below
// the vendor UI server's address (VendorServer.h):
//   <server>/ui/0/<version>/<language>/privacy | changelog | getnewestversion
// Everything here runs on the main thread except the request itself.
#pragma once
#include <string>

namespace orvo::vxUrls {

// Called by the wizard's InitializeTexts with the results of the script's
// GetDetailedVersion and ReturnInstallerLanguage.
void SetVersionAndLanguage(const std::wstring& version, const std::wstring& language);
// Forgets both (at program end).
void ClearVersionAndLanguage();

std::wstring PrivacyUrl();
std::wstring ChangeLogUrl();
std::wstring NewestVersionUrl();

// Asks the shell to "open" the address (the application window as owner, shown
// normally); the shell's result is not checked. Only http and https addresses
// are opened: anything else is logged and ignored (returns false).
bool OpenUrl(const std::wstring& url);

// Starts the newest-version request on its own self-freeing thread, without
// browser fallback, with `agent` (the expanded AppVerName) as the agent text.
// Returns at once; false when no thread could be started or the address is
// not a web address (a build without a vendor server: logged, nothing sent).
bool Report(const std::wstring& agent);

}  // namespace orvo::vxUrls
