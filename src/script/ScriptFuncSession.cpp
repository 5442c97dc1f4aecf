// The wizard pages and forms, the standard dialogs, message boxes, temporary
// files, the session's state and the wizard's choices, messages, casts and the
// exception helpers.
#include <windows.h>

#include <shlobj.h>

#include "base/Exception.h"
#include "base/PathFunc.h"
#include "base/StrFormat.h"
#include "base/StringFunc.h"
#include "script/ScriptFunctions.h"
#include "win/GdiObjects.h"
#include "wizard/BrowseFunc.h"
#include "wizard/SetupForm.h"

namespace orvo {
namespace {

using pascal::TNativeCall;
using THost = std::shared_ptr<TScriptHost>;

// Converts from the system's ANSI code page, first measuring and then filling. Passing the length
// explicitly keeps zero bytes inside the text and leaves the terminator out of the count. The
// empty case returns early because the API treats a length of 0 as an error.
std::wstring Wide(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// The way back from Wide, used on what the dialogs return. Characters that the ANSI code page
// lacks are replaced by its default character or a similar one, so a round trip need not restore
// the text.
std::string Ansi(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// The base units of the active language's dialog font, measured once.
void BaseUnits(int& x, int& y) {
  // Zero means not measured yet. The fallback below also fills both numbers, so a failed
  // measurement is not repeated, and a font setting changed after the first call has no effect
  // here.
  static int bx = 0, by = 0;
  if (!bx) {
    const TDialogFontSetting& f = DialogFontSetting();
    TWindowDC dc;
    // Turns points into pixels: size 8 at 96 dpi gives 8 * 96 / 72, rounded to 11. The minus sign
    // makes CreateFontW take it as the character height without the internal leading.
    THFont font(CreateFontW(-MulDiv(f.Size, GetDeviceCaps(dc.Get(), LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                            DEFAULT_CHARSET, 0, 0, DEFAULT_QUALITY, DEFAULT_PITCH, f.Name.c_str()));
    TSetupForm::MeasureBaseUnits(font ? font.Get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), bx, by);
    // With 6 and 13, the divisors used by SCALEX and SCALEY, a failed measurement makes both
    // return their argument unscaled.
    if (bx <= 0 || by <= 0) bx = 6, by = 13;
  }
  x = bx;
  y = by;
}

// The page factories, the forms and the form objects need the script classes
// of the wizard, which this build does not register yet.
pascal::TNativeHandler WaitsForScriptClasses(const char* name) {
  // The lambda keeps the pointer and not a copy of the text, so the name has to outlive the
  // handler. The string literals in AddSessionScriptFunctions do.
  return [name](TNativeCall&) -> bool {
    throw Exception(Format("\"%s\" is not available in this build: the script wizard pages and forms are not "
                           "registered yet",
                           name));
  };
}

// Reads the zero-terminated text at `address` only through committed,
// readable memory, so a wrong address gives an error instead of a crash.
std::string TextAt(uintptr_t address) {
  std::string s;
  if (!address) return s;
  const char* p = reinterpret_cast<const char*>(address);
  // Each round checks the memory region that holds p and then reads to its end. Text that runs on
  // into the next region continues there only after that one has passed the same test.
  for (;;) {
    MEMORY_BASIC_INFORMATION mbi;
    if (!VirtualQuery(p, &mbi, sizeof mbi) || mbi.State != MEM_COMMIT ||
        (mbi.Protect & (PAGE_NOACCESS | PAGE_GUARD)) ||
        !(mbi.Protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                         PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)))
      throw Exception(Format("CastIntegerToString: no readable text at address %u", static_cast<unsigned>(address)));
    const char* end = static_cast<const char*>(mbi.BaseAddress) + mbi.RegionSize;
    for (; p < end; ++p) {
      if (!*p) return s;
      s += *p;
      // Bounds the scan when the address points at data that has no zero byte for a long stretch.
      if (s.size() > pascal::kMaxStringLength) throw Exception("Out of string space");
    }
  }
}

}  // namespace

// Binds the session functions mostly as thin wrappers: they convert the arguments, ask the host
// and convert the answer. The host is captured by value and so lives as long as the handlers. What
// a call returns follows the host's state at that moment, as nothing is cached here apart from the
// base units.
void AddSessionScriptFunctions(scriptapi::TScriptImplementations& impls, THost host) {
  // These entries are placeholders that raise an error when called. A binding whose addFunctions
  // replaces them has to run after this function, or the loop would overwrite its versions.
  for (const char* name : {"PAGEFROMID", "CREATECUSTOMPAGE", "CREATEINPUTQUERYPAGE", "CREATEINPUTOPTIONPAGE",
                           "CREATEINPUTDIRPAGE", "CREATEINPUTFILEPAGE", "CREATEOUTPUTMSGPAGE",
                           "CREATEOUTPUTMSGMEMOPAGE", "CREATEOUTPUTPROGRESSPAGE", "CREATECUSTOMFORM", "WIZARDFORM",
                           "MAINFORM"})
    impls[name] = WaitsForScriptClasses(name);
  impls["SCALEX"] = [](TNativeCall& c) {
    int x, y;
    BaseUnits(x, y);
    // Scales a width designed for a base unit of 6 pixels to the active font, rounding to the
    // nearest pixel. With a measured unit of 8, a width of 100 becomes 133.
    c.SetResultInt(MulDiv(static_cast<int>(c.Int(0)), x, 6));
    return true;
  };
  impls["SCALEY"] = [](TNativeCall& c) {
    int x, y;
    BaseUnits(x, y);
    // Heights use 13 as their design unit: with a measured unit of 16, a height of 100 becomes
    // 123.
    c.SetResultInt(MulDiv(static_cast<int>(c.Int(0)), y, 13));
    return true;
  };

  impls["BROWSEFORFOLDER"] = [host](TNativeCall& c) {
    // The script's variable supplies the starting folder and receives the chosen one. The dialog
    // works on the wide copy, so after a cancel the variable still holds its old text.
    std::wstring dir = Wide(c.Str(1));
    bool ok = BrowseForFolder(Wide(c.Str(0)), dir, host->OwnerWindow(), c.Bool(2));
    if (ok) c.SetVarStr(1, Ansi(dir));
    c.SetResultBool(ok);
    return true;
  };
  impls["GETOPENFILENAME"] = [host](TNativeCall& c) {
    std::wstring file = Wide(c.Str(1));
    bool ok = NewGetOpenFileName(Wide(c.Str(0)), file, Wide(c.Str(2)), Wide(c.Str(3)), Wide(c.Str(4)),
                                 host->OwnerWindow());
    if (ok) c.SetVarStr(1, Ansi(file));
    c.SetResultBool(ok);
    return true;
  };
  impls["MSGBOX"] = [host](TNativeCall& c) {
    c.SetResultInt(host->MsgBox(c.Str(0), static_cast<int>(c.Int(1)), static_cast<int>(c.Int(2)), false, 0));
    return true;
  };
  impls["SUPPRESSIBLEMSGBOX"] = [host](TNativeCall& c) {
    // The same host call as MSGBOX, but with true and the script's fourth argument where that one
    // passes false and 0.
    c.SetResultInt(host->MsgBox(c.Str(0), static_cast<int>(c.Int(1)), static_cast<int>(c.Int(2)), true,
                                static_cast<int>(c.Int(3))));
    return true;
  };
  impls["EXTRACTTEMPORARYFILE"] = [host](TNativeCall& c) {
    // By file name only: whatever the script passes, the file lands directly in
    // the temporary directory, so "..\" or a path cannot take it elsewhere.
    const std::string name = c.Str(0);
    const std::string base = ExtractFileName(name, host->LeadBytes());
    // A name with a path is refused, not shortened: "sub\a.txt" yields "a.txt", which differs from
    // the input and raises the error. The colon test also stops names such as "a.txt:b", which
    // NTFS would take as a stream of a.txt.
    if (base != name || base.empty() || base == "." || base == ".." || base.find(':') != std::string::npos)
      throw Exception(Format("ExtractTemporaryFile: \"%s\" is not a file name", name.c_str()));
    host->ExtractTemporaryFile(base);
    return true;
  };

  impls["ACTIVELANGUAGE"] = [host](TNativeCall& c) { c.SetResultStr(host->ActiveLanguage()); return true; };
  impls["ISCOMPONENTSELECTED"] = [host](TNativeCall& c) { c.SetResultBool(host->IsComponentSelected(c.Str(0))); return true; };
  impls["ISTASKSELECTED"] = [host](TNativeCall& c) { c.SetResultBool(host->IsTaskSelected(c.Str(0))); return true; };
  impls["EXPANDCONSTANT"] = [host](TNativeCall& c) { c.SetResultStr(host->ExpandConstant(c.Str(0))); return true; };
  impls["EXPANDCONSTANTEX"] = [host](TNativeCall& c) {
    c.SetResultStr(host->ExpandConstantEx(c.Str(0), c.Str(1), c.Str(2)));
    return true;
  };
  impls["EXITSETUPMSGBOX"] = [host](TNativeCall& c) { c.SetResultBool(host->ExitSetupMsgBox()); return true; };
  impls["GETSHELLFOLDER"] = [host](TNativeCall& c) {
    int64_t id = c.Int(1);
    // Only the numbers 0 to 10 reach the host; any other gives an empty string.
    c.SetResultStr(id >= 0 && id <= 10 ? host->ShellFolder(c.Bool(0), static_cast<int>(id)) : std::string());
    return true;
  };
  impls["GETSHELLFOLDERBYCSIDL"] = [host](TNativeCall& c) {
    using TSHGetFolderPathA = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);
    // Only asks for a shell32.dll that is already loaded, so there is no reference to release. If
    // the module or the function is not there, the result is an empty string.
    HMODULE shell = GetModuleHandleA("shell32.dll");
    auto fn = shell ? reinterpret_cast<TSHGetFolderPathA>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathA")))
                    : nullptr;
    char buf[MAX_PATH + 1] = {};
    // With the flag set Windows creates the folder if it is missing. Without it a valid but
    // missing folder returns S_FALSE, which the comparison with S_OK below turns into an empty
    // string.
    int csidl = static_cast<int>(c.Int(0)) | (c.Bool(1) ? CSIDL_FLAG_CREATE : 0);
    std::string path;
    if (fn && fn(nullptr, csidl, nullptr, 0, buf) == S_OK) path = RemoveBackslashUnlessRoot(buf, host->LeadBytes());
    c.SetResultStr(path);
    return true;
  };
  impls["GETFULLWINVERSION"] = [](TNativeCall& c) {
    OSVERSIONINFOA vi{};
    // The size must be set before the call, as Windows uses it to tell which version of the
    // structure it was given.
    vi.dwOSVersionInfoSize = sizeof vi;
    GetVersionExA(&vi);
    int sp = 0;
    const char* csd = vi.szCSDVersion;
    // "Service Pack" has 12 characters, so for "Service Pack 3" the number is read from " 3"; atoi
    // skips the blank and gives 3. Without that text the result stays 0.
    if (const char* p = strstr(csd, "Service Pack")) sp = atoi(p + 12);
    c.SetVarInt(0, static_cast<int32_t>(vi.dwMajorVersion));
    c.SetVarInt(1, static_cast<int32_t>(vi.dwMinorVersion));
    // Windows 95, 98 and Me put the major and minor version in the upper half of this field.
    // Masking turns 0x040A08AE into 2222, the plain build number.
    c.SetVarInt(2, static_cast<int32_t>(vi.dwBuildNumber & 0xFFFF));
    c.SetVarInt(3, sp);
    return true;
  };
  impls["SETUPMESSAGE"] = [host](TNativeCall& c) { c.SetResultStr(host->SetupMessage(static_cast<int>(c.Int(0)))); return true; };
  impls["BRINGTOFRONTANDRESTORE"] = [host](TNativeCall&) { host->BringToFrontAndRestore(); return true; };

  impls["WIZARDDIRVALUE"] = [host](TNativeCall& c) {
    c.SetResultStr(RemoveBackslash(host->WizardDirValue(), host->LeadBytes()));
    return true;
  };
  impls["WIZARDGROUPVALUE"] = [host](TNativeCall& c) {
    c.SetResultStr(RemoveBackslash(host->WizardGroupValue(), host->LeadBytes()));
    return true;
  };
  impls["WIZARDNOICONS"] = [host](TNativeCall& c) { c.SetResultBool(host->WizardNoIcons()); return true; };
  impls["WIZARDSETUPTYPE"] = [host](TNativeCall& c) { c.SetResultStr(host->WizardSetupType(c.Bool(0))); return true; };
  impls["WIZARDSELECTEDCOMPONENTS"] = [host](TNativeCall& c) {
    c.SetResultStr(host->WizardSelectedComponents(c.Bool(0)));
    return true;
  };
  impls["WIZARDSELECTEDTASKS"] = [host](TNativeCall& c) { c.SetResultStr(host->WizardSelectedTasks(c.Bool(0))); return true; };
  impls["WIZARDSILENT"] = [host](TNativeCall& c) { c.SetResultBool(host->WizardSilent()); return true; };
  impls["ISUNINSTALLER"] = [host](TNativeCall& c) { c.SetResultBool(host->ModeState().uninstaller); return true; };
  impls["UNINSTALLSILENT"] = [host](TNativeCall& c) { c.SetResultBool(host->UninstallSilent()); return true; };
  impls["CURRENTFILENAME"] = [host](TNativeCall& c) { c.SetResultStr(host->CurrentFileName()); return true; };

  impls["CASTSTRINGTOINTEGER"] = [](TNativeCall& c) {
    // The variable gets a string of its own first, so that whatever a DLL
    // writes through the address never reaches a constant or a shared copy.
    const std::string s = c.Str(0);
    c.SetVarStr(0, s);
    // Read after SetVarStr on purpose: the address must be that of the new string, not of the one
    // the variable held before. It is good only as long as that buffer exists.
    const pascal::TValue& v = c.Arg(0);
    c.SetResultInt(v.tag == pascal::TTag::Str && v.o
                       ? static_cast<int32_t>(reinterpret_cast<uintptr_t>(pascal::StrOf(v).data()))
                       : 0);
    return true;
  };
  impls["CASTINTEGERTOSTRING"] = [](TNativeCall& c) {
    // The cast to 32 unsigned bits undoes the sign that CASTSTRINGTOINTEGER can produce, and
    // widening without sign then gives the original address. An address of 0 returns an empty
    // string.
    c.SetResultStr(TextAt(static_cast<uintptr_t>(static_cast<uint32_t>(c.Int(0)))));
    return true;
  };
  impls["SHOWEXCEPTIONMESSAGE"] = [host](TNativeCall& c) {
    // The text comes from the runtime's current exception, so this is meant to be called while a
    // script is handling one.
    host->ShowExceptionMessage(AddPeriod(c.Runtime().CurrentExceptionMessage(), host->LeadBytes()));
    return true;
  };
  impls["TERMINATED"] = [host](TNativeCall& c) { c.SetResultBool(host->Terminated()); return true; };
}

}  // namespace orvo
