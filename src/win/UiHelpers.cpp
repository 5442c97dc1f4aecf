/*
 * Answers small questions about fonts, text widths and captions. MinimizePathName gives
 * ShortenPathForWidth a measure built on GetTextWidth, and GetPreferredUIFont rests on FontExists;
 * the two accelerator functions work on the caption's text alone.
 */
#include "win/UiHelpers.h"

#include "base/PathShorten.h"
#include "win/GdiObjects.h"

namespace orvo {
namespace {

int CALLBACK FoundFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

}  // namespace

bool FontExists(const std::wstring& faceName) {
  // A LOGFONT face name holds 31 characters and a terminator; a longer name would be cut by
  // lstrcpynW and could match another font.
  if (faceName.empty() || faceName.size() >= LF_FACESIZE) return false;
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, faceName.c_str(), LF_FACESIZE);
  bool found = false;
  TWindowDC dc;
  EnumFontFamiliesExW(dc.Get(), &lf, &FoundFont, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

std::wstring GetPreferredUIFont() {
  return FontExists(L"Microsoft Sans Serif") ? L"Microsoft Sans Serif" : L"MS Sans Serif";
}

int GetTextWidth(HDC dc, const std::wstring& text, bool ignorePrefix) {
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | (ignorePrefix ? 0 : DT_NOPREFIX));
  return r.right - r.left;
}

std::wstring MinimizePathName(const std::wstring& path, HFONT font, int maxWidth) {
  TWindowDC dc;
  TSelectObject sel(dc.Get(), font);
  auto measure = [&](const std::u16string& s) {
    // False, because an "&" in a path is an ordinary character and takes up width.
    return GetTextWidth(dc.Get(), std::wstring(s.begin(), s.end()), false);
  };
  std::u16string r = ShortenPathForWidth(std::u16string(path.begin(), path.end()), maxWidth, measure);
  return std::wstring(r.begin(), r.end());
}


}  // namespace orvo

namespace orvo {

bool IsAccelOf(wchar_t ch, const std::wstring& caption) {
  // In "A && &B" the pair is skipped and B is found; a closing "&" has no character to mark.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != L'&') continue;
    if (caption[i + 1] == L'&') {
      ++i;
      continue;
    }
    wchar_t a[2] = {caption[i + 1], 0}, b[2] = {ch, 0};
    CharUpperW(a);
    CharUpperW(b);
    return a[0] == b[0];
  }
  return false;
}

std::wstring RemoveAccelChars(const std::wstring& caption) {
  std::wstring out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == L'&') {
      // Steps to the next character and copies it untested, so "A&&B" becomes "A&B".
      ++i;
      if (i >= caption.size()) break;
    }
    out += caption[i];
  }
  return out;
}

}  // namespace orvo
