// Folder trees for the folder dialog: the file system's drives and folders,
// or the Start menu's program folders of the user and of all users merged.
// Nodes are listed lazily on first expansion and sorted by name; folders made
// in the dialog are "new" nodes (not on disk) and the only ones that can be
// renamed (F2).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win/Control.h"

namespace orvo {

using TFolderRenameEvent = std::function<void(TObject* sender, std::wstring& newName, bool& accept)>;

class TCustomFolderTreeView : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TCustomFolderTreeView(TComponent* owner);
  ~TCustomFolderTreeView() override;

  // The selected folder's path, empty when nothing is selected.
  std::wstring Directory() const;
  void SetDirectory(const std::wstring& path) { ChangeDirectory(path, false); }
  // Selects a path, walking it component by component ("\" and "/"); a missing
  // component ends the walk, or with `createNewItems` is added as a new node.
  void ChangeDirectory(const std::wstring& path, bool createNewItems);
  // Adds a new folder under the selection with the first free name among
  // name, "name (2)", "name (3)", ... and starts editing its label.
  void CreateNewDirectory(const std::wstring& name);

  TNotifyEvent OnChange;
  TFolderRenameEvent OnRename;

  // For tests: the children names of a node path ("" = the roots), listing it if needed.
  std::vector<std::wstring> ChildNames(const std::wstring& path);

protected:
  struct TNode {
    std::wstring Name, DisplayName;
    bool IsNew = false, ChildrenListed = false, HasChildren = true;
    int Icon = -1;
  };
  void CreateParams(TCreateParams& p) override;
  void AfterCreateWnd() override;
  void BeforeDestroyWnd() override;
  LRESULT NotifyMessage(NMHDR* nm) override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

  // The concrete trees.
  virtual void AddRoots() = 0;
  // Sub-folder names of a node's path (on disk).
  virtual std::vector<std::wstring> ListFolders(HTREEITEM item) = 0;
  virtual bool NodeHasSubFolders(HTREEITEM item) = 0;
  virtual std::wstring ItemPath(HTREEITEM item) const;
  virtual std::wstring FetchDisplayName(HTREEITEM item);
  virtual int FetchIcon(HTREEITEM item);
  virtual bool ShowLinesAtRoot() const { return true; }
  // Where a path's walk starts: the roots (null), or the one root of a tree
  // whose paths are relative to it.
  virtual HTREEITEM WalkStart() const { return nullptr; }

  HTREEITEM AddNode(HTREEITEM parent, const std::wstring& name, bool isNew);
  TNode* NodeOf(HTREEITEM item) const;
  std::wstring NodeName(HTREEITEM item) const;
  HTREEITEM FindChild(HTREEITEM parent, const std::wstring& name);
  void ExpandChildren(HTREEITEM item);
  void SortChildren(HTREEITEM parent);
  HWND Tree() const { return HandleIfAllocated(); }
  static bool SameName(const std::wstring& a, const std::wstring& b);

private:
  bool NodeMouseDown(int x, int y);
  void DeleteNewNodesNotOnPath(HTREEITEM root, HTREEITEM keepPathTo);
  bool IsAncestorOrSelf(HTREEITEM a, HTREEITEM b) const;
  std::vector<std::unique_ptr<TNode>> nodes_;
  bool friendly_ = false;
  HTREEITEM editing_ = nullptr;
};

class TFolderTreeView : public TCustomFolderTreeView {
  ORVO_CLASS_INFO
public:
  explicit TFolderTreeView(TComponent* owner);

protected:
  void AddRoots() override;
  std::vector<std::wstring> ListFolders(HTREEITEM item) override;
  bool NodeHasSubFolders(HTREEITEM item) override;
};

class TStartMenuFolderTreeView : public TCustomFolderTreeView {
  ORVO_CLASS_INFO
public:
  explicit TStartMenuFolderTreeView(TComponent* owner);
  void SetPaths(const std::wstring& userPrograms, const std::wstring& commonPrograms,
                const std::wstring& commonStartup, const std::wstring& userStartup);

protected:
  void AddRoots() override;
  std::vector<std::wstring> ListFolders(HTREEITEM item) override;
  bool NodeHasSubFolders(HTREEITEM item) override;
  std::wstring ItemPath(HTREEITEM item) const override;
  std::wstring FetchDisplayName(HTREEITEM item) override;
  int FetchIcon(HTREEITEM item) override;
  bool ShowLinesAtRoot() const override { return false; }
  HTREEITEM WalkStart() const override;

private:
  std::vector<std::wstring> Bases(HTREEITEM item) const;
  std::wstring userPrograms_, commonPrograms_, commonStartup_, userStartup_;
};

// Folders listed in a tree: directories other than "." and "..", skipping
// those that are both hidden and system. Sorted case-insensitively.
std::vector<std::wstring> ListSubFolders(const std::wstring& dir);
// The Explorer's friendly-tree setting: on unless the user set it to 0 (Windows XP and later).
bool UseFriendlyTree();

}  // namespace orvo
