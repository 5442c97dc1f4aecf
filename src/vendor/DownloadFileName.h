// The local name of a downloaded file, platform-free. The name is the
// address's text after its last "/" (at most 1024 characters); the address is
// outside input, so a name that could leave the target folder or name a
// device (separators, "..", a drive, reserved names, characters Windows
// refuses) is not accepted.
#pragma once
#include <string>
#include <string_view>

namespace orvo {

constexpr size_t kMaxDownloadFileName = 1024;

// The text after the last "/", cut to kMaxDownloadFileName characters.
std::string DownloadFileNameOf(std::string_view url);

// True when `name` is one plain file name: not empty, no "\", "/", ":" or
// other character Windows refuses in names (< > " | ? * and control
// characters), not "." or "..", no trailing dot or blank, and not a device
// name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension).
bool IsPlainFileName(std::string_view name);

}  // namespace orvo
