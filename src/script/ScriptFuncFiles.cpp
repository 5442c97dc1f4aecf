// Files, INI files, the command line, folders, version resources, whole-file
// reads and writes, and the find functions.
#include <windows.h>

#include <winnetwk.h>

#include <map>

#include "base/Exception.h"
#include "base/PathFunc.h"
#include "install/VersionNumbers.h"
#include "script/ScriptFunctions.h"
#include "win/AnsiPathFunc.h"
#include "win/File.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/IniFunc.h"
#include "win/Privileges.h"
#include "win/SysErrorMessage.h"
#include "win/SystemFunc.h"
#include "win/TextFile.h"

namespace orvo {
namespace {

using pascal::TNativeCall;
using THost = std::shared_ptr<TScriptHost>;

// Keeps only the low 32 bits of the script's integer, so 4294967295 arrives as -1. The INI
// functions below need this width for their numbers.
int32_t I32(TNativeCall& c, size_t i) { return static_cast<int32_t>(c.Int(i)); }

// Whether `name` is the running program's own file (FileCopy, RenameFile and
// Exec refuse to touch it).
bool IsSelf(TScriptHost& host, const std::string& name) {
  // Both names are expanded before they are compared, so a relative spelling of the program's own
  // path matches too. When the host reports an empty name nothing counts as the program's own
  // file, and the callers go ahead.
  const std::string self = host.SelfFileName();
  return !self.empty() && PathCompareAnsi(PathExpand(name), PathExpand(self), host.LeadBytes()) == 0;
}

// Creates a directory together with its missing parents by recursing upwards until it meets one
// that exists, then creating downwards as the calls return. For C:\A\B\C with only C:\A present,
// the call for C:\A\B\C waits for the one for C:\A\B, which finds C:\A and creates B; then C is
// created. An empty path gives false.
bool ForceDirectoriesOf(const std::string& dirIn, const TLeadByteSet& lead, int depth = 0) {
  // The lead bytes matter because in double-byte code pages such as 932 the second byte of a
  // character can have the value of a backslash. Without them such a character at the end of the
  // name would be cut in half.
  std::string dir = RemoveBackslash(dirIn, lead);
  if (dir.empty() || depth > 200) return false;
  if (DirExists(dir)) return true;
  std::string parent = ExtractFilePath(dir, lead);
  // At the top of a path the parent is empty or equals the path itself. Recursing there would make
  // no progress, so this level makes one direct attempt and its result decides.
  if (PathSame(RemoveBackslash(parent, lead), dir, lead) || parent.empty()) return CreateDirectoryA(dir.c_str(), nullptr) != 0;
  // The second DirExists accepts a directory that appeared between the check above and the
  // creation, for instance one made by another process; CreateDirectoryA reports failure in that
  // case.
  return ForceDirectoriesOf(parent, lead, depth + 1) && (CreateDirectoryA(dir.c_str(), nullptr) || DirExists(dir));
}

// The find handles scripts hold: the record carries a number into this table,
// never a system handle, so a script cannot make the engine close or reuse a
// handle it does not own. Every search still open is closed with the runner.
struct TFindTable {
  // Erasing an entry also ends its search, because the map owns the handle wrapper.
  std::map<uint32_t, TFindHandle> open;
  // Zero is kept out of the tokens: FINDFIRST and FINDCLOSE store 0 in a record to say that it
  // holds no search.
  uint32_t next = 1;
};

// Copies a search result into the script's record by field position: name, attributes, high and
// low half of the size, then the token. FINDNEXT and FINDCLOSE read the token back from field 4,
// so the order here must match both them and the record's declaration.
void FillFindRec(TNativeCall& c, size_t arg, const WIN32_FIND_DATAA& fd, uint32_t token) {
  // The temporary TVar holds the new string until the end of this statement, so the value outlives
  // the call that stores it in the record.
  c.SetVarField(arg, 0, pascal::TVar(pascal::MakeStr(fd.cFileName), true).Get());
  c.SetVarField(arg, 1, pascal::MakeInt(fd.dwFileAttributes));
  c.SetVarField(arg, 2, pascal::MakeInt(fd.nFileSizeHigh));
  c.SetVarField(arg, 3, pascal::MakeInt(fd.nFileSizeLow));
  c.SetVarField(arg, 4, pascal::MakeInt(token));
}

}  // namespace

// Fills the table that maps function names, spelled in capitals, to handlers; a new entry has to
// follow that spelling. Arguments are numbered from 0, and the SetVar calls write to the script's
// own variables. Lambdas that need the host capture the shared pointer by value, which keeps the
// host alive as long as the handlers exist.
void AddFileScriptFunctions(scriptapi::TScriptImplementations& impls, THost host) {
  impls["FILEEXISTS"] = [](TNativeCall& c) { c.SetResultBool(FileExists(c.Str(0))); return true; };
  impls["DIREXISTS"] = [](TNativeCall& c) { c.SetResultBool(DirExists(c.Str(0))); return true; };
  impls["FILEORDIREXISTS"] = [](TNativeCall& c) { c.SetResultBool(FileOrDirExists(c.Str(0))); return true; };

  impls["GETINISTRING"] = [](TNativeCall& c) {
    c.SetResultStr(GetIniString(c.Str(0), c.Str(1), c.Str(2), c.Str(3)));
    return true;
  };
  impls["GETINIINT"] = [](TNativeCall& c) {
    c.SetResultInt(GetIniInt(c.Str(0), c.Str(1), I32(c, 2), I32(c, 3), I32(c, 4), c.Str(5)));
    return true;
  };
  impls["GETINIBOOL"] = [](TNativeCall& c) {
    c.SetResultBool(GetIniBool(c.Str(0), c.Str(1), c.Bool(2), c.Str(3)));
    return true;
  };
  impls["INIKEYEXISTS"] = [](TNativeCall& c) { c.SetResultBool(IniKeyExists(c.Str(0), c.Str(1), c.Str(2))); return true; };
  impls["ISINISECTIONEMPTY"] = [](TNativeCall& c) { c.SetResultBool(IsIniSectionEmpty(c.Str(0), c.Str(1))); return true; };
  impls["SETINISTRING"] = [](TNativeCall& c) {
    c.SetResultBool(SetIniString(c.Str(0), c.Str(1), c.Str(2), c.Str(3)));
    return true;
  };
  impls["SETINIINT"] = [](TNativeCall& c) { c.SetResultBool(SetIniInt(c.Str(0), c.Str(1), I32(c, 2), c.Str(3))); return true; };
  impls["SETINIBOOL"] = [](TNativeCall& c) { c.SetResultBool(SetIniBool(c.Str(0), c.Str(1), c.Bool(2), c.Str(3))); return true; };
  // Neither deletion sets a result, so a script that must know whether the entry was there has to
  // ask INIKEYEXISTS first.
  impls["DELETEINIENTRY"] = [](TNativeCall& c) { DeleteIniEntry(c.Str(0), c.Str(1), c.Str(2)); return true; };
  impls["DELETEINISECTION"] = [](TNativeCall& c) { DeleteIniSection(c.Str(0), c.Str(1)); return true; };

  impls["GETENV"] = [](TNativeCall& c) { c.SetResultStr(GetEnv(c.Str(0))); return true; };
  impls["GETCMDTAIL"] = [host](TNativeCall& c) { c.SetResultStr(host->CmdTail()); return true; };
  // The first entry of the list is left out of the count but can still be read as PARAMSTR(0). A
  // list of three entries gives 2, and an empty list gives 0 instead of wrapping around to a huge
  // number.
  impls["PARAMCOUNT"] = [host](TNativeCall& c) {
    size_t n = host->Params().size();
    c.SetResultInt(n ? static_cast<int64_t>(n - 1) : 0);
    return true;
  };
  impls["PARAMSTR"] = [host](TNativeCall& c) {
    std::vector<std::string> p = host->Params();
    int64_t i = c.Int(0);
    // The sign is tested before the cast to unsigned, and an index outside the list yields an
    // empty string, not an error.
    c.SetResultStr(i >= 0 && static_cast<uint64_t>(i) < p.size() ? p[static_cast<size_t>(i)] : std::string());
    return true;
  };
  impls["GETSHORTNAME"] = [](TNativeCall& c) { c.SetResultStr(GetShortName(c.Str(0))); return true; };
  impls["GETWINDIR"] = [](TNativeCall& c) { c.SetResultStr(GetWinDir()); return true; };
  impls["GETSYSTEMDIR"] = [](TNativeCall& c) { c.SetResultStr(GetSystemDir()); return true; };
  impls["GETTEMPDIR"] = [](TNativeCall& c) { c.SetResultStr(GetTempDir()); return true; };
  impls["FILECOPY"] = [host](TNativeCall& c) {
    const std::string from = c.Str(0);
    // The third script argument goes to CopyFileA as its "fail if exists" flag: True keeps an
    // existing target and makes the result False, False overwrites it.
    c.SetResultBool(!IsSelf(*host, from) && CopyFileA(from.c_str(), c.Str(1).c_str(), c.Bool(2)));
    return true;
  };
  impls["ISADMINLOGGEDON"] = [](TNativeCall& c) { c.SetResultBool(IsAdminLoggedOn()); return true; };
  impls["ISPOWERUSERLOGGEDON"] = [](TNativeCall& c) { c.SetResultBool(IsPowerUserLoggedOn()); return true; };
  impls["GETUILANGUAGE"] = [](TNativeCall& c) {
    using TGetUILanguage = LANGID(WINAPI*)();
    // Looked up at run time because Windows 95, 98 and NT 4 do not export this function; a static
    // import would keep the program from starting there.
    auto fn = reinterpret_cast<TGetUILanguage>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetUserDefaultUILanguage")));
    int64_t lang = 0;
    if (fn) {
      lang = fn();
    } else {
      // Windows 95/98/Me: the default locale of the registry, hexadecimal
      HKEY key;
      if (RegOpenKeyExA(HKEY_USERS, ".DEFAULT\\Control Panel\\International", 0, KEY_QUERY_VALUE, &key) == 0) {
        TRegKey owner(key);
        char buf[32];
        // One byte of the buffer is held back because registry strings need not be stored with a
        // terminator. The size is at most 31 after the query, so the zero written at buf[size]
        // stays inside. The text "00000409" then gives 1033.
        DWORD size = sizeof buf - 1, type = 0;
        if (RegQueryValueExA(key, "Locale", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == 0 && type == REG_SZ) {
          buf[size] = 0;
          lang = static_cast<int64_t>(strtoul(buf, nullptr, 16));
        }
      }
    }
    c.SetResultInt(lang);
    return true;
  };

  // Reports the size through a 32-bit variable, so anything above 2147483647 bytes is reported as
  // exactly that number; a file of 3 GB reads as 2147483647. Sharing for reading and writing lets
  // the size be taken while another program has the file open for writing.
  impls["FILESIZE"] = [](TNativeCall& c) {
    try {
      TFile f(c.Str(0), FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::ReadWrite);
      uint64_t size = f.Size();
      c.SetVarInt(1, size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int64_t>(size));
      c.SetResultBool(true);
    } catch (const Exception&) {
      c.SetResultBool(false);
    }
    return true;
  };

  impls["BEEP"] = [](TNativeCall&) { MessageBeep(0); return true; };
  impls["GETCURRENTDIR"] = [](TNativeCall& c) {
    char buf[MAX_PATH + 1];
    DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    // On success n is the length without the terminator. When the buffer is too small the call
    // returns the size it would need, which is not below sizeof buf, so both that case and a
    // failure (0) give an empty string.
    c.SetResultStr(n && n < sizeof buf ? std::string(buf, n) : std::string());
    return true;
  };
  impls["SETCURRENTDIR"] = [](TNativeCall& c) { c.SetResultBool(SetCurrentDirectoryA(c.Str(0).c_str()) != 0); return true; };
  impls["EXPANDFILENAME"] = [](TNativeCall& c) { c.SetResultStr(PathExpand(c.Str(0))); return true; };
  impls["EXPANDUNCFILENAME"] = [host](TNativeCall& c) {
    std::string full = PathExpand(c.Str(0));
    // a mapped network drive becomes its \\server\share form
    if (full.size() >= 2 && full[1] == ':') {
      using TWNetGetUniversalName = DWORD(WINAPI*)(LPCSTR, DWORD, LPVOID, LPDWORD);
      // Loaded only for paths with a drive letter and released at the end of this block. Any
      // failure, including a drive that is not mapped, leaves the plain expanded path as the
      // result.
      HMODULE mpr = LoadLibraryA("mpr.dll");
      TModule owner(mpr);
      auto fn = mpr ? reinterpret_cast<TWNetGetUniversalName>(
                          reinterpret_cast<void*>(GetProcAddress(mpr, "WNetGetUniversalNameA")))
                    : nullptr;
      char buf[1024];
      DWORD size = sizeof buf;
      // The returned structure and the text it points to both lie in buf, so the text has to be
      // copied into the string before the block ends.
      if (fn && fn(full.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buf, &size) == NO_ERROR)
        full = reinterpret_cast<UNIVERSAL_NAME_INFOA*>(buf)->lpUniversalName;
    }
    c.SetResultStr(full);
    return true;
  };
  impls["FILESEARCH"] = [host](TNativeCall& c) {
    const std::string name = c.Str(0), list = c.Str(1);
    std::string found;
    // The name as given is tried first, relative to the current directory if it has no path, and a
    // hit there skips the list.
    if (FileExists(name)) found = name;
    // Walks the directories separated by semicolons and stops at the first hit. For "C:\a;;C:\b"
    // the start moves 0, 5, 6 and 11; the empty piece at 5 is skipped, and 11 lies past the length
    // of 10, which ends the loop.
    for (size_t start = 0; found.empty() && start <= list.size();) {
      size_t semi = list.find(';', start);
      if (semi == std::string::npos) semi = list.size();
      std::string dir = list.substr(start, semi - start);
      if (!dir.empty()) {
        std::string candidate = AddBackslash(dir, host->LeadBytes()) + name;
        if (FileExists(candidate)) found = candidate;
      }
      start = semi + 1;
    }
    c.SetResultStr(found);
    return true;
  };
  impls["RENAMEFILE"] = [host](TNativeCall& c) {
    const std::string from = c.Str(0);
    c.SetResultBool(!IsSelf(*host, from) && MoveFileA(from.c_str(), c.Str(1).c_str()));
    return true;
  };
  impls["DELETEFILE"] = [](TNativeCall& c) { c.SetResultBool(DeleteFileA(c.Str(0).c_str()) != 0); return true; };
  impls["CREATEDIR"] = [](TNativeCall& c) { c.SetResultBool(CreateDirectoryA(c.Str(0).c_str(), nullptr) != 0); return true; };
  impls["REMOVEDIR"] = [](TNativeCall& c) { c.SetResultBool(RemoveDirectoryA(c.Str(0).c_str()) != 0); return true; };
  // The cast lets a script pass codes with the top bit set as negative numbers: -2147024894
  // becomes 0x80070002.
  impls["SYSERRORMESSAGE"] = [](TNativeCall& c) { c.SetResultStr(SysErrorMessage(static_cast<uint32_t>(c.Int(0)))); return true; };
  impls["FORCEDIRECTORIES"] = [host](TNativeCall& c) {
    // The path is made absolute first, so that the walk to the parents ends at a root and not at
    // the start of a relative name.
    c.SetResultBool(ForceDirectoriesOf(PathExpand(c.Str(0)), host->LeadBytes()));
    return true;
  };

  impls["GETVERSIONNUMBERS"] = [](TNativeCall& c) {
    DWORD ms = 0, ls = 0;
    bool ok = GetVersionNumbers(c.Str(0), ms, ls);
    // The script's variables are written only on success and otherwise keep the values they had
    // before the call.
    if (ok) {
      c.SetVarInt(1, ms);
      c.SetVarInt(2, ls);
    }
    c.SetResultBool(ok);
    return true;
  };
  impls["GETVERSIONNUMBERSSTRING"] = [](TNativeCall& c) {
    DWORD ms = 0, ls = 0;
    bool ok = GetVersionNumbers(c.Str(0), ms, ls);
    if (ok) {
      char buf[64];
      // Each 32-bit half packs two 16-bit numbers, the more significant one on top. With ms
      // 0x00050001 and ls 0x0A280000 the text is "5.1.2600.0".
      wsprintfA(buf, "%u.%u.%u.%u", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
      c.SetVarStr(1, buf);
    }
    c.SetResultBool(ok);
    return true;
  };

  impls["LOADSTRINGFROMFILE"] = [](TNativeCall& c) {
    try {
      TFile f(c.Str(0), FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::Read);
      uint64_t size = f.Size();
      // The limit is checked before anything is allocated and before the size is narrowed for the
      // read. The exception is caught below, so the script sees False and its variable is
      // unchanged.
      if (size > pascal::kMaxStringLength) throw Exception("Out of string space");
      std::string s(static_cast<size_t>(size), '\0');
      uint32_t got = s.empty() ? 0 : f.Read(s.data(), static_cast<uint32_t>(s.size()));
      // A read can return fewer bytes than the size measured above; cutting the string to that
      // count keeps trailing zero bytes out of the script's text.
      s.resize(got);
      c.SetVarStr(1, s);
      c.SetResultBool(true);
    } catch (const Exception&) {
      c.SetResultBool(false);
    }
    return true;
  };
  impls["LOADSTRINGSFROMFILE"] = [](TNativeCall& c) {
    try {
      TTextFileReader f(c.Str(0), FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::Read);
      std::vector<std::string> lines;
      size_t total = 0;
      while (!f.AtEnd()) {
        lines.push_back(f.ReadLine());
        total += lines.back().size();
        // Checked after every line, so an oversized file is given up early. The total counts the
        // characters of the lines as returned, and the script's array is assigned only once the
        // whole file has been read.
        if (lines.size() > pascal::kMaxArrayLength || total > pascal::kMaxStringLength) throw Exception("Out of memory");
      }
      c.SetVarStrArray(1, lines);
      c.SetResultBool(true);
    } catch (const Exception&) {
      c.SetResultBool(false);
    }
    return true;
  };
  // Shared by both save functions. Appending opens or creates the file and must move to the end,
  // since a newly opened file is positioned at 0 and writing there would overwrite its beginning.
  // Without append the old contents are discarded on opening.
  auto openForSave = [](const std::string& name, bool append) {
    auto f = std::make_unique<TFile>(name, append ? FileCreateMode::OpenAlways : FileCreateMode::CreateAlways,
                                     FileAccessMode::Write, FileShareMode::None);
    if (append) f->SeekToEnd();
    return f;
  };
  impls["SAVESTRINGTOFILE"] = [openForSave](TNativeCall& c) {
    try {
      auto f = openForSave(c.Str(0), c.Bool(2));
      const std::string s = c.Str(1);
      // Only the write is skipped for an empty string; the file has already been created or
      // emptied by then, and the result is still True.
      if (!s.empty()) f->Write(s.data(), static_cast<uint32_t>(s.size()));
      c.SetResultBool(true);
    } catch (const Exception&) {
      c.SetResultBool(false);
    }
    return true;
  };
  impls["SAVESTRINGSTOFILE"] = [openForSave](TNativeCall& c) {
    try {
      auto f = openForSave(c.Str(0), c.Bool(2));
      std::string all;
      // Each line gets its own line break, the last one included: the lines "a" and "b" become the
      // six bytes "a\r\nb\r\n". An empty array adds nothing.
      for (const std::string& line : c.StrArray(1)) all += line + "\r\n";
      if (!all.empty()) f->Write(all.data(), static_cast<uint32_t>(all.size()));
      c.SetResultBool(true);
    } catch (const Exception&) {
      c.SetResultBool(false);
    }
    return true;
  };

  // One table is shared by the three find functions below through the captured pointer, and it
  // goes away with the last of the handlers.
  auto finds = std::make_shared<TFindTable>();
  impls["FINDFIRST"] = [finds](TNativeCall& c) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(c.Str(0).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
      // A failed search leaves token 0 in the record, so a later FINDNEXT or FINDCLOSE on it finds
      // no entry.
      c.SetVarField(1, 4, pascal::MakeInt(0));
      c.SetResultBool(false);
      return true;
    }
    uint32_t token = finds->next++;
    // After token 4294967295 the counter wraps to 0, which is reserved, so numbering starts again
    // at 1.
    if (finds->next == 0) finds->next = 1;
    finds->open[token] = TFindHandle(h);
    FillFindRec(c, 1, fd, token);
    c.SetResultBool(true);
    return true;
  };
  impls["FINDNEXT"] = [finds](TNativeCall& c) {
    auto it = finds->open.find(static_cast<uint32_t>(c.Field(0, 4).i));
    WIN32_FIND_DATAA fd;
    // A token that is not in the table gives False before the system is called, because the lookup
    // is tested first.
    bool ok = it != finds->open.end() && FindNextFileA(it->second.Get(), &fd);
    if (ok) FillFindRec(c, 0, fd, it->first);
    c.SetResultBool(ok);
    return true;
  };
  impls["FINDCLOSE"] = [finds](TNativeCall& c) {
    // Erasing a number that is not in the table does nothing, so closing a record twice has no
    // further effect.
    finds->open.erase(static_cast<uint32_t>(c.Field(0, 4).i));
    c.SetVarField(0, 4, pascal::MakeInt(0));
    return true;
  };
}

}  // namespace orvo
