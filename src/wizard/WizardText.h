// Text helpers of the wizard: the ANSI code page at the edit boxes, the
// sizes as the pages write them, and the vendor's texts looked up by key.
#pragma once
#include <cstdint>
#include <string>

namespace orvo {

// Paths are ANSI strings in the session; the controls hold UTF-16.
std::wstring AnsiToWide(const std::string& s);
std::string WideToAnsi(const std::wstring& s);

// Kilobytes: bytes / 1024 rounded up, grouped by thousands, no decimals.
// Megabytes: bytes / 1048576 rounded up to one decimal, grouped, one decimal.
// Separators come from the user's locale.
std::string FormatSpaceKB(int64_t bytes);
std::string FormatSpaceMB(int64_t bytes);
// The same grouping for a whole number and for tenths (tests give the separators).
std::string GroupDigits(uint64_t whole, char thousands);
std::string FormatTenths(uint64_t tenths, char thousands, char decimal);

// The vendor's wording: the first custom message named exactly `key` for the
// active language (entries for all languages do not count), UTF-8; else the
// built-in default. The ANSI variant returns the stored bytes.
std::string VendorText(const std::string& key, const std::string& defaultText);
std::string VendorTextAnsi(const std::string& key, const std::string& defaultText);

}  // namespace orvo
