// Thin wrappers around the system's folder browser and file-open dialog.
#pragma once
#include <windows.h>

#include <string>

namespace orvo {

// The folder browser: the prompt as title, file-system folders only, starting at
// `directory`; the other windows of the program are disabled meanwhile. A
// confirmed choice replaces `directory`.
bool BrowseForFolder(const std::wstring& prompt, std::wstring& directory, HWND owner, bool newFolderButton);

// The file-open dialog; `filter` separates descriptions and patterns by "|".
bool NewGetOpenFileName(const std::wstring& prompt, std::wstring& fileName, const std::wstring& initialDirectory,
                        const std::wstring& filter, const std::wstring& defaultExtension, HWND owner);

// "Text files|*.txt|All|*.*" -> the system's form, NUL between entries and two at the end.
std::wstring OpenFileFilter(const std::wstring& filter);

}  // namespace orvo
