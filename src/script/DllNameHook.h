// The DLL names of a script's imports in both run modes: the "setup:",
// "uninstall:" and "files:" prefixes, constants in names, and the package's
// files extracted for "files:" imports.
//   "setup:"      Setup: removed; uninstaller: no DLL, bound only if called (and then failing)
//   "uninstall:"  the other way round
//   "files:"      uninstaller: no DLL, delay-loaded; Setup: the temporary folder + the
//                 name's file name part, extracted from the package when not there yet
//   no prefix     constants are expanded ('{app}\My Tools\x.dll')
// A "files:" name is taken by its file name only, so "..\" or a folder in it
// cannot lead outside the temporary folder.
#pragma once
#include <functional>
#include <string>

#include "script/ScriptRunner.h"

namespace orvo {

struct TDllNameContext {
  bool uninstaller = false;
  std::function<std::string(const std::string&)> expandConst;  // constant expansion; nullptr leaves names as they are
  std::string tempDir;                                         // the session's temporary folder
  std::function<bool(const std::string& path)> fileExists;     // nullptr: the file system's answer
  // Extracts the package file of that name (a file name, no folder) into tempDir.
  std::function<void(const std::string& fileName)> extractFile;
};

// Rewrites one import's DLL name as the rules above say; throws on a
// "files:" name without a usable file name or when nothing can extract it.
void ResolveDllName(const TDllNameContext& context, std::string& name, bool& delayLoad);

// The DllNameHook of a runner for that run mode.
TScriptRunner::TDllNameHook MakeDllNameHook(TDllNameContext context);

}  // namespace orvo
