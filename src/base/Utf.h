// UTF-8 <-> UTF-16. Text shown to the user is UTF-8 in the package and UTF-16 on
// screen; malformed input becomes U+FFFD, never an error.
#pragma once
#include <string>
#include <string_view>

namespace orvo {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

#if defined(_WIN32)
// At the Win32 boundary wchar_t is 16-bit under mingw.
inline std::wstring Utf8ToWide(std::string_view utf8) {
  std::u16string s = Utf8ToUtf16(utf8);
  return std::wstring(s.begin(), s.end());
}
inline std::string WideToUtf8(std::wstring_view w) {
  return Utf16ToUtf8(std::u16string(w.begin(), w.end()));
}
#endif

}  // namespace orvo
