/*
 * Turns the DLL name of a script import into the name to load. ResolveDllName peels prefixes off
 * in a loop until a rule settles the name, and MakeDllNameHook wraps it with its context for the
 * script runner.
 */
#include <windows.h>

#include "script/DllNameHook.h"

#include "base/Exception.h"
#include "base/StrFormat.h"

namespace orvo {
namespace {

// Ignores case in s only, so prefix must be given in lower case.
bool HasPrefix(const std::string& s, const char* prefix) {
  size_t n = std::char_traits<char>::length(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// The part after the last folder separator or drive colon.
std::string FileNamePart(const std::string& path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

void ResolveDllName(const TDllNameContext& c, std::string& name, bool& delayLoad) {
  auto expand = [&](const std::string& s) { return c.expandConst ? c.expandConst(s) : s; };
  for (;;) {
    if (HasPrefix(name, "setup:")) {
      if (c.uninstaller) {
        name.clear();
        delayLoad = true;
        return;
      }
      // Goes round again, so prefixes combine: in Setup "setup:files:a.dll" becomes "files:a.dll"
      // and then a.dll in the temporary folder. Each round shortens the name, so the loop ends.
      name = name.substr(6);
    } else if (HasPrefix(name, "uninstall:")) {
      if (!c.uninstaller) {
        name.clear();
        delayLoad = true;
        return;
      }
      name = name.substr(10);
    } else if (HasPrefix(name, "files:")) {
      if (c.uninstaller) {
        name.clear();
        delayLoad = true;
        return;
      }
      // Expanded before it is cut, so folders that come from a constant are dropped too.
      const std::string file = FileNamePart(expand(name.substr(6)));
      if (file.empty() || file == "." || file == "..")
        throw Exception(Format("Cannot import DLL \"%s\": no file name", name.c_str()));
      std::string dir = c.tempDir;
      if (!dir.empty() && dir.back() != '\\') dir += '\\';
      name = dir + file;
      bool exists = c.fileExists ? c.fileExists(name) : GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
      if (!exists) {
        if (!c.extractFile) throw Exception(Format("Cannot extract \"%s\" to the temporary folder", file.c_str()));
        c.extractFile(file);
      }
      return;
    } else {
      name = expand(name);
      return;
    }
  }
}

TScriptRunner::TDllNameHook MakeDllNameHook(TDllNameContext context) {
  // The context is captured by value, so the hook may outlive the caller's copy.
  return [context](std::string& name, bool& delayLoad) { ResolveDllName(context, name, delayLoad); };
}

}  // namespace orvo
