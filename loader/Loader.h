// The loader's run: find the engine in its own file, write it to a private
// temporary folder, start it with "/SL4", serve its notifications while it
// runs, clean up, and pass on its exit code.
#pragma once
#include <windows.h>

#include <string>

namespace orvo::loader {

// Sent by the engine to the loader's window (wParam says which).
constexpr UINT kLoaderNotifyMessage = 0x496;
constexpr WPARAM kNotifyRestartWindows = 10000;  // restart Windows after the engine has ended
constexpr WPARAM kNotifyLanguage = 10001;        // lParam: index of the language the engine uses

// Runs the package whose loader is the file `ownPath`; `userArgs` is the
// loader's own command tail, passed on after the "/SL4" parameters.
int RunLoader(const std::wstring& ownPath, const std::wstring& userArgs);

}  // namespace orvo::loader
