// The hierarchical check list: an owner-drawn list box whose rows are check
// boxes, radio buttons and group captions forming a tree by level. The rules
// that carry a check through the tree live in TCheckListState; this class
// draws the rows and turns mouse and keyboard input into the user's toggles.
//
// List mode (WantTabs off): a click on a row toggles it. Button mode (WantTabs
// on): rows behave like push-style buttons (press and release, Tab and arrow
// keys, accelerators, focus rectangles).
//
// Each row's item data holds State | Kind << 8 | Enabled << 16, so another
// process (the UI test driver) can read the rows with LB_GETITEMDATA.
#pragma once
#include <string>

#include "base/CheckListState.h"
#include "wizard/CheckListHint.h"
#include "win/Control.h"

namespace orvo {

class TNewCheckListBox : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TNewCheckListBox(TComponent* owner);
  ~TNewCheckListBox() override;

  int AddCheckBox(const std::wstring& caption, const std::wstring& subItem, int level, bool checked, bool enabled,
                  bool staysCheckedAlone, bool followsParentCheck, void* object);
  int AddRadioButton(const std::wstring& caption, const std::wstring& subItem, int level, bool checked,
                     bool enabled, void* object);
  int AddGroup(const std::wstring& caption, const std::wstring& subItem, int level, void* object);
  void Clear();
  void DeleteItem(int i);
  int ItemCount() const { return state_.Count(); }
  std::wstring ItemCaption(int i) const;

  bool Checked(int i) const { return state_.Checked(i); }
  bool SetChecked(int i, bool v) { return state_.SetChecked(i, v); }
  TCheckBoxState State(int i) const { return state_.State(i); }
  bool ItemEnabled(int i) const { return state_.ItemEnabled(i); }
  void SetItemEnabled(int i, bool e);
  int ItemLevel(int i) const { return state_.ItemLevel(i); }
  void* ItemObject(int i) const { return state_.ItemObject(i); }
  void SetItemObject(int i, void* o) { state_.SetItemObject(i, o); }
  std::wstring ItemSubItem(int i) const;
  void SetItemSubItem(int i, const std::wstring& s);
  int ItemIndex() const;
  void SetItemIndex(int i);
  const TCheckListState& Items() const { return state_; }

  bool Flat() const { return flat_; }
  void SetFlat(bool f);
  int MinItemHeight() const { return minItemHeight_; }
  void SetMinItemHeight(int h);
  int Offset() const { return offset_; }
  void SetOffset(int o);
  bool ShowLines() const { return showLines_; }
  void SetShowLines(bool s);
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool w);
  bool BorderSingle() const { return border_; }
  void SetBorderSingle(bool b);

  // Raised after every toggle by the user.
  TNotifyEvent OnClickCheck;

  bool DialogChar(wchar_t ch, bool alt) override;
  // The user's toggle of a row (click, Space, accelerator).
  void ToggleByUser(int i);
  int GlyphWidth() const { return glyphW_; }
  // The hint showing a row's full caption (for tests).
  const TCheckListHint& HintWindow() const { return hint_; }
  // Delay before the first hint shows, in milliseconds.
  int HintPause = 500;
  int IndentStep() const { return 2 * offset_ + glyphW_; }

protected:
  void CreateParams(TCreateParams& p) override;
  void AfterCreateWnd() override;
  void BeforeDestroyWnd() override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void MeasureItem(MEASUREITEMSTRUCT* mis) override;
  void DrawItem(DRAWITEMSTRUCT* dis) override;
  void Resized() override;
  void FontChanged() override;
  HBRUSH CtlColor(HDC dc) override;

private:
  void CheckCountMatches() const;
  void StateChanged(int i);
  void AddRowToWindow(int i);
  void UpdateItemData(int i);
  void InvalidateRow(int i);
  void RemeasureAll();
  int RowHeightFor(HDC dc, int i, int clientWidth);
  int RowAt(int x, int y) const;
  bool OverGlyphColumn(int row, int x) const;
  void SetHot(int row);
  void EndPress(bool toggle);
  bool HandleKeyDown(WPARAM key);
  void FocusEntry();
  bool UiHidesFocus() const;
  bool UiHidesAccel() const;
  void OpenTheme();
  void CloseTheme();
  void DrawGlyph(HDC dc, int i, const RECT& r);
  bool CaptionFits(int row);
  void UpdateHint(int row, bool now);
  void ShowHint();

  TCheckListState state_;
  bool flat_ = false, showLines_ = true, wantTabs_ = false, border_ = true;
  int minItemHeight_ = 16, offset_ = 4;
  int glyphW_ = 13, glyphH_ = 13;
  int pressed_ = -1, hot_ = -1;
  bool spacePressed_ = false, mouseOverPressed_ = false, tracking_ = false;
  void* theme_ = nullptr;
  TCheckListHint hint_;
  int hintRow_ = -1;
  UINT_PTR hintTimer_ = 0;
};

}  // namespace orvo
