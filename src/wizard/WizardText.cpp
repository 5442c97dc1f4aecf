/*
 * Converts between the ANSI code page and UTF-16, writes byte counts as KB or MB, and finds the
 * vendor's texts. Sizes are rounded up in whole-number arithmetic first and given separators
 * afterwards. The locale is read on each call, so no state is kept.
 */
#include "wizard/WizardText.h"

#include <windows.h>

#include "setup/SetupSession.h"

namespace orvo {

std::wstring AnsiToWide(const std::string& s) {
  if (s.empty()) return {};
  // The first call measures and the second fills. Lengths are passed explicitly, so no terminator
  // is counted.
  const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string WideToAnsi(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string GroupDigits(uint64_t whole, char thousands) {
  std::string digits = std::to_string(whole), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // For 1234567 a separator goes in before i = 1 and i = 4, where 6 and 3 digits remain:
    // 1,234,567. A zero separator turns grouping off.
    if (i > 0 && (digits.size() - i) % 3 == 0 && thousands) out += thousands;
    out += digits[i];
  }
  return out;
}

std::string FormatTenths(uint64_t tenths, char thousands, char decimal) {
  return GroupDigits(tenths / 10, thousands) + decimal + static_cast<char>('0' + tenths % 10);
}

namespace {

char LocaleChar(LCTYPE what, char fallback) {
  char buf[8] = {};
  // The returned length includes the terminator, so only a value above 1 means there is a
  // character.
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, what, buf, sizeof buf) > 1) return buf[0];
  return fallback;
}

uint64_t CeilDiv(int64_t bytes, uint64_t by) {
  if (bytes <= 0) return 0;
  return (static_cast<uint64_t>(bytes) + by - 1) / by;
}

}  // namespace

std::string FormatSpaceKB(int64_t bytes) { return GroupDigits(CeilDiv(bytes, 1024), LocaleChar(LOCALE_STHOUSAND, ',')); }

std::string FormatSpaceMB(int64_t bytes) {
  // Tenths of a megabyte, rounded up: bytes x 10 / 1048576 without overflow.
  uint64_t tenths = 0;
  if (bytes > 0) {
    const uint64_t b = static_cast<uint64_t>(bytes);
    // 1572865 bytes give 1 x 10 plus 5242890 / 1048576 rounded up, 6, so 16 tenths or "1.6".
    tenths = b / 1048576 * 10 + CeilDiv(static_cast<int64_t>(b % 1048576 * 10), 1048576);
  }
  return FormatTenths(tenths, LocaleChar(LOCALE_STHOUSAND, ','), LocaleChar(LOCALE_SDECIMAL, '.'));
}

std::string VendorTextAnsi(const std::string& key, const std::string& defaultText) {
  for (const auto& e : SetupData.CustomMessageEntries)
    if (e.Name == key && e.LangIndex >= 0 && e.LangIndex == ActiveLanguage) return e.Value;
  return defaultText;
}

std::string VendorText(const std::string& key, const std::string& defaultText) {
  // The stored value is UTF-8 already; the callers decode it for display.
  return VendorTextAnsi(key, defaultText);
}

}  // namespace orvo
