// Small user-interface helpers shared by setup and the uninstaller: font
// tests, the preferred dialog font, text widths and path shortening for a label.
#pragma once
#include <windows.h>

#include "win/WindowFunc.h"  // GetOwnerWndForMessageBox

#include <string>

namespace orvo {

// Whether a font face of that name is installed.
bool FontExists(const std::wstring& faceName);
// "Microsoft Sans Serif" when installed, else "MS Sans Serif".
std::wstring GetPreferredUIFont();
// Pixel width of a text in a device context; with ignorePrefix an "&" is not
// measured ("&&" counts as one "&").
int GetTextWidth(HDC dc, const std::wstring& text, bool ignorePrefix);
// The path shortened with "...\" until it fits `maxWidth` pixels in `font`
// (measured on the screen's device context).
std::wstring MinimizePathName(const std::wstring& path, HFONT font, int maxWidth);

}  // namespace orvo

namespace orvo {

// Whether `ch` is the accelerator of a caption ("&Next" has N; "&&" is no
// accelerator), compared without regard to case.
bool IsAccelOf(wchar_t ch, const std::wstring& caption);
// The caption without accelerator markers: each "&" goes, the character after it stays.
std::wstring RemoveAccelChars(const std::wstring& caption);

}  // namespace orvo
