/*
 * Replaces the constants of a text in one walk from left to right. ExpandConstEx cuts out what
 * stands between a brace and its match and gives it to ExpandIndividualConst, which returns a
 * known value or passes the text after a prefix to a handler. Handlers with several arguments
 * split first, then decode and usually expand each one, so an encoded separator is not split on
 * and a nested constant is resolved by recursion before the outer lookup. IsUninstaller decides
 * whether values such as "app" come from UninstallConstValues or from the Setup session.
 */
#include "setup/ExpandConst.h"

#include <windows.h>

#include "base/Exception.h"
#include "base/PathFunc.h"
#include "base/StrFormat.h"
#include "base/StringFunc.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/SystemNames.h"
#include "setup/RunMode.h"
#include "setup/SetupSession.h"
#include "setup/ShellFolders.h"
#include "win/HandleTypes.h"
#include "win/RegistryFunc.h"
#include "win/SystemFunc.h"

namespace orvo {

// An empty App, Group or GroupName counts as not available and raises an error when asked for; an
// empty Language or TempDir is returned as it is.
TUninstallConstValues UninstallConstValues;
bool EvaluatingForDebugger = false;

namespace {

// The noreturn mark lets callers end a branch with this call: RegConst needs no root after its
// last else, and ExpandIndividualConst no final return.
[[noreturn]] void RaiseConst(const std::string& detail) {
  throw Exception(FmtSetupMessage1(msgErrorInternal, detail));
}

// In the uninstaller the set must be restored before any text is split or expanded, since the
// scanning of double-byte characters depends on it.
const TLeadByteSet& ActiveLeadBytes() {
  return IsUninstaller ? UninstallConstValues.LeadBytes : SetupData.Header.LeadBytes;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits at the first `c` outside nested constants; false when there is none.
bool SplitAt(const std::string& s, char c, std::string& before, std::string& after) {
  // Without a separator both outputs stay untouched, so callers preset them with the whole text
  // and an empty default. The outputs must not be the string being split, because it is read again
  // after the first one is written.
  const size_t p = ConstPos(c, s, ActiveLeadBytes());
  if (p == std::string::npos) return false;
  before = s.substr(0, p);
  after = s.substr(p + 1);
  return true;
}

// Decodes and expands one argument; an invalid one raises `parseError`.
std::string Arg(const std::string& s, const char* parseError, const TCustomConsts& custom) {
  std::string decoded;
  if (!DecodeConstArgument(s, decoded)) RaiseConst(parseError);
  return ExpandConstEx(decoded, custom);
}

std::string EnvConst(const std::string& c, const TCustomConsts& custom) {
  std::string name = c, def;
  SplitAt(c, '|', name, def);
  std::string n, d;
  // A malformed percent code yields an empty text here, where the "reg" and "ini" handlers raise
  // an error.
  if (!DecodeConstArgument(name, n) || !DecodeConstArgument(def, d)) return {};
  const std::string value = GetEnv(ExpandConstEx(n, custom));
  // A variable that is set but empty also takes the default.
  return value.empty() ? ExpandConstEx(d, custom) : value;
}

std::string RegConst(const std::string& c, const TCustomConsts& custom) {
  constexpr char kErr[] = "Failed to parse \"reg\" constant";
  std::string rootName, rest;
  if (!SplitAt(c, '\\', rootName, rest)) RaiseConst(kErr);
  HKEY root;
  if (SameText(rootName, "HKCR")) root = HKEY_CLASSES_ROOT;
  else if (SameText(rootName, "HKCU")) root = HKEY_CURRENT_USER;
  else if (SameText(rootName, "HKLM")) root = HKEY_LOCAL_MACHINE;
  else if (SameText(rootName, "HKU")) root = HKEY_USERS;
  else if (SameText(rootName, "HKCC")) root = HKEY_CURRENT_CONFIG;
  else RaiseConst(kErr);
  // The default is cut off before the comma is looked for, so "Software\X,Path|a,b" gives the key
  // part "Software\X,Path" and the default "a,b".
  std::string keyPart = rest, def;
  SplitAt(rest, '|', keyPart, def);
  std::string subkey, valueName;
  if (!SplitAt(keyPart, ',', subkey, valueName)) RaiseConst(kErr);
  std::string decSubkey, decValueName, decDef;
  if (!DecodeConstArgument(subkey, decSubkey) || !DecodeConstArgument(valueName, decValueName) ||
      !DecodeConstArgument(def, decDef))
    RaiseConst(kErr);
  // The default is expanded first, so its errors show even when the value exists.
  std::string value = ExpandConstEx(decDef, custom);
  HKEY opened;
  if (::RegOpenKeyExA(root, ExpandConstEx(decSubkey, custom).c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
    return value;
  TRegKey key(opened);
  std::string data;
  // The default stays when the value cannot be read as a string, just as it does for a key that
  // does not open.
  if (RegQueryStringValue(key.Get(), ExpandConstEx(decValueName, custom), data)) value = data;
  return value;
}

std::string IniConst(const std::string& c, const TCustomConsts& custom) {
  constexpr char kErr[] = "Failed to parse \"ini\" constant";
  std::string fileName, rest;
  if (!SplitAt(c, ',', fileName, rest) || fileName.empty()) RaiseConst(kErr);
  std::string keyPart = rest, def;
  SplitAt(rest, '|', keyPart, def);
  std::string section, key;
  if (!SplitAt(keyPart, ',', section, key)) RaiseConst(kErr);
  // "C:\a.ini,Main,Dir|x" arrives here as file "C:\a.ini", section "Main", key "Dir" and default
  // "x"; a further comma before the bar would belong to the key.
  const std::string f = Arg(fileName, kErr, custom), s = Arg(section, kErr, custom), k = Arg(key, kErr, custom),
                    d = Arg(def, kErr, custom);
  // Holds 1023 characters and the terminator; the Windows call cuts longer values.
  char buffer[1024];
  ::GetPrivateProfileStringA(s.c_str(), k.c_str(), d.c_str(), buffer, sizeof buffer, f.c_str());
  return buffer;
}

std::string ParamConst(const std::string& c, const TCustomConsts& custom) {
  constexpr char kErr[] = "Failed to parse \"param\" constant";
  std::string name = c, def;
  SplitAt(c, '|', name, def);
  const std::string n = Arg(name, kErr, custom), d = Arg(def, kErr, custom);
  // For "Dir|C:\X" the prefix is "/Dir=", so the parameter "/Dir=D:\Y" returns "D:\Y". The first
  // match wins, and "/Dir=" with nothing after it returns an empty text, not the default.
  const std::string prefix = "/" + n + "=";
  for (size_t i = InitSwitches.FirstParam; i < SetupParams.size(); ++i)
    if (StartsWithText(SetupParams[i], prefix)) return SetupParams[i].substr(prefix.size());
  return d;
}

std::string CodeConst(const std::string& c, const TCustomConsts& custom) {
  // Comes before any parsing, so nested constants in the parameter are not evaluated either.
  if (EvaluatingForDebugger) RaiseConst("Cannot evaluate \"code\" constant because of possible side effects");
  constexpr char kErr[] = "Failed to parse \"code\" constant";
  std::string function = c, param;
  SplitAt(c, '|', function, param);
  std::string f, p;
  if (!DecodeConstArgument(function, f) || !DecodeConstArgument(param, p)) RaiseConst(kErr);
  // Only the parameter is expanded; the function name is used as decoded.
  p = ExpandConstEx(p, custom);
  if (!CodeRunner) RaiseConst("\"code\" constant with no CodeRunner");
  return CodeRunner->RunStringFunction(f, {p}, true, "");
}

std::string DriveConst(const std::string& c, const TCustomConsts& custom) {
  const std::string path = Arg(c, "Failed to parse \"drive\" constant", custom);
  return ExtractFileDrive(path, ActiveLeadBytes());
}

std::string CustomMessageConst(const std::string& c, const TCustomConsts& custom) {
  if (IsUninstaller) RaiseConst("Cannot evaluate \"cm\" constant during Uninstall");
  constexpr char kErr[] = "Failed to parse \"cm\" constant";
  std::string name = c, rest;
  const bool hasArgs = SplitAt(c, ',', name, rest);
  std::vector<std::string> args;
  // "Name" passes no arguments, while "Name," passes one empty argument.
  if (hasArgs) {
    // At most nine arguments are taken; text after the ninth is left out.
    while (args.size() < 9) {
      std::string arg = rest, next;
      const bool more = SplitAt(rest, ',', arg, next);
      args.push_back(Arg(arg, kErr, custom));
      if (!more) break;
      rest = next;
    }
  }
  // The loop does not stop at a match, so the last fitting entry wins. An index of -1 fits every
  // language, and a later entry for the active language replaces it.
  const TSetupCustomMessageEntry* found = nullptr;
  for (const auto& e : SetupData.CustomMessageEntries)
    if (SameText(e.Name, name) && (e.LangIndex == -1 || e.LangIndex == ActiveLanguage)) found = &e;
  if (!found) RaiseConst(Format("Unknown custom message name \"%s\" in \"cm\" constant", name.c_str()));
  return FmtMessage(found->Value, args);
}

std::string Decimal(HWND wnd) {
  // Keeps the low 32 bits of the handle; a null window gives "0".
  return Format("%u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(wnd)));
}

}  // namespace

bool DecodeConstArgument(const std::string& s, std::string& out) {
  // Nested constants keep their own "%" text: they decode their arguments
  // themselves when they are expanded.
  const TLeadByteSet& lead = ActiveLeadBytes();
  out.clear();
  int level = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (CharLengthAt(s, i, lead) == 2) {
      out.append(s, i, 2);
      ++i;
      continue;
    }
    const char c = s[i];
    if (c == '{') {
      if (i + 1 < s.size() && s[i + 1] == '{') {
        // The pair stays doubled because the later expansion reduces it to one brace; a single
        // brace would open a constant there.
        out += "{{";
        ++i;
        continue;
      }
      ++level;
    } else if (c == '}' && level > 0) {
      --level;
    }
    if (c != '%' || level > 0) {
      out += c;
      continue;
    }
    const int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
    const int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
    if (hi < 0 || lo < 0) return false;
    // "%2c" gives 2 * 16 + 12 = 44, a comma, which is how an argument can contain its own
    // separator.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// Braces are counted so that a separator inside a nested constant is passed over: in
// "{reg:HKCU\A,B|x}|y" the search for a bar finds the one before "y". An unmatched closing brace
// leaves the level at 0.
size_t ConstPos(char c, const std::string& s, const TLeadByteSet& lead) {
  int level = 0;
  for (size_t i = 0; i < s.size();) {
    const char ch = s[i];
    if (CharLengthAt(s, i, lead) == 2) {
      i += 2;
      continue;
    }
    if (ch == '{') {
      if (i + 1 < s.size() && s[i + 1] == '{') {
        i += 2;
        continue;
      }
      ++level;
    } else if (ch == '}') {
      if (level > 0) --level;
    } else if (ch == c && level == 0) {
      return i;
    }
    ++i;
  }
  return std::string::npos;
}

std::string ExpandIndividualConst(const std::string& c, const TCustomConsts& custom) {
  // Refused first, because the branches below return Setup's values for these names without
  // looking at IsUninstaller.
  if (IsUninstaller && (c == "src" || c == "srcexe" || c == "userinfoname" || c == "userinfoorg" || c == "hwnd" ||
                        c == "wizardhwnd"))
    RaiseConst(Format("Cannot evaluate \"%s\" constant during Uninstall", c.c_str()));
  const TUninstallConstValues& u = UninstallConstValues;
  if (c == "\\") return "\\";
  if (c == "app") {
    if (IsUninstaller) {
      if (u.App.empty()) RaiseConst("An attempt was made to expand the \"app\" constant but Setup didn't create the \"app\" dir");
      return u.App;
    }
    if (WizardDirValue.empty()) RaiseConst("An attempt was made to expand the \"app\" constant before it was initialized");
    return WizardDirValue;
  }
  if (c == "win") return WinDir;
  if (c == "sys") return WinSystemDir;
  if (c == "src") return SourceDir;
  if (c == "srcexe") return SetupFilename;
  if (c == "tmp") return IsUninstaller ? u.TempDir : TempInstallDir;
  if (c == "sd") return SystemDrive;
  if (c == "pf") return ProgramFilesDir;
  if (c == "cf") return CommonFilesDir;
  if (c == "dao") return DAODir;
  if (c == "cmd") return CmdFilename;
  if (c == "computername") return GetComputerNameString();
  if (c == "username") return GetUserNameString();
  if (c == "groupname") {
    if (IsUninstaller) {
      if (u.GroupName.empty()) RaiseConst("Cannot expand \"groupname\" constant because it was not available at install time");
      return u.GroupName;
    }
    if (WizardGroupValue.empty()) RaiseConst("An attempt was made to expand the \"groupname\" constant before it was initialized");
    return WizardGroupValue;
  }
  if (c == "sysuserinfoname") return SysUserInfoName;
  if (c == "sysuserinfoorg") return SysUserInfoOrg;
  if (c == "userinfoname") return WizardUserInfoName;
  if (c == "userinfoorg") return WizardUserInfoOrg;
  if (c == "uninstallexe") return UninstallExeFilename;
  if (c == "group") {
    if (IsUninstaller) {
      if (u.Group.empty()) RaiseConst("Cannot expand \"group\" constant because it was not available at install time");
      return u.Group;
    }
    if (WizardGroupValue.empty()) RaiseConst("An attempt was made to expand the \"group\" constant before it was initialized");
    // The "group" constant is a full path, unlike "groupname": a programs folder "C:\Menu" and the
    // group "Tools" give "C:\Menu\Tools".
    const bool common = !SetupData.Header.Options.Has(TSetupHeaderOption::AlwaysUsePersonalGroup);
    const std::string folder = GetShellFolder(common, sfPrograms, true);
    if (folder.empty()) RaiseConst("Failed to expand \"group\" constant");
    return AddBackslash(folder) + WizardGroupValue;
  }
  if (c == "language") return IsUninstaller ? u.Language : ActiveLanguageEntry.Name;
  if (c == "hwnd") return Decimal(MainFormWnd);
  if (c == "wizardhwnd") return Decimal(WizardFormHandle());
  if (!c.empty() && c[0] == '%') return EnvConst(c.substr(1), custom);
  if (c.rfind("reg:", 0) == 0) return RegConst(c.substr(4), custom);
  if (c.rfind("ini:", 0) == 0) return IniConst(c.substr(4), custom);
  if (c.rfind("param:", 0) == 0) return ParamConst(c.substr(6), custom);
  if (c.rfind("code:", 0) == 0) return CodeConst(c.substr(5), custom);
  if (c.rfind("drive:", 0) == 0) return DriveConst(c.substr(6), custom);
  if (c.rfind("cm:", 0) == 0) return CustomMessageConst(c.substr(3), custom);
  bool common;
  TShellFolderID id;
  // common and id have no initial values and are read only after a successful lookup.
  if (ShellFolderFromConstName(c, common, id)) {
    const std::string folder = GetShellFolder(common, id, true);
    if (folder.empty()) RaiseConst(Format("Failed to expand shell folder constant \"%s\"", c.c_str()));
    return folder;
  }
  // Tried last, so a custom pair cannot replace a built-in name; of two pairs with the same name
  // the first is used.
  for (const auto& [name, value] : custom)
    if (name == c) return value;
  RaiseConst(Format("Unknown constant \"%s\"", c.c_str()));
}

std::string ExpandConstEx(const std::string& s, const TCustomConsts& custom) {
  const TLeadByteSet& lead = ActiveLeadBytes();
  std::string result = s;
  size_t i = 0;
  while (i < result.size()) {
    // Double-byte characters are stepped over whole, because in some code pages the second byte
    // can equal a brace or a backslash.
    if (CharLengthAt(result, i, lead) == 2) {
      i += 2;
      continue;
    }
    if (result[i] != '{') {
      ++i;
      continue;
    }
    if (i + 1 < result.size() && result[i + 1] == '{') {
      // "a{{b}" becomes "a{b}": one brace is removed, the other is skipped, and the closing one is
      // ordinary text at this level.
      result.erase(i, 1);
      ++i;
      continue;
    }
    // The constant ends at the "}" that closes level 1.
    size_t j = i + 1;
    // In "{ini:{win}\a.ini,S,K}" the level rises to 2 at "{win", falls to 1 after it and reaches 0
    // at the last brace, so the inner constant stays part of the argument.
    int level = 1;
    for (; j < result.size(); ++j) {
      if (CharLengthAt(result, j, lead) == 2) {
        ++j;
        continue;
      }
      if (result[j] == '{') {
        if (j + 1 < result.size() && result[j + 1] == '{') ++j;
        else ++level;
      } else if (result[j] == '}' && --level == 0) {
        break;
      }
    }
    if (j >= result.size()) RaiseConst("Unclosed constant");
    const std::string value = ExpandIndividualConst(result.substr(i + 1, j - i - 1), custom);
    result.replace(i, j - i + 1, value);
    // Continues behind the inserted value, so braces in a registry or script result are not
    // expanded again.
    i += value.size();
    // Avoids a doubled separator: "{src}\a" with the value "C:\" gives "C:\a". The PathLastChar
    // test makes sure the final backslash is a character of its own, not the second byte of a
    // double-byte one.
    if (!value.empty() && i < result.size() && result[i] == '\\' && PathLastChar(value, lead) == value.size() - 1 &&
        value.back() == '\\')
      result.erase(i, 1);
  }
  return result;
}

std::string ExpandConst(const std::string& s) { return ExpandConstEx(s, {}); }

}  // namespace orvo
