// The address forms of the vendor's web pages, platform-free: every page lies
// below "<server>/ui/0/<version>/<language>/", both path parts percent-encoded
// from UTF-8 so that neither can add a path step, a query or a host.
#pragma once
#include <string>
#include <string_view>

namespace orvo {

// The RFC 3986 unreserved characters (letters, digits, "-", ".", "_", "~")
// stay; every other UTF-8 byte becomes "%XX" with upper-case hex digits.
std::u16string PercentEncodePathPart(std::u16string_view text);

// server (trailing "/" dropped) + "/ui/0/" + version + "/" + language + "/".
// Empty parts give empty path steps ("//"); the request is still made.
std::u16string VendorBaseUrl(std::u16string_view server, std::u16string_view version,
                             std::u16string_view language);

// Page names below the base address.
inline constexpr char16_t kVendorPrivacyPage[] = u"privacy";
inline constexpr char16_t kVendorChangeLogPage[] = u"changelog";
inline constexpr char16_t kVendorNewestVersionPage[] = u"getnewestversion";

// Whether a link may be handed to the shell: "http://" or "https://" (any case)
// with a host, and no character that could leave the browser's quoted
// argument or start a new one (controls, blanks, double quotes).
bool IsOpenableWebAddress(std::u16string_view url);

}  // namespace orvo
