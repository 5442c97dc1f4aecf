// Opens one of the engine's dialogs with sample texts, for the UI tests (which
// drive it from another process) and for screenshots. Usage:
//   orvo-uidemo DIALOG [--lang en|de] [--font NAME SIZE] [--result FILE] [options]
// DIALOG: language [--active N] | disk --dir D --file F | folder --path P
//   [--append NAME] [--newfolder NAME] [--startmenu ROOT] | checklist [--buttons] | controls
// The result ("ok ...", "cancel") is written to the result file as UTF-8.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "win/Application.h"
#include "win/StdControls.h"
#include "wizard/BitmapImage.h"
#include "wizard/NewCheckListBox.h"
#include "wizard/NewDiskForm.h"
#include "wizard/NewNotebook.h"
#include "wizard/NewProgressBar.h"
#include "wizard/NewStaticText.h"
#include "wizard/PasswordEdit.h"
#include "wizard/RichEditViewer.h"
#include "wizard/SelectFolderForm.h"
#include "wizard/SelectLanguageForm.h"

using namespace orvo;

namespace {

// Sample message texts (our own wording) in English and German.
const std::map<int, const wchar_t*> kEnglish = {
    {8, L"Pick a folder in the list, then click OK."},
    {9, L"Browse for Folder"},
    {11, L"B&rowse..."},
    {12, L"Cancel"},
    {15, L"&New Folder"},
    {19, L"OK"},
    {24, L"Setup Needs the Next Disk"},
    {77, L"The file \"%1\" was not found in \"%2\". Insert the right disk or choose another folder."},
    {116, L"&Path:"},
    {135, L"Where are the files of the next disk?"},
    {137, L"Insert disk %1 and click OK.\n\nIf the files of this disk are in another folder than the one shown below, type its path or click Browse."},
    {138, L"Choose the language to use while installing:"},
    {139, L"Setup Language"},
};
// Must hold the same ids as kEnglish: Msg does not fall back to the other table, so an id missing
// from one shows as "?" in that language. The translations need their %1 and %2 too, as Msg fills
// them in by number.
const std::map<int, const wchar_t*> kGerman = {
    {8, L"Wählen Sie einen Ordner aus der Liste und klicken Sie dann auf OK."},
    {9, L"Ordner suchen"},
    {11, L"&Durchsuchen..."},
    {12, L"Abbrechen"},
    {15, L"&Neuer Ordner"},
    {19, L"OK"},
    {24, L"Setup benötigt den nächsten Datenträger"},
    {77, L"Die Datei \"%1\" wurde in \"%2\" nicht gefunden. Legen Sie den richtigen Datenträger ein oder wählen Sie einen anderen Ordner."},
    {116, L"&Pfad:"},
    {135, L"Wo liegen die Dateien des nächsten Datenträgers?"},
    {137, L"Legen Sie Datenträger %1 ein und klicken Sie auf OK.\n\nWenn die Dateien dieses Datenträgers in einem anderen als dem unten angezeigten Ordner liegen, geben Sie dessen Pfad ein oder klicken Sie auf Durchsuchen."},
    {138, L"Wählen Sie die Sprache, die während der Installation verwendet werden soll:"},
    {139, L"Setup-Sprache auswählen"},
};

bool g_german = false;

// Puts args[0] in place of every %1, args[1] in place of every %2, and so on; Msg(137, {L"2"})
// starts with "Insert disk 2 and click OK." An id missing from the table gives "?", which shows in
// the dialog instead of stopping the program. Placeholders without an argument stay as they are.
std::wstring Msg(int id, const std::vector<std::wstring>& args = {}) {
  const auto& table = g_german ? kGerman : kEnglish;
  auto it = table.find(id);
  std::wstring s = it == table.end() ? L"?" : it->second;
  for (size_t i = 0; i < args.size(); ++i) {
    std::wstring key = L"%" + std::to_wstring(i + 1);
    for (size_t p; (p = s.find(key)) != std::wstring::npos;) s.replace(p, key.size(), args[i]);
  }
  return s;
}

struct TArgs {
  std::vector<std::wstring> list;
  // Returns the argument right after the first one equal to name. A name in last place has no
  // value and gives def. Writing i + 1 < size(), not i < size() - 1, keeps the unsigned count from
  // wrapping round on an empty list.
  std::wstring Get(const std::wstring& name, const std::wstring& def = L"") const {
    for (size_t i = 0; i + 1 < list.size(); ++i)
      if (list[i] == name) return list[i + 1];
    return def;
  }
  bool Has(const std::wstring& name) const {
    for (const auto& a : list)
      if (a == name) return true;
    return false;
  }
};

std::wstring g_resultFile;

// Replaces the whole file each time, so the last call decides what the reader finds. Binary mode
// keeps the UTF-8 bytes free of line end translation.
void WriteResult(const std::wstring& text) {
  if (g_resultFile.empty()) return;
  std::string utf8 = WideToUtf8(text);
  if (FILE* f = _wfopen(g_resultFile.c_str(), L"wb")) {
    fwrite(utf8.data(), 1, utf8.size(), f);
    fclose(f);
  }
}

// For screenshots: opens the first combo box of the active dialog once it shows.
void CALLBACK DropDownTimer(HWND, UINT, UINT_PTR id, DWORD) {
  // While the thread has no active window yet, the timer is left running and the next tick, 300 ms
  // later, tries again.
  HWND active = GetActiveWindow();
  if (!active) return;
  // The id is the one Windows made up, as SetTimer was called without a window. Stopping the timer
  // here makes the list open once.
  KillTimer(nullptr, id);
  HWND combo = FindWindowExW(active, nullptr, L"COMBOBOX", nullptr);
  if (combo) SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
}

void RunLanguage(const TArgs& a) {
  // Has to be started before AskForLanguage, which returns once the dialog is closed; the tick
  // arrives through the message loop that runs meanwhile.
  if (a.Has(L"--dropdown")) SetTimer(nullptr, 0, 300, &DropDownTimer);
  // Not the order shown: the dialog sorts the names, while --active counts in this list, so
  // --active 1 preselects Deutsch. The last entry names code page 1251 and is left out of the
  // combo box where that is not the system's.
  std::vector<TLanguageChoice> langs = {
      {L"English", 0}, {L"Deutsch", 0}, {L"\u65E5\u672C\u8A9E", 0}, {L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439", 1251}};
  int chosen = -1;
  bool ok = AskForLanguage(langs, _wtoi(a.Get(L"--active", L"0").c_str()), [](int id) { return Msg(id); }, chosen);
  WriteResult(ok ? L"ok " + std::to_wstring(chosen) : L"cancel");
}

void RunDisk(const TArgs& a) {
  TDiskPromptContext ctx;
  ctx.Message = [](int id, const std::vector<std::wstring>& args) { return Msg(id, args); };
  // True lets the dialog close as cancelled; after No it stays open. The active window owns the
  // box, so the dialog takes no input until the question is answered.
  ctx.ConfirmExit = [] {
    return MessageBoxW(GetActiveWindow(), L"Setup is not complete. Exit Setup?", L"Exit Setup",
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
  };
  ctx.ShowError = [](const std::wstring& text) { MessageBoxW(GetActiveWindow(), text.c_str(), L"Setup", MB_OK | MB_ICONSTOP); };
  // Goes in as the folder to start with and comes back as the one accepted, so the result is built
  // from it after the call.
  std::wstring folder = a.Get(L"--dir");
  bool ok = AskForDisk(ctx, 2, a.Get(L"--file", L"setup-2.bin"), folder);
  WriteResult(ok ? L"ok " + folder : L"cancel");
}

void RunFolder(const TArgs& a) {
  TSelectFolderContext ctx;
  ctx.Message = [](int id) { return Msg(id); };
  // Refuses a name that holds a character Windows forbids in file names: "Orvo 2" passes, "a:b"
  // does not.
  ctx.CheckDirName = [](const std::wstring& n) { return n.find_first_of(L"\\/:*?\"<>|") == std::wstring::npos; };
  ctx.CheckGroupName = ctx.CheckDirName;
  std::wstring path = a.Get(L"--path");
  TStartMenuPaths sm;
  std::wstring root = a.Get(L"--startmenu");
  // Without --startmenu the dialog gets a null pointer instead of sm. With a root of D:\sm,
  // UserStartup becomes D:\sm\User\Programs\Startup; the startup paths build on the two set just
  // before them.
  if (!root.empty()) {
    sm.UserPrograms = root + L"\\User\\Programs";
    sm.CommonPrograms = root + L"\\Common\\Programs";
    sm.UserStartup = sm.UserPrograms + L"\\Startup";
    sm.CommonStartup = sm.CommonPrograms + L"\\Startup";
  }
  // Both options feed the last argument and the flag tells them apart: --append Orvo passes true
  // and "Orvo", --newfolder Orvo passes false and "Orvo". If both have a value, that of --append
  // wins.
  bool ok = ShowSelectFolderDialog(ctx, root.empty() ? nullptr : &sm, a.Has(L"--append"), path,
                                   a.Get(L"--append", a.Get(L"--newfolder")));
  WriteResult(ok ? L"ok " + path : L"cancel");
}

// One digit per row, top to bottom, from the numeric value of its state, which has to stay below
// 10. The list starts as 121011000: the 2 is Help files, with one of its two children checked, and
// the fifth digit is the Skins group row.
std::wstring States(TNewCheckListBox* list) {
  std::wstring s;
  for (int i = 0; i < list->ItemCount(); ++i) s += static_cast<wchar_t>(L'0' + static_cast<int>(list->State(i)));
  return s;
}

void RunCheckList(const TArgs& a) {
  TSetupForm form(nullptr);
  form.SetName(L"CheckListForm");
  form.SetCaption(g_german ? L"Komponenten auswählen" : L"Select Components");
  form.SetClientSize(320, 229);
  auto* list = new TNewCheckListBox(&form);
  list->SetName(L"ComponentsList");
  list->SetBounds(8, 8, 304, 177);
  bool buttons = a.Has(L"--buttons");
  list->SetWantTabs(buttons);
  // Accelerators mean something in button mode only; list mode shows captions as they are.
  auto cap = [buttons](const wchar_t* s) {
    std::wstring c = s;
    if (!buttons) c.erase(std::remove(c.begin(), c.end(), L'&'), c.end());
    return c;
  };
  list->SetParent(&form);
  auto* ok = new TButton(&form);
  ok->SetName(L"OKButton");
  ok->SetCaption(Msg(19));
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  ok->SetBounds(237, 197, 75, 23);
  ok->SetParent(&form);
  form.InitializeFont();
  form.Center();
  // The tests address rows by index, from 0 here to 8 for the last, so a row added in between
  // shifts their numbers. This one is checked but disabled: a click leaves it as it is.
  list->AddCheckBox(cap(L"&Program files"), L"12.4 MB", 0, true, false, false, true, nullptr);
  // Passed as unchecked, yet it ends up partly checked, because of its level 1 children English
  // help is checked and German help is not.
  list->AddCheckBox(cap(L"&Help files"), L"3.1 MB", 0, false, true, false, true, nullptr);
  list->AddCheckBox(cap(L"&English help"), L"1.6 MB", 1, true, true, false, true, nullptr);
  list->AddCheckBox(cap(L"&German help (Deutsch)"), L"1.5 MB", 1, false, true, false, true, nullptr);
  list->AddGroup(L"Skins", L"", 0, nullptr);
  list->AddRadioButton(cap(L"&Classic"), L"", 1, true, true, nullptr);
  list->AddRadioButton(cap(L"&Modern"), L"", 1, false, true, nullptr);
  list->AddCheckBox(cap(L"A long caption that has to wrap onto a second line because the list is not wide enough"), L"",
                    0, false, true, false, true, nullptr);
  list->AddCheckBox(cap(L"E&xtras (not available)"), L"", 0, false, false, false, true, nullptr);
  int clicks = 0;
  // Attached after the rows are in, so nothing from filling the list can be counted.
  list->OnClickCheck = [&](TObject*) { ++clicks; };
  int r = form.ShowModal();
  WriteResult((r == mrOk ? L"ok " : L"cancel ") + States(list) + L" " + std::to_wstring(clicks));
}

void RunControls(const TArgs& a) {
  TSetupForm form(nullptr);
  form.SetName(L"ControlsForm");
  form.SetCaption(L"Orvo Setup controls");
  form.SetClientSize(380, 260);
  auto* nb = new TNewNotebook(&form);
  nb->SetName(L"Notebook");
  nb->SetBounds(8, 8, 364, 212);
  nb->SetParent(&form);
  auto* p1 = new TNewNotebookPage(&form);
  p1->SetName(L"Page1");
  p1->SetNotebook(nb);
  auto* p2 = new TNewNotebookPage(&form);
  p2->SetName(L"Page2");
  p2->SetNotebook(nb);

  auto* image = new TBitmapImage(&form);
  image->SetName(L"StopImage");
  image->SetBounds(0, 0, 48, 48);
  image->SetParent(p1);
  auto* label = new TNewStaticText(&form);
  label->SetName(L"InfoLabel");
  label->SetCaption(L"Sized to fit: \u00E4\u00F6\u00FC \u65E5\u672C\u8A9E");
  label->SetBounds(60, 0, 300, 14);
  label->SetParent(p1);
  auto* wrap = new TNewStaticText(&form);
  wrap->SetName(L"WrapLabel");
  wrap->SetWordWrap(true);
  wrap->SetBounds(60, 20, 300, 14);
  wrap->SetCaption(L"This one wraps its words at its width, and grows to hold every line of its caption.");
  wrap->SetParent(p1);
  auto* pwLabel = new TNewStaticText(&form);
  pwLabel->SetName(L"PasswordLabel");
  pwLabel->SetCaption(L"Pass&word:");
  pwLabel->SetBounds(0, 60, 80, 14);
  pwLabel->SetParent(p1);
  auto* pw = new TPasswordEdit(&form);
  pw->SetName(L"PasswordEdit");
  pw->SetBounds(0, 76, 170, 21);
  pw->SetText(L"secret");
  pw->SetParent(p1);
  // Possible once the edit exists: Alt+W, from the label's caption, then moves the focus to the
  // edit.
  pwLabel->SetFocusControl(pw);
  auto* check = new TCheckBox(&form);
  check->SetName(L"Check");
  check->SetCaption(L"&Desktop icon");
  check->SetBounds(190, 76, 170, 17);
  check->SetParent(p1);
  auto* combo = new TComboBox(&form);
  combo->SetName(L"Combo");
  combo->SetStyle(csDropDownList);
  combo->SetBounds(0, 108, 170, 21);
  combo->SetParent(p1);
  combo->AddItem(L"Full installation");
  combo->AddItem(L"Compact installation");
  combo->SetItemIndex(0);
  auto* r1 = new TRadioButton(&form);
  r1->SetName(L"Radio1");
  r1->SetCaption(L"I &accept");
  r1->SetBounds(190, 100, 170, 17);
  r1->SetParent(p1);
  auto* r2 = new TRadioButton(&form);
  r2->SetName(L"Radio2");
  r2->SetCaption(L"I do &not accept");
  r2->SetBounds(190, 120, 170, 17);
  r2->SetChecked(true);
  r2->SetParent(p1);
  auto* bar = new TNewProgressBar(&form);
  bar->SetName(L"ProgressBar");
  bar->SetBounds(0, 150, 360, 16);
  bar->SetParent(p1);
  bar->SetPosition(40);
  auto* bevel = new TBevel(&form);
  bevel->SetShape(bsTopLine);
  bevel->SetBounds(0, 180, 360, 2);
  bevel->SetParent(p1);
  auto* shape = new TShape(&form);
  shape->SetShape(stEllipse);
  shape->SetBrushColor(0x40C040);
  shape->SetBounds(0, 188, 20, 20);
  shape->SetParent(p1);

  auto* viewer = new TRichEditViewer(&form);
  viewer->SetName(L"Viewer");
  viewer->SetScrollBars(ssVertical);
  viewer->SetBounds(0, 0, 364, 212);
  viewer->SetParent(p2);
  viewer->OpenLinks = false;

  auto* next = new TButton(&form);
  next->SetName(L"PageButton");
  next->SetCaption(L"&Next page");
  next->SetBounds(216, 228, 75, 23);
  next->SetParent(&form);
  auto* ok = new TButton(&form);
  ok->SetName(L"OKButton");
  ok->SetCaption(Msg(19));
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  ok->SetBounds(297, 228, 75, 23);
  ok->SetParent(&form);
  form.InitializeFont();
  form.Center();
  image->LoadFromResource(L"STOPIMAGE");
  image->SetReplaceColor(clBlue);
  image->SetReplaceWithColor(form.Color());
  nb->SetActivePage(p1);
  next->OnClick = [&](TObject*) { nb->SetActivePage(nb->FindNextPage(nb->ActivePage(), true)); };
  form.Handle();
  viewer->SetRTFText(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 {\\b Rich text} viewer with a link: "
      "http://127.0.0.1/ui/0/ \\par Second paragraph in {\\i italics}.\\par}");
  int r = form.ShowModal();
  // The order of the fields is fixed: outcome, password text, combo index, check box as 0 or 1,
  // link. With the link last, a test can compare just the front, such as "ok typed 0 1 ".
  WriteResult((r == mrOk ? L"ok " : L"cancel ") + pw->Text() + L" " + std::to_wstring(combo->ItemIndex()) + L" " +
              std::to_wstring(check->Checked()) + L" " + viewer->LastOpenedLink());
}

}  // namespace

// Exit codes: 0 when the dialog ran, whether it was accepted or cancelled, 2 for a missing or
// unknown dialog name, 3 after an exception.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  TArgs a;
  for (int i = 1; i < argc; ++i) a.list.push_back(argv[i]);
  LocalFree(argv);
  if (a.list.empty()) return 2;
  g_resultFile = a.Get(L"--result");
  g_german = a.Get(L"--lang") == L"de";
  std::wstring font = a.Get(L"--font");
  if (!font.empty()) {
    DialogFontSetting().Name = font;
    // Get returns a single value, the name, so the size two places after --font needs its own
    // search. If nothing follows the name, the size keeps its default.
    for (size_t i = 0; i + 2 < a.list.size(); ++i)
      if (a.list[i] == L"--font") DialogFontSetting().Size = _wtoi(a.list[i + 2].c_str());
  }
  TApplication& app = TApplication::Instance();
  app.Initialize();
  app.SetTitle(L"Orvo Setup");
  int code = 0;
  // Rethrowing gives access to the type: a std::exception adds its text to the result, anything
  // else leaves the bare word.
  app.OnException = [&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      WriteResult(L"exception " + Utf8ToWide(ex.what()));
    } catch (...) {
      WriteResult(L"exception");
    }
    // Not reset later, so the exit code still tells of the exception if a normal result is written
    // over its text.
    code = 3;
  };
  try {
    const std::wstring& d = a.list[0];
    if (d == L"language") RunLanguage(a);
    else if (d == L"disk") RunDisk(a);
    else if (d == L"folder") RunFolder(a);
    else if (d == L"checklist") RunCheckList(a);
    else if (d == L"controls") RunControls(a);
    else return 2;
  } catch (...) {
    app.HandleException(std::current_exception());
  }
  app.Finalize();
  return code;
}
