/*
 * Lets the user name a folder by typing it or by picking it in a tree. The constructor lays the
 * controls out at their designed size, has them scaled to the dialog font and then adjusts them to
 * the captions; Setup must follow to supply the paths and the starting folder. The edit holds the
 * result: a selection in the tree is written into it, and a change of its text decides whether OK
 * is enabled. The caller's path is replaced only when the dialog ends with OK.
 */
#include "wizard/SelectFolderForm.h"

#include "win/Application.h"

namespace orvo {
namespace {

constexpr int kMsgBrowseDialogLabel = 8, kMsgBrowseDialogTitle = 9, kMsgButtonCancel = 12,
              kMsgButtonNewFolder = 15, kMsgButtonOK = 19;

std::wstring Trim(const std::wstring& s) {
  size_t a = s.find_first_not_of(L" \t"), b = s.find_last_not_of(L" \t");
  // For "  ab " a is 2 and b is 3, so substr(2, 2) gives "ab". Text made up of blanks has no first
  // position and gives an empty string.
  return a == std::wstring::npos ? std::wstring() : s.substr(a, b - a + 1);
}

std::wstring ParentOf(const std::wstring& path) {
  size_t sep = path.find_last_of(L"\\/");
  if (sep == std::wstring::npos) return std::wstring();
  // "C:\Games" gives "C:\" with its backslash, because "C:" alone means the current directory of
  // that drive. "C:\A\B" gives "C:\A".
  if (sep == 2 && path[1] == L':') return path.substr(0, 3);
  return path.substr(0, sep);
}

}  // namespace

const TClassInfo& TSelectFolderForm::StaticClass() {
  static const TClassInfo info("TSelectFolderForm", &TSetupForm::StaticClass());
  return info;
}

// The context is kept by reference and read again by Setup and the rename handler, so it must
// outlive the form.
TSelectFolderForm::TSelectFolderForm(TComponent* owner, const TSelectFolderContext& ctx, bool startMenu)
    : TSetupForm(owner), ctx_(ctx), startMenu_(startMenu) {
  SetName(L"SelectFolderForm");
  SetClientSize(349, 337);
  BrowseLabel = new TNewStaticText(this);
  BrowseLabel->SetName(L"BrowseLabel");
  BrowseLabel->SetWordWrap(true);
  BrowseLabel->SetBounds(12, 12, 325, 14);
  BrowseLabel->SetParent(this);
  PathEdit = new TEdit(this);
  PathEdit->SetName(L"PathEdit");
  PathEdit->SetBounds(16, 36, 317, 21);
  PathEdit->SetParent(this);
  if (startMenu) FolderTreeView = new TStartMenuFolderTreeView(this);
  else FolderTreeView = new TFolderTreeView(this);
  FolderTreeView->SetName(L"FolderTreeView");
  FolderTreeView->SetBounds(16, 64, 317, 229);
  FolderTreeView->SetParent(this);
  FolderTreeView->SetTabOrder(2);
  NewFolderButton = new TButton(this);
  NewFolderButton->SetName(L"NewFolderButton");
  NewFolderButton->SetEnabled(false);
  NewFolderButton->SetBounds(16, 305, 75, 23);
  NewFolderButton->SetParent(this);
  OKButton = new TButton(this);
  OKButton->SetName(L"OKButton");
  OKButton->SetDefault(true);
  OKButton->SetEnabled(false);
  OKButton->SetModalResult(mrOk);
  OKButton->SetBounds(177, 305, 75, 23);
  OKButton->SetParent(this);
  CancelButton = new TButton(this);
  CancelButton->SetName(L"CancelButton");
  CancelButton->SetCancel(true);
  CancelButton->SetModalResult(mrCancel);
  CancelButton->SetBounds(258, 305, 75, 23);
  CancelButton->SetParent(this);

  // Scaling reaches only controls that exist by now, and the caption measurements below need the
  // final font.
  InitializeFont();
  if (ctx.CenterOver) CenterInsideControl(ctx.CenterOver, false);
  else Center();

  SetCaption(ctx.Message(kMsgBrowseDialogTitle));
  // A label that wraps to more lines pushes the rest of the dialog down.
  int oneLine = BrowseLabel->Height();
  BrowseLabel->SetCaption(ctx.Message(kMsgBrowseDialogLabel));
  // If the label grows from 14 to 42, the five controls move down by 28 and the client area gets
  // 28 taller.
  if (int grow = BrowseLabel->Height() - oneLine; grow > 0) {
    for (TControl* c : std::initializer_list<TControl*>{PathEdit, FolderTreeView, NewFolderButton, OKButton, CancelButton})
      c->SetTop(c->Top() + grow);
    SetClientHeight(ClientHeight() + grow);
  }
  std::wstring newFolder = ctx.Message(kMsgButtonNewFolder);
  NewFolderButton->SetCaption(newFolder);
  NewFolderButton->SetWidth(CalculateButtonWidth({newFolder}));
  // OK and Cancel share the width of both captions; Cancel keeps its right edge.
  std::wstring ok = ctx.Message(kMsgButtonOK), cancel = ctx.Message(kMsgButtonCancel);
  OKButton->SetCaption(ok);
  CancelButton->SetCaption(cancel);
  int w = CalculateButtonWidth({ok, cancel});
  int right = CancelButton->Left() + CancelButton->Width();
  // At the designed scale right is 258 + 75 = 333; a common width of 90 puts Cancel at 243 and OK
  // at 243 - 6 - 90 = 147.
  CancelButton->SetBounds(right - w, CancelButton->Top(), w, CancelButton->Height());
  OKButton->SetBounds(CancelButton->Left() - ScaleX(6) - w, OKButton->Top(), w, OKButton->Height());

  FolderTreeView->OnChange = [this](TObject*) { TreeChanged(); };
  FolderTreeView->OnRename = [this](TObject*, std::wstring& name, bool& accept) {
    const auto& check = startMenu_ ? ctx_.CheckGroupName : ctx_.CheckDirName;
    // An unset check accepts the name.
    accept = !check || check(name);
  };
  PathEdit->OnChange = [this](TObject*) { OKButton->SetEnabled(!Trim(PathEdit->Text()).empty()); };
  NewFolderButton->OnClick = [this](TObject*) { FolderTreeView->CreateNewDirectory(newFolderName_); };
}

void TSelectFolderForm::TreeChanged() {
  std::wstring dir = FolderTreeView->Directory();
  // In Start-menu mode an item can be selected while Directory is empty, so the tree control
  // itself is asked; an empty result then still counts as a choice.
  bool selected = !dir.empty() || (startMenu_ && FolderTreeView->HandleAllocated() &&
                                   TreeView_GetSelection(FolderTreeView->HandleIfAllocated()));
  if (appendName_) {
    // "C:\Games" and the name "App" give "C:\Games\App". A root already ends in a backslash and an
    // empty folder gets none, which leaves just "App".
    if (selected) PathEdit->SetText((dir.empty() || dir.back() == L'\\' ? dir : dir + L"\\") + newFolderName_);
  } else if (selected) {
    PathEdit->SetText(dir);
  }
  NewFolderButton->SetEnabled(startMenu_ || selected);
}

void TSelectFolderForm::Setup(const TStartMenuPaths* startMenu, bool appendName, const std::wstring& path,
                              const std::wstring& newFolderName) {
  appendName_ = appendName;
  newFolderName_ = newFolderName;
  // The button needs a name to create, and is not offered when that name is appended to the
  // selected folder anyway.
  NewFolderButton->SetVisible(!appendName && !newFolderName.empty());
  Handle();
  std::wstring p = path;
  if (startMenu_) {
    // The constructor chose the tree class by the same startMenu_ flag, so the cast matches the
    // object.
    auto* tree = static_cast<TStartMenuFolderTreeView*>(FolderTreeView);
    OSVERSIONINFOW vi{};
    vi.dwOSVersionInfoSize = sizeof vi;
    GetVersionExW(&vi);
    if (startMenu) {
      // The common folders are passed on only for the NT family; other platforms get empty strings
      // in their place.
      if (vi.dwPlatformId == VER_PLATFORM_WIN32_NT)
        tree->SetPaths(startMenu->UserPrograms, startMenu->CommonPrograms, startMenu->CommonStartup, startMenu->UserStartup);
      else
        tree->SetPaths(startMenu->UserPrograms, L"", L"", startMenu->UserStartup);
    }
    if (ctx_.NormalizeGroup) p = ctx_.NormalizeGroup(p);
  } else if (ctx_.NormalizeDir) {
    p = ctx_.NormalizeDir(p);
  }
  if (appendName) {
    std::wstring parent = ParentOf(p);
    // The tree opens at the parent, as the last part of the path need not exist yet. A bare name
    // has no parent and "C:\" is its own, so for these the tree is not moved.
    if (!parent.empty() && parent != p) FolderTreeView->ChangeDirectory(parent, true);
  } else {
    FolderTreeView->ChangeDirectory(p, true);
  }
  if (startMenu_ || !FolderTreeView->Directory().empty()) SetActiveControl(FolderTreeView);
  // Comes after ChangeDirectory: if that raises OnChange, TreeChanged writes the tree's folder
  // into the edit, and this puts the starting path back.
  PathEdit->SetText(p);
  OKButton->SetEnabled(!Trim(p).empty());
}

bool ShowSelectFolderDialog(const TSelectFolderContext& ctx, const TStartMenuPaths* startMenu, bool appendName,
                            std::wstring& path, const std::wstring& newFolderName) {
  TApplication::Instance().Initialize();
  // A non-null startMenu switches the whole dialog to group mode.
  TSelectFolderForm form(nullptr, ctx, startMenu != nullptr);
  form.Setup(startMenu, appendName, path, newFolderName);
  if (form.ShowModal() != mrOk) return false;
  path = Trim(form.PathEdit->Text());
  return true;
}

}  // namespace orvo
