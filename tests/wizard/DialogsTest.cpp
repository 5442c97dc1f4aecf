// The dialogs' parts in process: language choice, folder trees, the folder form.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "win/Application.h"
#include "wizard/BrowseFunc.h"
#include "wizard/FolderTreeView.h"
#include "wizard/SelectFolderForm.h"
#include "wizard/SelectLanguageForm.h"

namespace orvo {
namespace {

// A new, empty folder: process ids repeat, so a folder an earlier run left
// under the same id is never taken over.
std::wstring TempDir(const wchar_t* name) {
  // The path from GetTempPathW ends in a backslash, so the folder name can follow it directly.
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  const std::wstring stem = std::wstring(base) + L"orvo-ui-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
  for (int n = 1;; ++n) {
    const std::wstring dir = stem + L"-" + std::to_wstring(n);
    // Only a name that is already taken leads to the next number. With any other error the name is
    // returned without a folder behind it, since trying further numbers could go on for ever.
    if (CreateDirectoryW(dir.c_str(), nullptr) || GetLastError() != ERROR_ALREADY_EXISTS) return dir;
  }
}

TEST(LanguageDialog, NoDialogWithFewerThanTwoChoices) {
  // The results are indexes into this list. Code page 0 fits every system, so English is offered
  // even when it is not the active language; the others need the system's code page or to be
  // active.
  const std::vector<TLanguageChoice> langs = {{L"English", 0}, {L"Cyrillic", 1251}, {L"Greek", 1253}};
  EXPECT_EQ(LanguagesToOffer(langs, 0, 1252), (std::vector<int>{0}));
  EXPECT_EQ(LanguagesToOffer(langs, 1, 1252), (std::vector<int>{0, 1}));  // the active one always
  EXPECT_EQ(LanguagesToOffer(langs, 0, 1251), (std::vector<int>{0, 1}));
  // On a system whose code page is 1251 both languages would be offered, and the call would wait
  // for an answer in a real dialog.
  if (GetACP() != 1251) {
    // -1 is no valid index, so finding 0 afterwards proves that the call stored its choice.
    int chosen = -1;
    // Returns at once: no window is shown for a single choice.
    EXPECT_TRUE(AskForLanguage({{L"English", 0}, {L"Cyrillic", 1251}}, 0, [](int) { return L"x"; }, chosen));
    EXPECT_EQ(chosen, 0);
  }
}

// ---- folder trees, in process

class FolderTree : public ::testing::Test {
protected:
  void SetUp() override {
    TApplication::Instance().Initialize();
    root = TempDir(L"tree");
    // CreateDirectoryW makes one level at a time, so each parent stands before its children. The
    // mixed case of the names matters to the sorting test.
    for (const wchar_t* d : {L"\\Apps", L"\\Apps\\Orvo", L"\\Apps\\beta", L"\\Apps\\Alpha", L"\\Apps\\New Folder"})
      CreateDirectoryW((root + d).c_str(), nullptr);
    form = new TForm(nullptr);
    form->SetClientSize(300, 300);
    tree = new TFolderTreeView(form);
    tree->SetBounds(0, 0, 300, 300);
    tree->SetParent(form);
    form->Show();
  }
  void TearDown() override { delete form; }
  std::wstring root;
  TForm* form = nullptr;
  TFolderTreeView* tree = nullptr;
};

TEST_F(FolderTree, ListsSortedFoldersAndWalksPaths) {
  // Sorting ignores case: by character code "beta" would come last, after "Orvo".
  EXPECT_EQ(tree->ChildNames(root + L"\\Apps"), (std::vector<std::wstring>{L"Alpha", L"beta", L"New Folder", L"Orvo"}));
  int changes = 0;
  tree->OnChange = [&](TObject*) { ++changes; };
  tree->ChangeDirectory(root + L"/Apps//orvo", false);  // both separators, repeats skipped, any case
  // The directory is given in the spelling found on disk, "Orvo", not as it was typed.
  EXPECT_EQ(tree->Directory(), root + L"\\Apps\\Orvo");
  EXPECT_GT(changes, 0);
  tree->ChangeDirectory(root + L"\\Apps\\Missing\\Deeper", false);  // the walk ends at the missing part
  EXPECT_EQ(tree->Directory(), root + L"\\Apps");
  tree->ChangeDirectory(root + L"\\Apps\\Missing\\Deeper", true);  // or adds new nodes
  EXPECT_EQ(tree->Directory(), root + L"\\Apps\\Missing\\Deeper");
  // The added nodes exist in the tree only; nothing is created on disk.
  EXPECT_EQ(GetFileAttributesW((root + L"\\Apps\\Missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(tree->ChildNames(L"C:").empty(), false);
}

TEST_F(FolderTree, NewFoldersTakeTheFirstFreeNumberFromTwo) {
  tree->ChangeDirectory(root + L"\\Apps", false);
  tree->CreateNewDirectory(L"New Folder");  // "New Folder" exists on disk
  EXPECT_EQ(tree->Directory(), root + L"\\Apps\\New Folder (2)");
  // This folder is made after the tree has listed Apps, so the list of Apps checked further down
  // still lacks it.
  CreateDirectoryW((root + L"\\Apps\\New Folder (2)").c_str(), nullptr);
  CreateDirectoryW((root + L"\\Apps\\Orvo\\Fresh").c_str(), nullptr);
  tree->ChangeDirectory(root + L"\\Apps\\Orvo", false);
  tree->CreateNewDirectory(L"Fresh");
  EXPECT_EQ(tree->Directory(), root + L"\\Apps\\Orvo\\Fresh (2)");
  // The earlier new node, off the path to the selection, is gone.
  EXPECT_EQ(tree->ChildNames(root + L"\\Apps"), (std::vector<std::wstring>{L"Alpha", L"beta", L"New Folder", L"Orvo"}));
  // Alpha has no subfolders, so the wanted name is free and gets no number.
  tree->ChangeDirectory(root + L"\\Apps\\Alpha", false);
  tree->CreateNewDirectory(L"Empty");
  EXPECT_EQ(tree->Directory(), root + L"\\Apps\\Alpha\\Empty");
}

TEST_F(FolderTree, OnlyNewFoldersAreRenamedAndTheCallerMayRefuse) {
  std::vector<std::wstring> asked;
  // The handler sees the typed name before it is applied. Setting accept to false leaves the node
  // as it was.
  tree->OnRename = [&](TObject*, std::wstring& name, bool& accept) {
    asked.push_back(name);
    accept = name.find(L'?') == std::wstring::npos;
  };
  HWND w = tree->Handle();
  tree->ChangeDirectory(root + L"\\Apps\\Orvo", false);
  SendMessageW(w, WM_KEYDOWN, VK_F2, 0);  // a folder on disk: no editing
  EXPECT_EQ(TreeView_GetEditControl(w), nullptr);
  tree->CreateNewDirectory(L"Plugins");   // starts editing the new node's label
  HWND edit = TreeView_GetEditControl(w);
  ASSERT_NE(edit, nullptr);
  SetWindowTextW(edit, L"Bad?Name");
  // FALSE ends the editing and keeps the typed text, so the name goes through OnRename; TRUE would
  // cancel it.
  TreeView_EndEditLabelNow(w, FALSE);
  EXPECT_EQ(tree->Directory(), root + L"\\Apps\\Orvo\\Plugins");  // refused: the old name stays
  // A refused name does not end the node's right to be renamed: it still counts as new and F2
  // opens the editor again.
  SendMessageW(w, WM_KEYDOWN, VK_F2, 0);
  edit = TreeView_GetEditControl(w);
  ASSERT_NE(edit, nullptr);
  SetWindowTextW(edit, L"Add-ons");
  TreeView_EndEditLabelNow(w, FALSE);
  EXPECT_EQ(tree->Directory(), root + L"\\Apps\\Orvo\\Add-ons");
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"Bad?Name", L"Add-ons"}));
}

TEST_F(FolderTree, FriendlyTreeOffGivesLines) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", 0,
                            nullptr, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD zero = 0;
  RegSetValueExW(key, L"FriendlyTree", 0, REG_DWORD, reinterpret_cast<BYTE*>(&zero), 4);
  // The value must be in the registry before this tree's window is made, and it is deleted again
  // before the second tree. Both trees are locals, so they are destroyed before TearDown deletes
  // their owner, the form.
  TFolderTreeView lines(form);
  lines.SetParent(form);
  EXPECT_TRUE(GetWindowLongW(lines.Handle(), GWL_STYLE) & TVS_HASLINES);
  RegDeleteValueW(key, L"FriendlyTree");
  RegCloseKey(key);
  TFolderTreeView friendly(form);
  friendly.SetParent(form);
  LONG style = GetWindowLongW(friendly.Handle(), GWL_STYLE);
  EXPECT_FALSE(style & TVS_HASLINES);
  EXPECT_TRUE(style & TVS_SINGLEEXPAND);
}

// True writes the value 0 and false deletes the value, which means friendly mode. A failed
// assertion returns from this helper only, so the caller carries on.
void SetFriendlyTreeSetting(bool off) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", 0,
                            nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD zero = 0;
  if (off) RegSetValueExW(key, L"FriendlyTree", 0, REG_DWORD, reinterpret_cast<BYTE*>(&zero), 4);
  else RegDeleteValueW(key, L"FriendlyTree");
  RegCloseKey(key);
}

// A press on each part of a node's row, with the friendly tree on and off:
// anywhere but the button selects; in friendly mode the label, the icon and
// the indentation also expand; the button toggles without selecting.
TEST_F(FolderTree, PressesSelectAndInFriendlyModeExpand) {
  struct Case {
    bool friendly;
    UINT part;
    const char* name;
    bool selects;
    int expands;  // 1 expanded, 0 not, -1 left to the single-expand style, which expands what it selects
  };
  const Case cases[] = {
      {true, TVHT_ONITEMLABEL, "friendly label", true, 1},
      {true, TVHT_ONITEMICON, "friendly icon", true, 1},
      {true, TVHT_ONITEMINDENT, "friendly indentation", true, 1},
      {true, TVHT_ONITEMRIGHT, "friendly right of the label", true, -1},
      {true, TVHT_ONITEMBUTTON, "friendly button", false, 1},
      {false, TVHT_ONITEMLABEL, "lines label", true, 0},
      {false, TVHT_ONITEMICON, "lines icon", true, 0},
      {false, TVHT_ONITEMINDENT, "lines indentation", true, 0},
      {false, TVHT_ONITEMRIGHT, "lines right of the label", true, 0},
      {false, TVHT_ONITEMBUTTON, "lines button", false, 1},
  };
  for (const Case& c : cases) {
    SetFriendlyTreeSetting(!c.friendly);
    TFolderTreeView t(form);
    t.SetBounds(0, 0, 300, 300);
    t.SetParent(form);
    HWND w = t.Handle();
    // The setting is needed only while the window is made. Removing it at once keeps a later
    // failure in this case from leaving it behind, and the next line confirms the mode that was
    // taken.
    SetFriendlyTreeSetting(false);
    ASSERT_EQ((GetWindowLongW(w, GWL_STYLE) & TVS_SINGLEEXPAND) != 0, c.friendly) << c.name;
    // Walking to Apps creates its nodes and selects it, which is how its item handle is obtained.
    t.ChangeDirectory(root + L"\\Apps", false);
    HTREEITEM apps = TreeView_GetSelection(w);
    HTREEITEM parent = TreeView_GetParent(w, apps);
    ASSERT_NE(parent, nullptr);
    // Apps must start unselected and collapsed, or a press could not be seen to change anything.
    // Its parent is selected and expanded instead, which keeps the row of Apps on view.
    TreeView_SelectItem(w, parent);
    TreeView_Expand(w, parent, TVE_EXPAND);
    TreeView_Expand(w, apps, TVE_COLLAPSE);
    TreeView_EnsureVisible(w, apps);
    // The first point of the row that the tree itself puts on the wanted part.
    RECT label{};
    *reinterpret_cast<HTREEITEM*>(&label) = apps;
    // The message reads the item handle from the start of the rectangle and then overwrites it
    // with the result. TRUE asks for the label's rectangle instead of the whole row.
    ASSERT_TRUE(SendMessageW(w, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    const int y = (label.top + label.bottom) / 2;
    int x = -1;
    for (int px = 0; px < 300 && x < 0; ++px) {
      TVHITTESTINFO hit{};
      hit.pt = {px, y};
      if (TreeView_HitTest(w, &hit) == apps && (hit.flags & c.part)) x = px;
    }
    ASSERT_GE(x, 0) << c.name;
    // The scan stops at the label's very first pixel; its middle is used instead, well away from
    // the neighbouring part.
    if (c.part == TVHT_ONITEMLABEL) x = (label.left + label.right) / 2;
    // The release is queued first: a tree that tracks the press waits for it.
    PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    TApplication::Instance().ProcessMessages();
    // Comparing with c.selects also covers the button, where the selection has to stay on the
    // parent.
    EXPECT_EQ(TreeView_GetSelection(w) == apps, c.selects) << c.name;
    if (c.expands >= 0)
      EXPECT_EQ((TreeView_GetItemState(w, apps, TVIS_EXPANDED) & TVIS_EXPANDED) != 0, c.expands == 1) << c.name;
    if (c.selects) EXPECT_EQ(t.Directory(), root + L"\\Apps") << c.name;
  }
}

TEST(SelectFolder, AppendModePutsTheNewNameAfterTheSelectedFolder) {
  TApplication::Instance().Initialize();
  std::wstring root = TempDir(L"append");
  CreateDirectoryW((root + L"\\Apps").c_str(), nullptr);
  CreateDirectoryW((root + L"\\Tools").c_str(), nullptr);
  TSelectFolderContext ctx;
  // Each message is just its number as text, so the form can be built without any language data.
  // The context is filled before the form is made with it.
  ctx.Message = [](int id) { return std::to_wstring(id); };
  TSelectFolderForm form(nullptr, ctx, false);
  form.Setup(nullptr, true, root + L"\\Apps\\MyApp", L"MyApp");
  // The start path already ends in the name to append, so the tree opens one level higher, at
  // Apps.
  EXPECT_EQ(form.FolderTreeView->Directory(), root + L"\\Apps");
  EXPECT_FALSE(form.NewFolderButton->Visible());
  form.FolderTreeView->ChangeDirectory(root + L"\\Tools", false);
  // Choosing a folder rewrites the edit as that folder plus the appended name.
  EXPECT_EQ(form.PathEdit->Text(), root + L"\\Tools\\MyApp");
  EXPECT_TRUE(form.OKButton->Enabled());
  // A path of blanks only counts as empty, so OK is disabled.
  form.PathEdit->SetText(L"   ");
  EXPECT_FALSE(form.OKButton->Enabled());
  // OK and Cancel share one width; OK stands ScaleX(6) left of Cancel.
  EXPECT_EQ(form.OKButton->Width(), form.CancelButton->Width());
  EXPECT_EQ(form.CancelButton->Left() - form.OKButton->Left() - form.OKButton->Width(), form.ScaleX(6));
}

TEST(SelectFolder, StartMenuTreeMergesUserAndCommonGroups) {
  TApplication::Instance().Initialize();
  std::wstring root = TempDir(L"menu");
  for (const wchar_t* d : {L"\\User", L"\\User\\Programs", L"\\User\\Programs\\Games", L"\\User\\Programs\\Startup",
                           L"\\Common", L"\\Common\\Programs", L"\\Common\\Programs\\games", L"\\Common\\Programs\\Tools"})
    CreateDirectoryW((root + d).c_str(), nullptr);
  TForm form(nullptr);
  auto* tree = new TStartMenuFolderTreeView(&form);
  tree->SetParent(&form);
  tree->SetPaths(root + L"\\User\\Programs", root + L"\\Common\\Programs", root + L"\\Common\\Programs\\Startup",
                 root + L"\\User\\Programs\\Startup");
  // The two folders that differ only in case become one entry in the user's spelling, and the
  // Startup folder is left out. The empty path stands for the root of the merged tree, and the
  // paths below are relative to it.
  EXPECT_EQ(tree->ChildNames(L""), (std::vector<std::wstring>{L"Games", L"Tools"}));
  tree->ChangeDirectory(L"Orvo\\Sub", true);
  EXPECT_EQ(tree->Directory(), L"Orvo\\Sub");
  tree->ChangeDirectory(L"Tools", false);
  EXPECT_EQ(tree->Directory(), L"Tools");
}

TEST(BrowseFunc, FilterBarsBecomeNuls) {
  std::wstring f = OpenFileFilter(L"Text files (*.txt)|*.txt|All files|*.*");
  // The length is given because a string built from a pointer alone would stop at the first NUL.
  // The four parts have 18, 5, 9 and 3 characters, each followed by a NUL, and one more NUL ends
  // the list: 40.
  EXPECT_EQ(f, std::wstring(L"Text files (*.txt)\0*.txt\0All files\0*.*\0\0", 40));
}

}  // namespace
}  // namespace orvo
