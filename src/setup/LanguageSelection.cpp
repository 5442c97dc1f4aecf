/*
 * Picks a setup language and makes it the active one. A choice can come from the command line,
 * from detection, from the dialog or from a caller with an index, and each ends in
 * ActivateLanguage, which updates the shared session values: messages, captions, title, texts and
 * type names. The language entries must be loaded first, and ActiveLanguage must be -1 for new
 * data, because activating the current index does nothing.
 */
#include "setup/LanguageSelection.h"

#include <windows.h>

#include "base/StringFunc.h"
#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "setup/MsgBox.h"
#include "setup/SetupSession.h"
#include "win/Application.h"
#include "win/HandleTypes.h"
#include "win/RegistryFunc.h"
#include "wizard/SelectLanguageForm.h"

namespace orvo {

namespace {

// Message and parameter that ActivateLanguage posts to the loader's window, with the language
// index as the last argument.
constexpr UINT kLoaderNotifyMessage = 0x496;
constexpr WPARAM kLoaderNotifyLanguage = 10001;

// A hexadecimal registry value ("00000409"); 0 when it does not parse.
uint16_t ReadHexLanguage(HKEY root, const char* subkey, const char* value) {
  HKEY opened;
  if (::RegOpenKeyExA(root, subkey, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return 0;
  TRegKey key(opened);
  std::string text;
  if (!RegQueryStringValue(key.Get(), value, text) || text.empty()) return 0;
  uint32_t v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return 0;
    v = v * 16 + d;
    // Stops long before the next multiplication could overflow. Up to 24 bits pass, and the cast
    // keeps the low 16: "00000409" and "00010409" both give 0x0409.
    if (v > 0xFFFFFFu) return 0;
  }
  return static_cast<uint16_t>(v);
}

}  // namespace

uint16_t DetectLanguageID(unsigned method) {
  if (method == ldUILanguage) {
    using Fn = LANGID(WINAPI*)();
    HMODULE kernel32 = ::GetModuleHandleA("kernel32.dll");
    // Looked up at run time because older Windows versions lack this function, and a direct import
    // would keep the program from starting there. The registry values below stand in for it.
    auto fn = kernel32 ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(kernel32, "GetUserDefaultUILanguage")))
                       : nullptr;
    if (fn) return fn();
    if (WindowsVersion.IsNT) return ReadHexLanguage(HKEY_USERS, ".DEFAULT\\Control Panel\\International", "Locale");
    return ReadHexLanguage(HKEY_CURRENT_USER, "Control Panel\\Desktop\\ResourceLocale", "");
  }
  if (method == ldLocale) return ::GetUserDefaultLangID();
  return 0;
}

int FindLanguageEntryByID(uint16_t id) {
  if (id == 0) return -1;
  const auto& langs = SetupData.LanguageEntries;
  // The exact match needs a full pass of its own. With entries 0x0809 and 0x0409, id 0x0409 finds
  // the second, while 0x0C09 has no exact match and finds the first through the shared low bits
  // 0x009.
  for (size_t i = 0; i < langs.size(); ++i)
    if (langs[i].LanguageID == id) return static_cast<int>(i);
  for (size_t i = 0; i < langs.size(); ++i)
    if ((langs[i].LanguageID & 0x3FF) == (id & 0x3FFu)) return static_cast<int>(i);
  return -1;
}

int FindLanguageEntryByName(const std::string& name) {
  const auto& langs = SetupData.LanguageEntries;
  for (size_t i = 0; i < langs.size(); ++i)
    if (SameText(langs[i].Name, name)) return static_cast<int>(i);
  return -1;
}

bool SelectLanguage() {
  const TSetupHeader& h = SetupData.Header;
  bool showDialog = h.ShowLanguageDialog == slYes;
  // A known name from the command line settles the matter, even if the header asks for the dialog.
  // An unknown name is ignored and detection goes on.
  if (!InitSwitches.Lang.empty()) {
    const int byName = FindLanguageEntryByName(InitSwitches.Lang);
    if (byName >= 0) {
      ActivateLanguage(byName);
      return false;
    }
  }
  const int byID = FindLanguageEntryByID(DetectLanguageID(h.LanguageDetectionMethod));
  if (byID >= 0) {
    ActivateLanguage(byID);
    return showDialog;
  }
  ActivateLanguage(0);
  // The automatic setting asks the user only when detection found no match.
  if (h.ShowLanguageDialog == slAuto) showDialog = true;
  return showDialog;
}

bool ShowLanguageDialog() {
  std::vector<TLanguageChoice> langs;
  for (const auto& e : SetupData.LanguageEntries) {
    TLanguageChoice c;
    // The display name is stored as UTF-16LE bytes.
    for (size_t i = 0; i + 1 < e.LanguageName.size(); i += 2)
      c.Name += static_cast<wchar_t>(static_cast<uint8_t>(e.LanguageName[i]) |
                                     (static_cast<uint8_t>(e.LanguageName[i + 1]) << 8));
    c.CodePage = e.LanguageCodePage;
    langs.push_back(c);
  }
  // Starts as the active language; the index is checked again after the dialog before it is used.
  int chosen = ActiveLanguage;
  const bool ok = AskForLanguage(langs, ActiveLanguage, [](int id) {
    return std::wstring(SetupMessagesW[id].begin(), SetupMessagesW[id].end());
  }, chosen);
  if (!ok) return false;
  if (chosen >= 0 && chosen < static_cast<int>(langs.size())) ActivateLanguage(chosen);
  return true;
}

void ActivateLanguage(int index) {
  if (index == ActiveLanguage) return;
  const TSetupLanguageEntry& entry = SetupData.LanguageEntries.at(index);
  // The message table is replaced first, then its Unicode form is rebuilt from it. The captions,
  // title and type names below all read the new texts.
  AssignSetupMessages(entry.Data);
  DecodeMessagesToUnicode();
  ActiveLanguage = index;
  ActiveLanguageEntry = entry;
  const TSetupHeader& h = SetupData.Header;
  // An entry without its own text falls back to the one in the header; the next two lines work the
  // same way.
  ActiveLicenseText = entry.LicenseText.empty() ? h.LicenseText : entry.LicenseText;
  ActiveInfoBeforeText = entry.InfoBeforeText.empty() ? h.InfoBeforeText : entry.InfoBeforeText;
  ActiveInfoAfterText = entry.InfoAfterText.empty() ? h.InfoAfterText : entry.InfoAfterText;
  SetMessageBoxCaption(mbInformation, SetupMessages[msgInformationTitle].c_str());
  SetMessageBoxCaption(mbConfirmation, SetupMessages[msgConfirmTitle].c_str());
  SetMessageBoxCaption(mbError, SetupMessages[msgErrorTitle].c_str());
  SetMessageBoxCaption(mbCriticalError, SetupMessages[msgErrorTitle].c_str());
  TApplication::Instance().SetTitle(Utf8ToWide(SetupMessages[msgSetupAppTitle]));
  for (auto& type : SetupData.TypeEntries) {
    switch (type.Typ) {
      case ttDefaultFull: type.Description = SetupMessages[msgFullInstallation]; break;
      case ttDefaultCompact: type.Description = SetupMessages[msgCompactInstallation]; break;
      case ttDefaultCustom: type.Description = SetupMessages[msgCustomInstallation]; break;
      default: break;
    }
  }
  // Posted rather than sent, so setup does not wait for the loader to handle it.
  if (LoaderMode && LoaderWindow)
    ::PostMessageA(LoaderWindow, kLoaderNotifyMessage, kLoaderNotifyLanguage, static_cast<LPARAM>(index));
}

}  // namespace orvo
