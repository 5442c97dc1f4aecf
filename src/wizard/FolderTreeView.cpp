/*
 * Shows folders in a native tree view, reading each folder only when it is needed, and lets the
 * user add and rename new folders that exist just as nodes. The base class handles the tree, the
 * walks along a path, label editing and the mouse; the two derived classes supply roots, folder
 * lists, paths and icons through virtual methods. A TNode stands behind each item: nodes_ owns it
 * and the item's lParam points to it. The tree asks for text, icon and child flag through
 * NotifyMessage. FindChild lists a folder through ExpandChildren before searching it, so path
 * walks also reach folders never opened.
 */
#include "wizard/FolderTreeView.h"

#include <shellapi.h>

#include <algorithm>

namespace orvo {
namespace {

// An empty string stays empty, since adding a backslash would turn it into the root of the current
// drive.
std::wstring AddBackslash(const std::wstring& s) {
  return s.empty() || s.back() == L'\\' || s.back() == L'/' ? s : s + L'\\';
}

// Critical-error boxes stay away while drives are probed.
class TNoCriticalErrors {
public:
  // The error mode applies to the whole process, so the old one is kept and put back.
  TNoCriticalErrors() : old_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
  ~TNoCriticalErrors() { SetErrorMode(old_); }

private:
  UINT old_;
};

}  // namespace

// Whether Explorer's simple folder view is in use. Before version 5.1 it is not; from then on a
// missing key or value counts as yes, and only a DWORD of 0 turns it off.
bool UseFriendlyTree() {
  OSVERSIONINFOW vi{};
  vi.dwOSVersionInfoSize = sizeof vi;
  GetVersionExW(&vi);
  bool xp = vi.dwPlatformId == VER_PLATFORM_WIN32_NT && (vi.dwMajorVersion > 5 || (vi.dwMajorVersion == 5 && vi.dwMinorVersion >= 1));
  if (!xp) return false;
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return true;
  DWORD type = 0, value = 1, size = sizeof value;
  LONG r = RegQueryValueExW(key, L"FriendlyTree", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return !(r == ERROR_SUCCESS && type == REG_DWORD && size == 4 && value == 0);
}

// Returns bare names, sorted without regard to case. A folder that can't be read gives an empty
// list, just like one without subfolders.
std::vector<std::wstring> ListSubFolders(const std::wstring& dir) {
  std::vector<std::wstring> out;
  TNoCriticalErrors quiet;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((AddBackslash(dir) + L"*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (!lstrcmpW(fd.cFileName, L".") || !lstrcmpW(fd.cFileName, L"..")) continue;
    // Both attributes must be set to leave a folder out; one that is merely hidden is listed.
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) && (fd.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM)) continue;
    out.push_back(fd.cFileName);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  std::sort(out.begin(), out.end(), [](const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; });
  return out;
}

const TClassInfo& TCustomFolderTreeView::StaticClass() {
  static const TClassInfo info("TCustomFolderTreeView", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TCustomFolderTreeView>("Directory", &TCustomFolderTreeView::Directory, &TCustomFolderTreeView::SetDirectory);
    c.NotifyEvent<TCustomFolderTreeView>("OnChange", &TCustomFolderTreeView::OnChange);
    c.Event<TCustomFolderTreeView>("OnRename", &TCustomFolderTreeView::OnRename, [](TEventHandler h) {
      // Fits a general event handler to the typed event: name and accept travel in the argument
      // list and are copied back afterwards, so the handler's changes to either reach the caller.
      return TFolderRenameEvent([h](TObject* s, std::wstring& name, bool& accept) {
        std::vector<TValue> a{TValue(name), TValue(accept)};
        h(s, a);
        name = a[0].AsString();
        accept = a[1].AsBool();
      });
    });
    c.SetType("OnRename", "TFolderRenameEvent");
  });
  return info;
}

TCustomFolderTreeView::TCustomFolderTreeView(TComponent* owner) : TControl(owner) {
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 97);
}

TCustomFolderTreeView::~TCustomFolderTreeView() {
  // The window has to go while nodes_ still exists, because the tree's items point into it.
  if (HandleIfAllocated()) DestroyWnd();
}

void TCustomFolderTreeView::CreateParams(TCreateParams& p) {
  TControl::CreateParams(p);
  p.ClassName = WC_TREEVIEWW;
  p.SystemClass = true;
  // Read again for each new window. The mouse handling uses friendly_ too, so it matches the
  // styles chosen here.
  friendly_ = UseFriendlyTree();
  p.Style |= TVS_HASBUTTONS | TVS_EDITLABELS | TVS_SHOWSELALWAYS;
  if (ShowLinesAtRoot()) p.Style |= TVS_LINESATROOT;
  if (friendly_) p.Style |= TVS_SINGLEEXPAND | TVS_TRACKSELECT;
  else p.Style |= TVS_HASLINES;
  p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomFolderTreeView::AfterCreateWnd() {
  // Any path would do here: the call is made for the handle of the shell's small-icon list, which
  // the indexes from FetchIcon refer to.
  SHFILEINFOW fi{};
  auto list = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(L"C:\\", 0, &fi, sizeof fi, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  if (list) TreeView_SetImageList(Tree(), list, TVSIL_NORMAL);
  // Nodes left from an earlier window belong to items that are gone, so they are dropped before
  // the new roots go in.
  nodes_.clear();
  AddRoots();
}

void TCustomFolderTreeView::BeforeDestroyWnd() {}

bool TCustomFolderTreeView::SameName(const std::wstring& a, const std::wstring& b) {
  return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

// Adds an item whose text, icon and child flag are fetched by callback. A new folder has nothing
// on disk to ask about, so it counts as listed and empty and shows its own name. Returns null when
// the tree refuses the item, and the node is then freed here.
HTREEITEM TCustomFolderTreeView::AddNode(HTREEITEM parent, const std::wstring& name, bool isNew) {
  auto node = std::make_unique<TNode>();
  node->Name = name;
  node->IsNew = isNew;
  if (isNew) {
    node->ChildrenListed = true;
    node->HasChildren = false;
    node->DisplayName = name;
  }
  TVINSERTSTRUCTW ins{};
  ins.hParent = parent ? parent : TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  ins.item.pszText = LPSTR_TEXTCALLBACKW;  // the shell's display name, fetched when first painted
  ins.item.iImage = ins.item.iSelectedImage = I_IMAGECALLBACK;
  ins.item.cChildren = I_CHILDRENCALLBACK;
  ins.item.lParam = reinterpret_cast<LPARAM>(node.get());
  HTREEITEM item = TreeView_InsertItem(Tree(), &ins);
  // The node itself stays at its address when nodes_ grows, so the pointer in lParam remains
  // valid.
  if (item) nodes_.push_back(std::move(node));
  return item;
}

// Null for a null item or when there is no tree window, so callers can pass on the result of a
// failed search.
TCustomFolderTreeView::TNode* TCustomFolderTreeView::NodeOf(HTREEITEM item) const {
  if (!item || !Tree()) return nullptr;
  TVITEMW it{};
  it.mask = TVIF_PARAM;
  it.hItem = item;
  if (!TreeView_GetItem(Tree(), &it)) return nullptr;
  return reinterpret_cast<TNode*>(it.lParam);
}

std::wstring TCustomFolderTreeView::NodeName(HTREEITEM item) const {
  TNode* n = NodeOf(item);
  return n ? n->Name : std::wstring();
}

// Climbs from the item to its root and joins the names in reverse: "C:", "Games", "Chess" give
// "C:\Games\Chess", and the drive node alone gives "C:\". As paths are never stored, renaming a
// node changes the path of everything below it.
std::wstring TCustomFolderTreeView::ItemPath(HTREEITEM item) const {
  std::vector<std::wstring> parts;
  for (HTREEITEM i = item; i; i = TreeView_GetParent(Tree(), i)) parts.push_back(NodeName(i));
  std::wstring path;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) path = path.empty() ? *it : AddBackslash(path) + *it;
  // A drive keeps its trailing backslash.
  if (path.size() == 2 && path[1] == L':') path += L'\\';
  return path;
}

// Falls back to the node's own name when the shell has none to offer.
std::wstring TCustomFolderTreeView::FetchDisplayName(HTREEITEM item) {
  SHFILEINFOW fi{};
  std::wstring path = ItemPath(item);
  if (SHGetFileInfoW(path.c_str(), 0, &fi, sizeof fi, SHGFI_DISPLAYNAME) && fi.szDisplayName[0]) return fi.szDisplayName;
  return NodeName(item);
}

int TCustomFolderTreeView::FetchIcon(HTREEITEM item) {
  SHFILEINFOW fi{};
  TNode* n = NodeOf(item);
  std::wstring path = ItemPath(item);
  UINT flags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON;
  // A new folder is not on disk, so the shell is told to go by the directory attribute alone and
  // the name passed is a mere filler.
  if (n && n->IsNew) {
    path = L"folder";
    flags |= SHGFI_USEFILEATTRIBUTES;
  }
  if (SHGetFileInfoW(path.c_str(), FILE_ATTRIBUTE_DIRECTORY, &fi, sizeof fi, flags)) return fi.iIcon;
  return 0;
}

// Searches the roots when `parent` is null. Otherwise the parent is listed first, and the match
// ignores case.
HTREEITEM TCustomFolderTreeView::FindChild(HTREEITEM parent, const std::wstring& name) {
  if (parent) ExpandChildren(parent);
  for (HTREEITEM c = parent ? TreeView_GetChild(Tree(), parent) : TreeView_GetRoot(Tree()); c;
       c = TreeView_GetNextSibling(Tree(), c))
    if (SameName(NodeName(c), name)) return c;
  return nullptr;
}

void TCustomFolderTreeView::ExpandChildren(HTREEITEM item) {
  TNode* n = NodeOf(item);
  if (!n || n->ChildrenListed) return;
  // Set before the listing starts, so a nested call for the same item returns at once. A folder is
  // read once only; later changes on disk don't show until the window is built anew.
  n->ChildrenListed = true;
  HCURSOR old = ::SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  for (const std::wstring& name : ListFolders(item)) AddNode(item, name, false);
  SortChildren(item);
  ::SetCursor(old);
  // Replaces the child callback with the known answer, so a folder that turned out empty loses its
  // expand button.
  n->HasChildren = TreeView_GetChild(Tree(), item) != nullptr;
  TVITEMW it{};
  it.mask = TVIF_CHILDREN;
  it.hItem = item;
  it.cChildren = n->HasChildren ? 1 : 0;
  TreeView_SetItem(Tree(), &it);
}

namespace {
// The arguments are the items' lParam values, thus TNode addresses read as the name each node
// begins with.
int CALLBACK CompareNodes(LPARAM a, LPARAM b, LPARAM) {
  return lstrcmpiW(reinterpret_cast<const std::wstring*>(a)->c_str(), reinterpret_cast<const std::wstring*>(b)->c_str());
}
}  // namespace

void TCustomFolderTreeView::SortChildren(HTREEITEM parent) {
  // TNode begins with its Name, so the node pointer doubles as the name's.
  static_assert(offsetof(TNode, Name) == 0, "Name first");
  TVSORTCB sort{parent ? parent : TVI_ROOT, &CompareNodes, 0};
  // FALSE limits the sort to the direct children.
  TreeView_SortChildrenCB(Tree(), &sort, FALSE);
}

// Climbs from `b` towards the root. With a null `b` the answer is false, so
// DeleteNewNodesNotOnPath without an item to keep removes all new nodes it meets.
bool TCustomFolderTreeView::IsAncestorOrSelf(HTREEITEM a, HTREEITEM b) const {
  for (HTREEITEM i = b; i; i = TreeView_GetParent(Tree(), i))
    if (i == a) return true;
  return false;
}

// Removes new folders except `keep` and those above it. Deleting an item takes its subtree along,
// so the descent goes only into items that stay, and only into listed ones, as the others have no
// children in the tree yet. The TNode of a deleted item remains in nodes_ until the next window is
// set up.
void TCustomFolderTreeView::DeleteNewNodesNotOnPath(HTREEITEM root, HTREEITEM keep) {
  for (HTREEITEM c = root ? TreeView_GetChild(Tree(), root) : TreeView_GetRoot(Tree()); c;) {
    // Fetched before the deletion, after which `c` is no longer a valid handle.
    HTREEITEM next = TreeView_GetNextSibling(Tree(), c);
    TNode* n = NodeOf(c);
    if (n && n->IsNew && !IsAncestorOrSelf(c, keep)) TreeView_DeleteItem(Tree(), c);
    else if (n && n->ChildrenListed) DeleteNewNodesNotOnPath(c, keep);
    c = next;
  }
}

std::wstring TCustomFolderTreeView::Directory() const {
  if (!Tree()) return std::wstring();
  HTREEITEM sel = TreeView_GetSelection(Tree());
  return sel ? ItemPath(sel) : std::wstring();
}

// Walks the path part by part from WalkStart, opening each level, and selects the last node
// reached. Empty parts are skipped, so doubled or trailing separators do no harm. At a missing
// part the walk either stops at the deepest existing folder or, with createNewItems, adds the rest
// as new nodes: if only "C:" exists, "C:\App\Data" adds App and then Data beneath it.
void TCustomFolderTreeView::ChangeDirectory(const std::wstring& path, bool createNewItems) {
  if (!Handle()) return;
  TreeView_EndEditLabelNow(Tree(), FALSE);  // a label being edited is finished first
  // Closes what was open before, so afterwards only the branch of the new path is expanded.
  for (HTREEITEM r = TreeView_GetRoot(Tree()); r; r = TreeView_GetNextSibling(Tree(), r))
    TreeView_Expand(Tree(), r, TVE_COLLAPSE);
  HTREEITEM cur = WalkStart(), last = cur;
  if (cur) TreeView_Expand(Tree(), cur, TVE_EXPAND);
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find_first_of(L"\\/", i);
    if (j == std::wstring::npos) j = path.size();
    std::wstring part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty()) continue;
    HTREEITEM found = FindChild(cur, part);
    if (!found) {
      if (!createNewItems) break;
      found = AddNode(cur, part, true);
      if (cur) {
        SortChildren(cur);
        TreeView_Expand(Tree(), cur, TVE_EXPAND);
      }
    }
    if (cur) TreeView_Expand(Tree(), cur, TVE_EXPAND);
    cur = last = found;
  }
  if (last) {
    // A changed selection comes back as TVN_SELCHANGEDW, which is what fires OnChange.
    TreeView_SelectItem(Tree(), last);
    TreeView_EnsureVisible(Tree(), last);
  }
}

// Adds a new folder below the selected one and starts editing its label. Does nothing without a
// selection, as there is no place to put it.
void TCustomFolderTreeView::CreateNewDirectory(const std::wstring& name) {
  if (!Handle()) return;
  TreeView_EndEditLabelNow(Tree(), FALSE);
  HTREEITEM sel = TreeView_GetSelection(Tree());
  if (!sel) return;
  // Clears away new folders from earlier calls unless the selection lies on or below them; the
  // null root makes the search cover the whole tree.
  DeleteNewNodesNotOnPath(nullptr, sel);
  ExpandChildren(sel);
  TreeView_Expand(Tree(), sel, TVE_EXPAND);
  std::wstring candidate = name;
  // Tries numbers from 2 until a name is free: with "New" and "New (2)" present the folder becomes
  // "New (3)".
  for (int n = 2; FindChild(sel, candidate); ++n) candidate = name + L" (" + std::to_wstring(n) + L")";
  HTREEITEM item = AddNode(sel, candidate, true);
  SortChildren(sel);
  // Keeps the flag reported in TVN_GETDISPINFOW in step with the child just added.
  if (TNode* p = NodeOf(sel)) p->HasChildren = true;
  TreeView_Expand(Tree(), sel, TVE_EXPAND);
  TreeView_SelectItem(Tree(), item);
  TreeView_EnsureVisible(Tree(), item);
  // A tree view must have the focus before a label edit can begin.
  SetFocus();
  TreeView_EditLabel(Tree(), item);
}

// Follows a path as ChangeDirectory does, but adds no new folders and leaves the selection alone.
// An unknown part gives an empty list; an empty path gives the children of the start node, or the
// roots when there is none.
std::vector<std::wstring> TCustomFolderTreeView::ChildNames(const std::wstring& path) {
  std::vector<std::wstring> out;
  if (!Handle()) return out;
  HTREEITEM cur = WalkStart();
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find_first_of(L"\\/", i);
    if (j == std::wstring::npos) j = path.size();
    std::wstring part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty()) continue;
    cur = FindChild(cur, part);
    if (!cur) return out;
  }
  if (cur) ExpandChildren(cur);
  for (HTREEITEM c = cur ? TreeView_GetChild(Tree(), cur) : TreeView_GetRoot(Tree()); c; c = TreeView_GetNextSibling(Tree(), c))
    out.push_back(NodeName(c));
  return out;
}

LRESULT TCustomFolderTreeView::NotifyMessage(NMHDR* nm) {
  switch (nm->code) {
    case TVN_GETDISPINFOW: {
      auto* di = reinterpret_cast<NMTVDISPINFOW*>(nm);
      TNode* n = reinterpret_cast<TNode*>(di->item.lParam);
      if (!n) break;
      if (di->item.mask & TVIF_TEXT) {
        // Asked of the shell once and then kept in the node; a rename overwrites it.
        if (n->DisplayName.empty()) n->DisplayName = FetchDisplayName(di->item.hItem);
        lstrcpynW(di->item.pszText, n->DisplayName.c_str(), di->item.cchTextMax);
      }
      if (di->item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)) {
        // A negative index means the icon has not been fetched yet.
        if (n->Icon < 0) n->Icon = FetchIcon(di->item.hItem);
        di->item.iImage = di->item.iSelectedImage = n->Icon;
      }
      if (di->item.mask & TVIF_CHILDREN) {
        // The disk is asked only while the folder is unlisted and still thought to have children.
        // A "no" is final until a child is added.
        if (!n->ChildrenListed && n->HasChildren) n->HasChildren = NodeHasSubFolders(di->item.hItem);
        di->item.cChildren = n->HasChildren ? 1 : 0;
      }
      return 0;
    }
    case TVN_ITEMEXPANDINGW: {
      auto* tv = reinterpret_cast<NMTREEVIEWW*>(nm);
      // The children must be in place before the tree opens the node.
      if (tv->action & TVE_EXPAND) ExpandChildren(tv->itemNew.hItem);
      return 0;
    }
    case TVN_SELCHANGEDW:
      if (OnChange) OnChange(this);
      return 0;
    case TVN_BEGINLABELEDITW: {
      // Only folders made in this dialog can be renamed.
      auto* di = reinterpret_cast<NMTVDISPINFOW*>(nm);
      TNode* n = reinterpret_cast<TNode*>(di->item.lParam);
      // TRUE forbids the edit, FALSE lets it begin.
      if (!n || !n->IsNew) return TRUE;
      editing_ = di->item.hItem;
      return FALSE;
    }
    case TVN_ENDLABELEDITW: {
      auto* di = reinterpret_cast<NMTVDISPINFOW*>(nm);
      TNode* n = reinterpret_cast<TNode*>(di->item.lParam);
      // One end per edit (the tree may report the end again as its edit box goes).
      if (di->item.hItem != editing_) return FALSE;
      // Cleared before OnRename runs, so an end reported again while the handler is busy is
      // ignored above.
      editing_ = nullptr;
      // The text is null when the edit was cancelled.
      if (!n || !di->item.pszText || !di->item.pszText[0]) return FALSE;
      std::wstring name = di->item.pszText;
      bool accept = true;
      // The handler may alter the name or refuse it; without a handler the name is taken as typed.
      if (OnRename) OnRename(this, name, accept);
      if (accept) {
        n->Name = n->DisplayName = name;
        // The new name may belong elsewhere among its siblings. A root has no parent and is not
        // sorted.
        if (HTREEITEM parent = TreeView_GetParent(Tree(), di->item.hItem)) SortChildren(parent);
        InvalidateRect(Tree(), nullptr, TRUE);
        // The selection has not moved, but the path that Directory returns may have changed with
        // the name.
        if (OnChange) OnChange(this);
      }
      return FALSE;  // the text comes from the node
    }
  }
  return 0;
}

// A press anywhere on a node's row but its expand button selects the node and
// makes it visible; in friendly mode a press on its label, icon or indentation
// also expands it. The button itself keeps the tree's own toggle. True when
// the press was taken here.
bool TCustomFolderTreeView::NodeMouseDown(int x, int y) {
  TVHITTESTINFO hit{};
  hit.pt = {x, y};
  HTREEITEM item = TreeView_HitTest(Tree(), &hit);
  if (!item || (hit.flags & TVHT_ONITEMBUTTON)) return false;
  if (!(hit.flags & (TVHT_ONITEM | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT))) return false;
  // The tree never sees a press that is taken here, so ending an edit and taking the focus have to
  // be done by hand.
  TreeView_EndEditLabelNow(Tree(), FALSE);
  if (GetFocus() != Tree()) ::SetFocus(Tree());
  TreeView_SelectItem(Tree(), item);
  if (friendly_ && (hit.flags & (TVHT_ONITEM | TVHT_ONITEMINDENT))) TreeView_Expand(Tree(), item, TVE_EXPAND);
  TreeView_EnsureVisible(Tree(), item);
  return true;
}

// The mouse coordinates are cast to short to keep their sign, as they can be negative while the
// mouse is captured.
LRESULT TCustomFolderTreeView::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  // A double press in friendly mode is two presses: it must not collapse the
  // node the first one expanded.
  if ((msg == WM_LBUTTONDOWN || (msg == WM_LBUTTONDBLCLK && friendly_)) &&
      NodeMouseDown(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))))
    return 0;
  // F2 works only without Shift, Alt or Ctrl. Whether the node may be renamed is decided in
  // TVN_BEGINLABELEDITW.
  if (msg == WM_KEYDOWN && wp == VK_F2 && !(ShiftStateNow() & (ssShift | ssAlt | ssCtrl))) {
    if (HTREEITEM sel = TreeView_GetSelection(Tree())) TreeView_EditLabel(Tree(), sel);
    return 0;
  }
  // While a label is being edited, Enter and Escape must reach the edit box instead of pressing
  // the dialog's buttons.
  if (msg == WM_GETDLGCODE && TreeView_GetEditControl(Tree())) return DLGC_WANTALLKEYS;
  return TControl::WndProc(msg, wp, lp);
}

// ---- file system

const TClassInfo& TFolderTreeView::StaticClass() {
  static const TClassInfo info("TFolderTreeView", &TCustomFolderTreeView::StaticClass(), [](TClassInfo& c) {
    c.Create = [](TComponent* owner) -> TObject* { return new TFolderTreeView(owner); };
  });
  return info;
}

TFolderTreeView::TFolderTreeView(TComponent* owner) : TCustomFolderTreeView(owner) {}

// Bit 0 stands for A:, so a mask of 0x0C (bits 2 and 3) adds "C:" and "D:".
void TFolderTreeView::AddRoots() {
  DWORD drives = GetLogicalDrives();
  for (int d = 0; d < 26; ++d)
    if (drives & (1u << d)) AddNode(nullptr, std::wstring{static_cast<wchar_t>(L'A' + d), L':'}, false);
}

std::vector<std::wstring> TFolderTreeView::ListFolders(HTREEITEM item) { return ListSubFolders(ItemPath(item)); }

bool TFolderTreeView::NodeHasSubFolders(HTREEITEM item) {
  std::wstring path = ItemPath(item);
  TNoCriticalErrors quiet;
  // Anything on a network drive is said to have subfolders without being read; ExpandChildren
  // corrects that when the folder is opened. The first three characters, such as "Z:\", are the
  // root GetDriveTypeW expects.
  if (path.size() >= 2 && path[1] == L':' && GetDriveTypeW(path.substr(0, 3).c_str()) == DRIVE_REMOTE) return true;
  return !ListSubFolders(path).empty();
}

// ---- Start menu

const TClassInfo& TStartMenuFolderTreeView::StaticClass() {
  static const TClassInfo info("TStartMenuFolderTreeView", &TCustomFolderTreeView::StaticClass(), [](TClassInfo& c) {
    c.Create = [](TComponent* owner) -> TObject* { return new TStartMenuFolderTreeView(owner); };
  });
  return info;
}

TStartMenuFolderTreeView::TStartMenuFolderTreeView(TComponent* owner) : TCustomFolderTreeView(owner) {}

void TStartMenuFolderTreeView::SetPaths(const std::wstring& userPrograms, const std::wstring& commonPrograms,
                                        const std::wstring& commonStartup, const std::wstring& userStartup) {
  userPrograms_ = userPrograms;
  commonPrograms_ = commonPrograms;
  commonStartup_ = commonStartup;
  userStartup_ = userStartup;
  // AddRoots reads these paths when a window is set up, so the tree has to be built again for them
  // to show.
  RecreateWnd();
}

void TStartMenuFolderTreeView::AddRoots() {
  // The single root takes the last part of the user's programs folder, or of the common one if the
  // user's is empty: "C:\Menu\Programs\" gives "Programs". With neither path the tree stays empty.
  std::wstring base = !userPrograms_.empty() ? userPrograms_ : commonPrograms_;
  if (base.empty()) return;
  std::wstring b = base;
  while (!b.empty() && (b.back() == L'\\' || b.back() == L'/')) b.pop_back();
  size_t sep = b.find_last_of(L"\\/");
  AddNode(nullptr, sep == std::wstring::npos ? b : b.substr(sep + 1), false);
}

// Paths here don't name the root, so walks begin at it and look for the first part among its
// children.
HTREEITEM TStartMenuFolderTreeView::WalkStart() const { return Tree() ? TreeView_GetRoot(Tree()) : nullptr; }

// The folders on disk that one node stands for, the user's before the common one. For the root,
// whose relative path is empty, these are the programs folders themselves.
std::vector<std::wstring> TStartMenuFolderTreeView::Bases(HTREEITEM item) const {
  std::wstring rel = ItemPath(item);
  std::vector<std::wstring> out;
  for (const std::wstring& b : {userPrograms_, commonPrograms_})
    if (!b.empty()) out.push_back(rel.empty() ? b : AddBackslash(b) + rel);
  return out;
}

std::wstring TStartMenuFolderTreeView::ItemPath(HTREEITEM item) const {
  // Below the root: the group's path relative to the programs folders.
  std::vector<std::wstring> parts;
  // Stops before the item without a parent, so the root gives an empty path and Chess below Games
  // gives "Games\Chess".
  for (HTREEITEM i = item; i && TreeView_GetParent(Tree(), i); i = TreeView_GetParent(Tree(), i)) parts.push_back(NodeName(i));
  std::wstring path;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) path = path.empty() ? *it : path + L"\\" + *it;
  return path;
}

// Merges the subfolders of both places; a name found in both appears once, in the spelling met
// first. ExpandChildren does the sorting.
std::vector<std::wstring> TStartMenuFolderTreeView::ListFolders(HTREEITEM item) {
  std::vector<std::wstring> all;
  for (const std::wstring& dir : Bases(item))
    for (const std::wstring& name : ListSubFolders(dir)) {
      // The startup folders are left out where they are found.
      std::wstring full = AddBackslash(dir) + name;
      // Compares whole paths, so a group elsewhere that merely shares the startup folder's name is
      // still listed.
      if (SameName(full, commonStartup_) || SameName(full, userStartup_)) continue;
      if (std::none_of(all.begin(), all.end(), [&](const std::wstring& x) { return SameName(x, name); }))
        all.push_back(name);
    }
  return all;
}

// Goes through ListFolders, so a node whose only subfolder is a startup folder gets no expand
// button.
bool TStartMenuFolderTreeView::NodeHasSubFolders(HTREEITEM item) { return !ListFolders(item).empty(); }

std::wstring TStartMenuFolderTreeView::FetchDisplayName(HTREEITEM item) {
  for (const std::wstring& dir : Bases(item)) {
    SHFILEINFOW fi{};
    // A group may exist in only one of the two places, so the first folder that is there supplies
    // the name.
    if (GetFileAttributesW(dir.c_str()) != INVALID_FILE_ATTRIBUTES &&
        SHGetFileInfoW(dir.c_str(), 0, &fi, sizeof fi, SHGFI_DISPLAYNAME) && fi.szDisplayName[0])
      return fi.szDisplayName;
  }
  return NodeName(item);
}

// The icon is chosen by the directory attribute, so the folder need not exist and new groups need
// no case of their own.
int TStartMenuFolderTreeView::FetchIcon(HTREEITEM item) {
  SHFILEINFOW fi{};
  std::vector<std::wstring> bases = Bases(item);
  std::wstring path = bases.empty() ? L"folder" : bases.front();
  if (SHGetFileInfoW(path.c_str(), FILE_ATTRIBUTE_DIRECTORY, &fi, sizeof fi,
                     SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES))
    return fi.iIcon;
  return 0;
}

}  // namespace orvo
