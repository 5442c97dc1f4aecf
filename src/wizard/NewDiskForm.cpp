/*
 * Builds and runs the modal prompt for the next slice file. AskForDisk creates the form, Setup
 * fills it, and ShowModal runs until CanClose agrees to the close. Folder cleans up the edit's
 * text both for the check on OK and for the result handed back, so the two go through the same
 * steps. The form keeps only a reference to the caller's context, which must outlive it.
 */
#include "wizard/NewDiskForm.h"

#include "win/Application.h"
#include "wizard/BrowseFunc.h"

namespace orvo {
namespace {

// Message numbers of the prompt's texts.
constexpr int kMsgButtonBrowse = 11, kMsgButtonCancel = 12, kMsgButtonOK = 19, kMsgChangeDiskTitle = 24,
              kMsgFileNotInDir2 = 77, kMsgPathLabel = 116, kMsgSelectDirectoryLabel = 135, kMsgSelectDiskLabel2 = 137;

// Only spaces and tabs are cut. Text made of nothing else gives npos, which must not reach substr
// as a start, since that throws. For "  C:\a " a is 2 and b is 5, so four characters are kept.
std::wstring Trim(const std::wstring& s) {
  size_t a = s.find_first_not_of(L" \t"), b = s.find_last_not_of(L" \t");
  return a == std::wstring::npos ? std::wstring() : s.substr(a, b - a + 1);
}

// `root` is the length that must survive the trimming. "C:\a\" becomes "C:\a", but "C:\" stays
// whole, because "C:" alone means the current directory of that drive.
std::wstring RemoveBackslashUnlessRoot(std::wstring s) {
  size_t root = 0;
  if (s.size() >= 2 && (s[0] == L'\\' || s[0] == L'/') && (s[1] == L'\\' || s[1] == L'/')) {
    // "\\server\share" is a root of its own; its separators stay.
    size_t seps = 0, i = 2;
    // Stops at the second separator after the leading pair. In "\\server\share\" that is index 14,
    // so the last separator goes. With fewer separators i reaches the end and nothing is removed.
    for (; i < s.size(); ++i)
      if ((s[i] == L'\\' || s[i] == L'/') && ++seps == 2) break;
    root = i;
  } else if (s.size() >= 2 && s[1] == L':') {
    root = s.size() >= 3 && (s[2] == L'\\' || s[2] == L'/') ? 3 : 2;
  } else if (!s.empty() && (s[0] == L'\\' || s[0] == L'/')) {
    root = 1;
  }
  while (s.size() > root && (s.back() == L'\\' || s.back() == L'/')) s.pop_back();
  return s;
}

// Relative text is resolved against the process's current directory. Empty text stays empty, which
// CanClose refuses. On failure (0) or a result too long for the buffer (4096 or more) the text
// comes back unchanged.
std::wstring FullPath(const std::wstring& s) {
  if (s.empty()) return s;
  wchar_t buf[4096];
  DWORD n = GetFullPathNameW(s.c_str(), 4096, buf, nullptr);
  return (n == 0 || n >= 4096) ? s : std::wstring(buf, n);
}

// A directory of that name does not count, and a path whose attributes can't be read counts as
// absent.
bool FileExistsW(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

const TClassInfo& TNewDiskForm::StaticClass() {
  static const TClassInfo info("TNewDiskForm", &TSetupForm::StaticClass());
  return info;
}

TNewDiskForm::TNewDiskForm(TComponent* owner, const TDiskPromptContext& ctx)
    : TSetupForm(owner), ctx_(ctx), queryCancelAutoPlay_(RegisterWindowMessageW(L"QueryCancelAutoPlay")) {
  SetName(L"NewDiskForm");
  SetClientSize(377, 169);
  DiskBitmapImage = new TBitmapImage(this);
  DiskBitmapImage->SetName(L"DiskBitmapImage");
  DiskBitmapImage->SetBounds(8, 8, 48, 48);
  DiskBitmapImage->SetParent(this);
  SelectDiskLabel = new TNewStaticText(this);
  SelectDiskLabel->SetName(L"SelectDiskLabel");
  // With AutoSize off the label keeps its box, which ends at y = 80 where PathLabel starts.
  // Otherwise a new caption could change its height.
  SelectDiskLabel->SetAutoSize(false);
  SelectDiskLabel->SetWordWrap(true);
  SelectDiskLabel->SetShowAccelChar(false);
  SelectDiskLabel->SetBounds(72, 8, 297, 72);
  SelectDiskLabel->SetParent(this);
  PathLabel = new TNewStaticText(this);
  PathLabel->SetName(L"PathLabel");
  PathLabel->SetBounds(8, 80, 100, 14);
  PathLabel->SetParent(this);
  PathEdit = new TEdit(this);
  PathEdit->SetName(L"PathEdit");
  PathEdit->SetBounds(8, 96, 281, 21);
  PathEdit->SetParent(this);
  // Links the label's accelerator to the edit, so the edit has to exist by now.
  PathLabel->SetFocusControl(PathEdit);
  BrowseButton = new TButton(this);
  BrowseButton->SetName(L"BrowseButton");
  BrowseButton->SetBounds(296, 95, 73, 23);
  BrowseButton->SetParent(this);
  OKButton = new TButton(this);
  OKButton->SetName(L"OKButton");
  OKButton->SetDefault(true);
  OKButton->SetModalResult(mrOk);
  OKButton->SetBounds(216, 137, 73, 23);
  OKButton->SetParent(this);
  CancelButton = new TButton(this);
  CancelButton->SetName(L"CancelButton");
  CancelButton->SetCancel(true);
  CancelButton->SetModalResult(mrCancel);
  CancelButton->SetBounds(296, 137, 73, 23);
  CancelButton->SetParent(this);

  InitializeFont();
  if (ctx.CenterOver) CenterInsideControl(ctx.CenterOver, false);
  else Center();

  auto msg = [&](int id) { return ctx_.Message(id, {}); };
  SetCaption(msg(kMsgChangeDiskTitle));
  PathLabel->SetCaption(msg(kMsgPathLabel));
  BrowseButton->SetCaption(msg(kMsgButtonBrowse));
  OKButton->SetCaption(msg(kMsgButtonOK));
  CancelButton->SetCaption(msg(kMsgButtonCancel));
  // The picture's blue background takes the dialog's colour.
  DiskBitmapImage->LoadFromResource(L"DISKIMAGE");
  DiskBitmapImage->SetReplaceColor(clBlue);
  DiskBitmapImage->SetReplaceWithColor(Color());

  BrowseButton->OnClick = [this](TObject*) {
    // The edit changes only when BrowseForFolder returns true; otherwise the typed text stays.
    std::wstring dir = PathEdit->Text();
    if (BrowseForFolder(ctx_.Message(kMsgSelectDirectoryLabel, {}), dir, HandleIfAllocated(), false))
      PathEdit->SetText(dir);
  };
  OnCloseQuery = [this](TObject*, bool& can) { can = CanClose(); };
}

// Must run before ShowModal: CanClose looks for fileName_, which is empty until then.
void TNewDiskForm::Setup(int diskNumber, const std::wstring& fileName, const std::wstring& folder) {
  fileName_ = fileName;
  SelectDiskLabel->SetCaption(ctx_.Message(kMsgSelectDiskLabel2, {std::to_wstring(diskNumber)}));
  PathEdit->SetText(folder);
}

std::wstring TNewDiskForm::Folder() const { return FullPath(RemoveBackslashUnlessRoot(Trim(PathEdit->Text()))); }

// Only OK is checked against the disk. Any other result asks ConfirmExit, and closes without
// asking when none is set.
bool TNewDiskForm::CanClose() {
  if (ModalResult() == mrOk) {
    std::wstring dir = Folder();
    // A root such as "D:\" already ends in a separator, while "D:\disk2" needs one before the file
    // name.
    std::wstring sep = (!dir.empty() && dir.back() != L'\\') ? L"\\" : L"";
    if (!dir.empty() && FileExistsW(dir + sep + fileName_)) return true;
    if (ctx_.ShowError) ctx_.ShowError(ctx_.Message(kMsgFileNotInDir2, {fileName_, dir}));
    // The form stays open, so the user can insert the disk or correct the folder and press OK
    // again.
    return false;
  }
  return !ctx_.ConfirmExit || ctx_.ConfirmExit();
}

// Both messages are answered here without reaching the base class: 1 cancels AutoPlay, 0 refuses
// the end of the session.
LRESULT TNewDiskForm::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Inserting a disc must not start its autorun program.
  if (queryCancelAutoPlay_ && msg == queryCancelAutoPlay_) return 1;
  // The session may not end while a disk is being asked for.
  if (msg == WM_QUERYENDSESSION) return 0;
  return TSetupForm::WndProc(msg, wp, lp);
}

// `folder` goes in as the edit's first text and is overwritten only after OK; on any other result
// the caller's value is untouched.
bool AskForDisk(const TDiskPromptContext& ctx, int diskNumber, const std::wstring& fileName, std::wstring& folder) {
  TApplication::Instance().Initialize();
  TNewDiskForm form(nullptr, ctx);
  form.Setup(diskNumber, fileName, folder);
  MessageBeep(0);
  if (form.ShowModal() != mrOk) return false;
  folder = form.Folder();
  return true;
}

}  // namespace orvo
