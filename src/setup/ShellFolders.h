// Shell folders: the "desktop", "programs", ... constants and the script's
// folder IDs, through the SHGetFolderPathA bound at start-up.
#pragma once
#include <windows.h>

#include <string>

namespace orvo {

// Row numbers of the folder table (the script type TShellFolderID uses them too).
enum TShellFolderID {
  sfDesktop, sfStartMenu, sfPrograms, sfStartup, sfSendTo, sfFonts, sfAppData, sfDocs, sfTemplates,
  sfFavorites, sfLocalAppData, kShellFolderCount
};

using TSHGetFolderPathA = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);

// Writes the embedded "SHFOLDERDLL" resource to `tempDir` as "_shfoldr.dll",
// keeps the system's "shfolder.dll" instead when its file version is at least
// as high, loads "shell32.dll" and then the chosen library by full path, and
// binds SHGetFolderPathA. Failures raise message 54.
void InitShellFolderLibrary(const std::string& tempDir);
void FreeShellFolderLibrary();
// Binds a function directly (tests); null unbinds. Empties the cache.
void SetShellFolderFunction(TSHGetFolderPathA fn);

// The folder's path without trailing backslash, or "" when it cannot be had.
// Common folders are used only by administrators on the NT platform, except
// application data and documents; an empty common folder falls back to the
// user's.
std::string GetShellFolder(bool common, TShellFolderID id, bool create);

// The constant names: true with the folder and variant for a shell-folder name.
bool ShellFolderFromConstName(const std::string& name, bool& common, TShellFolderID& id);

// The system's folder number of a variant.
int ShellFolderCSIDL(bool common, TShellFolderID id);

}  // namespace orvo
