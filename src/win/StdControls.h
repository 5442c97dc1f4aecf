// The standard controls forms and scripts are built from: button, label,
// edit, check box, radio button, combo box, list box, memo, panel, bevel,
// image, shape and timer. Each wraps the system control of that kind.
#pragma once
#include <string>
#include <vector>

#include "win/Control.h"

namespace orvo {

// A push button that can also close a modal form by handing it a result. Default affects the
// window's style at once, whereas Cancel is only stored by this class.
class TButton : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TButton(TComponent* owner);
  bool Default() const { return default_; }
  void SetDefault(bool d);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool c) { cancel_ = c; }
  int ModalResult() const { return modalResult_; }
  // Zero means that a click does not touch the form's modal result.
  void SetModalResult(int r) { modalResult_ = r; }
  // Sets the form's modal result (when it has one) and raises OnClick.
  void Click() override;

protected:
  void CreateParams(TCreateParams& p) override;
  void CommandNotify(WORD code) override;

private:
  bool default_ = false, cancel_ = false;
  int modalResult_ = 0;
};

// The numbers differ from the static control's styles, where centre is 1 and right is 2, so
// CreateParams maps each value by name instead of passing it on.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Text on a system static control that by default resizes itself to its caption. Alignment,
// wrapping and accelerator display are window styles, so changing them re-creates the window.
class TLabel : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TLabel(TComponent* owner);
  void SetCaption(const std::wstring& s) override;
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool a);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool w);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  bool ShowAccelChar() const { return showAccel_; }
  void SetShowAccelChar(bool s);
  TControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TControl* c);
  // Does nothing while AutoSize is off. With WordWrap on it changes only the height.
  void AdjustBounds();

protected:
  void CreateParams(TCreateParams& p) override;
  void FontChanged() override;
  void CommandNotify(WORD code) override;
  void Notification(TComponent* going) override;

private:
  bool autoSize_ = true, wordWrap_ = false, showAccel_ = true;
  TAlignment alignment_ = taLeftJustify;
  // Not owned. A free notification registered with that control resets this to null when it goes
  // away.
  TControl* focusControl_ = nullptr;
};

class TEdit : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TEdit(TComponent* owner);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool r);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int n);
  void SelectAll();
  TNotifyEvent OnChange;

protected:
  void CreateParams(TCreateParams& p) override;
  void AfterCreateWnd() override;
  void CommandNotify(WORD code) override;
  bool readOnly_ = false;
  // 0 means no limit of its own. The value is kept here because a new window has to be told it
  // again.
  int maxLength_ = 0;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line edit control. It builds on TEdit's styles and inherits its length limit, read-only
// handling and OnChange.
class TMemo : public TEdit {
  ORVO_CLASS_INFO
public:
  explicit TMemo(TComponent* owner);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle s);
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool w);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool w);
  // Lines are joined with CR LF.
  void AddLine(const std::wstring& line);

protected:
  void CreateParams(TCreateParams& p) override;

private:
  TScrollStyle scrollBars_ = ssNone;
  // With wrapping on, long lines break at the control's width; with it off they scroll sideways.
  bool wantReturns_ = true, wordWrap_ = true;
};

// The values equal BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE, because State and SetState
// pass them to and from the window without conversion. They must not be renumbered.
enum TCheckBoxStateW { cbsUnchecked = 0, cbsChecked = 1, cbsGrayed = 2 };

class TCheckBox : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TCheckBox(TComponent* owner);
  // The grayed state counts as not checked. State() tells the two apart.
  bool Checked() const { return State() == cbsChecked; }
  // Goes through SetState, so a real change raises a click and setting the present value does not.
  void SetChecked(bool c) { SetState(c ? cbsChecked : cbsUnchecked); }
  int State() const;
  void SetState(int s);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool a);

protected:
  void CreateParams(TCreateParams& p) override;
  void AfterCreateWnd() override;
  void BeforeDestroyWnd() override;
  void CommandNotify(WORD code) override;

private:
  // The state for times without a window. It is refreshed after each user click and just before
  // the window is destroyed.
  int state_ = cbsUnchecked;
  bool allowGrayed_ = false;
};

// One choice out of the radio buttons that share a parent. Checking one, by mouse or by code,
// unchecks its siblings through SetChecked.
class TRadioButton : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TRadioButton(TComponent* owner);
  bool Checked() const;
  void SetChecked(bool c);

protected:
  void CreateParams(TCreateParams& p) override;
  void AfterCreateWnd() override;
  void BeforeDestroyWnd() override;
  void CommandNotify(WORD code) override;

private:
  // The last state this class has dealt with. Between a user's click and its CommandNotify it lags
  // behind the window, and that difference is how a new choice is recognised.
  bool checked_ = false;
};

enum TComboStyle { csDropDown, csDropDownList, csSimple };

// Items are kept here, so a re-created window gets them back.
class TItemsControl : public TControl {
public:
  using TControl::TControl;
  int ItemCount() const { return static_cast<int>(items_.size()); }
  // Throws std::out_of_range for a bad index, as ItemData does.
  const std::wstring& Item(int i) const { return items_.at(i); }
  // Returns the index the item ended up at, which depends on the sort order when the list is
  // sorted. Throws when the window refuses the item.
  virtual int AddItem(const std::wstring& s, LPARAM data = 0);
  virtual void ClearItems();
  virtual void DeleteItem(int i);
  // -1 when nothing is selected.
  virtual int ItemIndex() const;
  virtual void SetItemIndex(int i);
  LPARAM ItemData(int i) const;
  bool Sorted() const { return sorted_; }
  void SetSorted(bool s);
  TNotifyEvent OnChange;

protected:
  void AfterCreateWnd() override;
  void BeforeDestroyWnd() override;
  // The window messages for the concrete kind of list, filled in by the derived constructor. They
  // let the same code drive combo boxes and list boxes.
  UINT addMsg_ = 0, resetMsg_ = 0, deleteMsg_ = 0, getSelMsg_ = 0, setSelMsg_ = 0, setDataMsg_ = 0, getDataMsg_ = 0;
  // items_ and data_ run in parallel: the same length, with entry i of each belonging to item i of
  // the window. Whatever adds or removes an item must change both.
  std::vector<std::wstring> items_;
  std::vector<LPARAM> data_;
  // Stands in for the selection without a window. While one exists, ItemIndex() asks it instead,
  // and this field is brought up to date before the window is destroyed.
  int itemIndex_ = -1;
  bool sorted_ = false;
};

class TComboBox : public TItemsControl {
  ORVO_CLASS_INFO
public:
  explicit TComboBox(TComponent* owner);
  TComboStyle Style() const { return style_; }
  void SetStyle(TComboStyle s);
  int DropDownCount() const { return dropDownCount_; }
  // Only stored here; the list height is worked out from it in AfterCreateWnd, so it takes effect
  // with the next window.
  void SetDropDownCount(int n) { dropDownCount_ = n; }
  std::wstring Caption() const override;

protected:
  void CreateParams(TCreateParams& p) override;
  void AfterCreateWnd() override;
  void CommandNotify(WORD code) override;

private:
  TComboStyle style_ = csDropDown;
  int dropDownCount_ = 8;
};

class TListBox : public TItemsControl {
  ORVO_CLASS_INFO
public:
  explicit TListBox(TComponent* owner);

protected:
  void CreateParams(TCreateParams& p) override;
  void CommandNotify(WORD code) override;
};

enum TBevelCut { bvNone, bvLowered, bvRaised };

// A container that draws its own bevel and a centred one-line caption, and lets keyboard
// navigation reach the controls on it.
class TPanel : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TPanel(TComponent* owner);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut b);
  void SetCaption(const std::wstring& s) override;

protected:
  void CreateParams(TCreateParams& p) override;
  bool HasPaint() const override { return true; }
  void Paint(HDC dc) override;

private:
  TBevelCut bevelOuter_ = bvRaised;
};

// bsSpacer draws nothing and only takes up room. The line shapes use one side of the control, the
// box and the frame all four.
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TBevel(TComponent* owner);
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape s);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle s);

protected:
  void CreateParams(TCreateParams& p) override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  bool HasPaint() const override { return true; }
  void Paint(HDC dc) override;

private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

// An image showing a bitmap it owns.
class TImage : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TImage(TComponent* owner);
  ~TImage() override;
  // The image keeps ownership: the handle is deleted when another bitmap is set or the image is
  // destroyed, so the caller must neither free it nor hold on to it.
  HBITMAP Bitmap() const { return bitmap_; }
  void SetBitmap(HBITMAP b);  // takes ownership
  bool Stretch() const { return stretch_; }
  void SetStretch(bool s);
  bool Center() const { return center_; }
  void SetCenter(bool c);

protected:
  void CreateParams(TCreateParams& p) override;
  bool HasPaint() const override { return true; }
  void Paint(HDC dc) override;

private:
  // Null while there is no image; Paint then draws nothing.
  HBITMAP bitmap_ = nullptr;
  bool stretch_ = false, center_ = false;
};

// stSquare, stRoundSquare and stCircle are the equal-sided forms of stRectangle, stRoundRect and
// stEllipse, and are centred in the control.
enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TShape(TComponent* owner);
  TShapeType Shape() const { return shape_; }
  void SetShape(TShapeType s);
  TColor BrushColor() const { return brushColor_; }
  void SetBrushColor(TColor c);
  TColor PenColor() const { return penColor_; }
  void SetPenColor(TColor c);

protected:
  void CreateParams(TCreateParams& p) override;
  bool HasPaint() const override { return true; }
  void Paint(HDC dc) override;

private:
  TShapeType shape_ = stRectangle;
  TColor brushColor_ = clWhite, penColor_ = clBlack;
};

// A component without a window of its own. The application object runs the system timer, and
// Update restarts it when Enabled or Interval is set.
class TTimer : public TComponent {
  ORVO_CLASS_INFO
public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);
  int Interval() const { return interval_; }
  void SetInterval(int ms);
  // Looked up at each tick, so it can be set, replaced or cleared while the timer runs.
  TNotifyEvent OnTimer;
  void Fire();

private:
  void Update();
  bool enabled_ = true;
  int interval_ = 1000;
  // The identifier AddTimer returned, or 0 when no system timer is running.
  UINT_PTR id_ = 0;
};

// Makes every class above (and the form and control bases) findable by name.
void RegisterStdControlClasses();

}  // namespace orvo
