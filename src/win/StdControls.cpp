/*
 * Implements the standard controls by wrapping Win32 window classes or by painting panels, bevels,
 * images and shapes by hand, plus a timer run through the application object. Each class publishes
 * its properties, events and factory through StaticClass, built once on first use. CreateParams
 * turns fields into window styles, so a setter whose style is fixed at creation calls RecreateWnd,
 * while others send a message or invalidate. Check boxes, radio buttons and item lists save their
 * state in BeforeDestroyWnd and put it back in AfterCreateWnd. CommandNotify turns the system
 * control's notifications into Click, OnChange or OnDblClick.
 */
#include "win/StdControls.h"

#include <commctrl.h>

#include "base/Exception.h"
#include "win/Application.h"
#include "win/Form.h"

namespace orvo {

// Works only inside a registration callback whose TClassInfo parameter is called c. The lambda
// captures nothing and returns a new object constructed with the given owner, which lets a class
// be created from its class info alone.
#define ORVO_CREATABLE(cls) c.Create = [](TComponent* owner) -> TObject* { return new cls(owner); }

// ---- TButton

const TClassInfo& TButton::StaticClass() {
  // A function-local static: the callback runs once, on the first call, and later calls return the
  // same object. Taking the address of the parent's StaticClass() builds the parent's info first,
  // so the order in which classes are first used does not matter. The other StaticClass methods
  // here follow the same pattern.
  static const TClassInfo info("TButton", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TButton>("Default", &TButton::Default, &TButton::SetDefault);
    c.Prop<TButton>("Cancel", &TButton::Cancel, &TButton::SetCancel);
    c.Prop<TButton>("ModalResult", &TButton::ModalResult, &TButton::SetModalResult);
    // The property travels as a plain int; SetType attaches the type name to it separately.
    c.SetType("ModalResult", "TModalResult");
    ORVO_CREATABLE(TButton);
  });
  return info;
}

TButton::TButton(TComponent* owner) : TControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
}

void TButton::CreateParams(TCreateParams& p) {
  TControl::CreateParams(p);
  p.ClassName = L"BUTTON";
  p.SystemClass = true;
  // Covers a Default set before the window exists; SetDefault itself restyles a live window.
  p.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetDefault(bool d) {
  default_ = d;
  // BM_SETSTYLE changes a live button in place, so no window has to be re-created; TRUE asks for a
  // redraw.
  if (HWND w = HandleIfAllocated()) SendMessageW(w, BM_SETSTYLE, d ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
  // The result is set before the base Click, so code run by that click already finds it on the
  // form and can still replace it. A result of 0 leaves the form untouched, as does a button
  // without a parent form.
  if (modalResult_)
    if (TForm* f = ParentForm()) f->SetModalResult(modalResult_);
  TControl::Click();
}

void TButton::CommandNotify(WORD code) {
  if (code == BN_CLICKED) Click();
}

// ---- TLabel

const TClassInfo& TLabel::StaticClass() {
  static const TClassInfo info("TLabel", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TLabel>("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize);
    c.Prop<TLabel>("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap);
    c.Prop<TLabel>("Alignment", &TLabel::Alignment, &TLabel::SetAlignment);
    c.SetType("Alignment", "TAlignment");
    c.Prop<TLabel>("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar);
    c.Prop<TLabel>("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
    ORVO_CREATABLE(TLabel);
  });
  return info;
}

TLabel::TLabel(TComponent* owner) : TControl(owner) {
  SetParentColor(true);
  SetBounds(0, 0, 65, 17);
}

void TLabel::CreateParams(TCreateParams& p) {
  TControl::CreateParams(p);
  p.ClassName = L"STATIC";
  p.SystemClass = true;
  // Without SS_NOTIFY a static control sends its parent no STN_CLICKED or STN_DBLCLK, and
  // CommandNotify would have nothing to react to.
  p.Style |= SS_NOTIFY;
  // Word wrap picks a style only for left-aligned text: SS_CENTER and SS_RIGHT wrap by themselves,
  // and only left alignment has a separate no-wrap style.
  if (alignment_ == taCenter) p.Style |= SS_CENTER;
  else if (alignment_ == taRightJustify) p.Style |= SS_RIGHT;
  else p.Style |= wordWrap_ ? SS_LEFT : SS_LEFTNOWORDWRAP;
  if (!showAccel_) p.Style |= SS_NOPREFIX;
}

// Fits the control to its caption by measuring with DrawTextW in the label's own font. Called
// after each change that affects the measured size: caption, wrapping, accelerator display, font,
// or switching AutoSize on. The top left corner stays in place.
void TLabel::AdjustBounds() {
  if (!autoSize_) return;
  std::wstring text = Caption();
  // Empty text would measure as zero height; a single space keeps the label one line high.
  if (text.empty()) text = L" ";
  TWindowDC dc;
  TSelectObject sel(dc.Get(), Font().Handle());
  // With wrapping the current width is the limit for the lines and only the height is taken from
  // the result. Without it the rectangle starts at width 0 and DT_CALCRECT widens it to the text.
  RECT r{0, 0, wordWrap_ ? Width() : 0, 0};
  // The flags have to match the styles chosen in CreateParams. With DT_NOPREFIX an ampersand is
  // measured as a character of its own, just as SS_NOPREFIX shows it; otherwise it only marks the
  // accelerator and takes no width.
  UINT flags = DT_CALCRECT | DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0) | (showAccel_ ? 0 : DT_NOPREFIX);
  DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &r, flags);
  SetBounds(Left(), Top(), wordWrap_ ? Width() : r.right, r.bottom);
}

void TLabel::SetCaption(const std::wstring& s) {
  TControl::SetCaption(s);
  AdjustBounds();
}
void TLabel::SetAutoSize(bool a) {
  // Turning it off keeps the last size, since AdjustBounds then returns at once.
  autoSize_ = a;
  AdjustBounds();
}
void TLabel::SetWordWrap(bool w) {
  wordWrap_ = w;
  // The wrap style is chosen in CreateParams, so the window is rebuilt before the size is measured
  // again.
  RecreateWnd();
  AdjustBounds();
}
void TLabel::SetAlignment(TAlignment a) {
  // Alignment moves the text inside the control but does not alter its measured size, so
  // AdjustBounds is not needed here.
  alignment_ = a;
  RecreateWnd();
}
void TLabel::SetShowAccelChar(bool s) {
  showAccel_ = s;
  RecreateWnd();
  AdjustBounds();
}
void TLabel::FontChanged() {
  TControl::FontChanged();
  AdjustBounds();
}
void TLabel::SetFocusControl(TControl* c) {
  // The registration moves from the old control to the new one, so Notification hears about the
  // control that focusControl_ points to. Passing null just drops the link; passing the same
  // control again removes and renews its registration.
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = c;
  if (c) c->FreeNotification(this);
}
void TLabel::Notification(TComponent* going) {
  // Clears the pointer when the linked control goes away, so FocusControl() does not return a dead
  // object. Other components are ignored.
  if (going == focusControl_) focusControl_ = nullptr;
}
void TLabel::CommandNotify(WORD code) {
  if (code == STN_CLICKED) Click();
  if (code == STN_DBLCLK && OnDblClick) OnDblClick(this);
}

// ---- TEdit / TMemo

const TClassInfo& TEdit::StaticClass() {
  static const TClassInfo info("TEdit", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TEdit>("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly);
    c.Prop<TEdit>("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength);
    c.NotifyEvent<TEdit>("OnChange", &TEdit::OnChange);
    ORVO_CREATABLE(TEdit);
  });
  return info;
}

TEdit::TEdit(TComponent* owner) : TControl(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 21);
}

void TEdit::CreateParams(TCreateParams& p) {
  TControl::CreateParams(p);
  p.ClassName = L"EDIT";
  p.SystemClass = true;
  // The read-only flag is applied here for a new window and by EM_SETREADONLY for a live one, so
  // SetReadOnly needs no re-creation.
  p.Style |= ES_AUTOHSCROLL | (readOnly_ ? ES_READONLY : 0);
  p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TEdit::AfterCreateWnd() {
  // A new window knows nothing of the stored limit, so it is sent again after each creation. At 0
  // nothing is sent and the edit control keeps its own default.
  if (maxLength_) SendMessageW(HandleIfAllocated(), EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

void TEdit::SetReadOnly(bool r) {
  readOnly_ = r;
  if (HWND w = HandleIfAllocated()) SendMessageW(w, EM_SETREADONLY, r, 0);
}

void TEdit::SetMaxLength(int n) {
  maxLength_ = n;
  // Sending 0 is meaningful here: EM_LIMITTEXT with 0 lifts an earlier limit to the largest the
  // control supports.
  if (HWND w = HandleIfAllocated()) SendMessageW(w, EM_LIMITTEXT, static_cast<WPARAM>(n), 0);
}

void TEdit::SelectAll() {
  // Start 0 with end -1 selects the whole text. Without a window there is no selection to set, and
  // the call does nothing.
  if (HWND w = HandleIfAllocated()) SendMessageW(w, EM_SETSEL, 0, -1);
}

void TEdit::CommandNotify(WORD code) {
  if (code == EN_CHANGE && OnChange) OnChange(this);
}

const TClassInfo& TMemo::StaticClass() {
  // Names TEdit as parent, so ReadOnly, MaxLength and OnChange are registered there and not
  // repeated for the memo.
  static const TClassInfo info("TMemo", &TEdit::StaticClass(), [](TClassInfo& c) {
    c.Prop<TMemo>("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars);
    c.SetType("ScrollBars", "TScrollStyle");
    c.Prop<TMemo>("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns);
    c.Prop<TMemo>("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap);
    ORVO_CREATABLE(TMemo);
  });
  return info;
}

TMemo::TMemo(TComponent* owner) : TEdit(owner) { SetBounds(0, 0, 185, 89); }

void TMemo::CreateParams(TCreateParams& p) {
  TEdit::CreateParams(p);
  // TEdit adds ES_AUTOHSCROLL, which in a multi-line edit control turns word wrapping off. It is
  // removed first and put back below only when WordWrap is false.
  p.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
  // ES_WANTRETURN makes Enter insert a line break in a dialog instead of pressing the default
  // button.
  p.Style |= ES_MULTILINE | ES_AUTOVSCROLL | (wantReturns_ ? ES_WANTRETURN : 0);
  if (!wordWrap_) p.Style |= ES_AUTOHSCROLL;
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) p.Style |= WS_VSCROLL;
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) p.Style |= WS_HSCROLL;
}

void TMemo::SetScrollBars(TScrollStyle s) {
  scrollBars_ = s;
  // The scroll bar, return and wrap settings are all read in CreateParams, so each of the three
  // setters rebuilds the window.
  RecreateWnd();
}
void TMemo::SetWantReturns(bool w) {
  wantReturns_ = w;
  RecreateWnd();
}
void TMemo::SetWordWrap(bool w) {
  wordWrap_ = w;
  RecreateWnd();
}
void TMemo::AddLine(const std::wstring& line) {
  std::wstring t = Caption();
  // The break goes before the new line, not after it, so the text never gains a trailing one:
  // adding "a" and then "b" gives "a", CR LF, "b". The first line added to an empty memo gets no
  // break.
  if (!t.empty()) t += L"\r\n";
  SetCaption(t + line);
}

// ---- TCheckBox / TRadioButton

const TClassInfo& TCheckBox::StaticClass() {
  static const TClassInfo info("TCheckBox", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TCheckBox>("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked);
    c.Prop<TCheckBox>("State", &TCheckBox::State, &TCheckBox::SetState);
    c.SetType("State", "TCheckBoxState");
    c.Prop<TCheckBox>("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed);
    ORVO_CREATABLE(TCheckBox);
  });
  return info;
}

TCheckBox::TCheckBox(TComponent* owner) : TControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 97, 17);
}

void TCheckBox::CreateParams(TCreateParams& p) {
  TControl::CreateParams(p);
  p.ClassName = L"BUTTON";
  p.SystemClass = true;
  // The AUTO styles let the system button change its own state on a click, so CommandNotify only
  // has to read the result.
  p.Style |= allowGrayed_ ? BS_AUTO3STATE : BS_AUTOCHECKBOX;
}

void TCheckBox::AfterCreateWnd() { SendMessageW(HandleIfAllocated(), BM_SETCHECK, static_cast<WPARAM>(state_), 0); }
// Takes the state from the window while it still exists; AfterCreateWnd hands it to the next one,
// so re-creating the window keeps the check mark.
void TCheckBox::BeforeDestroyWnd() { state_ = State(); }

int TCheckBox::State() const {
  // While there is a window it holds the true state; state_ answers only without one.
  if (HWND w = HandleIfAllocated()) return static_cast<int>(SendMessageW(w, BM_GETCHECK, 0, 0));
  return state_;
}

void TCheckBox::SetState(int s) {
  // Setting the present state again raises no click, which also ends a loop where a click handler
  // sets the same state.
  if (s == State()) return;
  state_ = s;
  if (HWND w = HandleIfAllocated()) SendMessageW(w, BM_SETCHECK, static_cast<WPARAM>(s), 0);
  // BM_SETCHECK does not produce BN_CLICKED, so the change is reported by hand. The state is
  // stored and sent first, so a handler reads the new value.
  Click();
}

void TCheckBox::SetAllowGrayed(bool a) {
  allowGrayed_ = a;
  RecreateWnd();
}

void TCheckBox::CommandNotify(WORD code) {
  if (code == BN_CLICKED) {
    state_ = State();
    Click();
  }
}

const TClassInfo& TRadioButton::StaticClass() {
  static const TClassInfo info("TRadioButton", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TRadioButton>("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked);
    ORVO_CREATABLE(TRadioButton);
  });
  return info;
}

TRadioButton::TRadioButton(TComponent* owner) : TControl(owner) { SetBounds(0, 0, 113, 17); }

void TRadioButton::CreateParams(TCreateParams& p) {
  TControl::CreateParams(p);
  p.ClassName = L"BUTTON";
  p.SystemClass = true;
  p.Style |= BS_AUTORADIOBUTTON;
}

void TRadioButton::AfterCreateWnd() {
  SendMessageW(HandleIfAllocated(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
  // Only the checked button of a group is a tab stop, so Tab enters the group at the current
  // choice. SetChecked keeps this up to date afterwards.
  SetTabStop(checked_);
}
void TRadioButton::BeforeDestroyWnd() { checked_ = Checked(); }

bool TRadioButton::Checked() const {
  if (HWND w = HandleIfAllocated()) return SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED;
  return checked_;
}

void TRadioButton::SetChecked(bool c) {
  // The kept state decides: after a user's click the window is checked
  // already, and the click must still uncheck the others and be reported.
  if (c == checked_ && c == Checked()) return;
  // Stored before the others are unchecked and before Click, so code run by their clicks already
  // sees this button as checked. The nested SetChecked(false) calls skip the group loop, so the
  // recursion is one level deep. A sibling that was checked reports its own Click before this one
  // does; a sibling already unchecked returns early and reports nothing.
  checked_ = c;
  if (HWND w = HandleIfAllocated()) SendMessageW(w, BM_SETCHECK, c ? BST_CHECKED : BST_UNCHECKED, 0);
  SetTabStop(c);
  if (c && Parent()) {
    // Radio buttons of one parent are one group.
    for (int i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* r = dynamic_cast<TRadioButton*>(Parent()->Controls(i)); r && r != this) r->SetChecked(false);
  }
  Click();
}

void TRadioButton::CommandNotify(WORD code) {
  if (code == BN_CLICKED) {
    // Example: A is checked and the user clicks B. The system has already checked B's window, but
    // B's checked_ is still false, so SetChecked(true) runs, unchecks A and reports the click.
    // Clicking B again finds checked_ true and does nothing.
    if (!checked_ && Checked()) {
      checked_ = false;
      SetChecked(true);
    }
  }
}

// ---- items controls

int TItemsControl::AddItem(const std::wstring& s, LPARAM data) {
  int pos;
  if (HWND w = HandleIfAllocated()) {
    pos = static_cast<int>(SendMessageW(w, addMsg_, 0, reinterpret_cast<LPARAM>(s.c_str())));
    // Both list kinds report failure as a negative number. Throwing here leaves items_ and data_
    // as they were.
    if (pos < 0) throw Exception("Could not add a list item");
    SendMessageW(w, setDataMsg_, static_cast<WPARAM>(pos), data);
  } else if (sorted_) {
    // Finds the place a sorted window would use, ignoring case. Adding "b" to "A", "C" passes "A",
    // stops at "C" and gives position 1. An equal string is passed too, so duplicates stay in the
    // order they were added.
    pos = 0;
    while (pos < ItemCount() && lstrcmpiW(items_[pos].c_str(), s.c_str()) <= 0) ++pos;
  } else {
    pos = ItemCount();
  }
  items_.insert(items_.begin() + pos, s);
  data_.insert(data_.begin() + pos, data);
  return pos;
}

void TItemsControl::ClearItems() {
  items_.clear();
  data_.clear();
  itemIndex_ = -1;
  if (HWND w = HandleIfAllocated()) SendMessageW(w, resetMsg_, 0, 0);
}

void TItemsControl::DeleteItem(int i) {
  // The index must lie between 0 and ItemCount() - 1; it is not checked, unlike in Item and
  // ItemData, which throw std::out_of_range.
  items_.erase(items_.begin() + i);
  data_.erase(data_.begin() + i);
  if (HWND w = HandleIfAllocated()) SendMessageW(w, deleteMsg_, static_cast<WPARAM>(i), 0);
}

LPARAM TItemsControl::ItemData(int i) const { return data_.at(i); }

int TItemsControl::ItemIndex() const {
  // The window reports -1 when nothing is selected, the same value itemIndex_ uses for no
  // selection.
  if (HWND w = HandleIfAllocated()) return static_cast<int>(SendMessageW(w, getSelMsg_, 0, 0));
  return itemIndex_;
}

void TItemsControl::SetItemIndex(int i) {
  itemIndex_ = i;
  // An index of -1 clears the selection. Neither list kind sends a selection-change notification
  // for this message, so OnChange is not raised by a change made in code.
  if (HWND w = HandleIfAllocated()) SendMessageW(w, setSelMsg_, static_cast<WPARAM>(i), 0);
}

void TItemsControl::SetSorted(bool s) {
  sorted_ = s;
  // The sort style is fixed when a window is created. The new window gets the items through
  // AfterCreateWnd, which puts them in order. Turning sorting off later keeps the sorted order, as
  // the earlier one is not stored.
  RecreateWnd();
}

void TItemsControl::AfterCreateWnd() {
  HWND w = HandleIfAllocated();
  // AddItem inserts into items_ and data_ itself, so the lists are copied and emptied first;
  // otherwise each item would be kept twice. Going through AddItem also takes over the positions a
  // sorting window assigns.
  std::vector<std::wstring> items = items_;
  std::vector<LPARAM> data = data_;
  items_.clear();
  data_.clear();
  for (size_t i = 0; i < items.size(); ++i) AddItem(items[i], data[i]);
  // The selection comes last because an index can only be selected once its item exists.
  SendMessageW(w, setSelMsg_, static_cast<WPARAM>(itemIndex_), 0);
}

void TItemsControl::BeforeDestroyWnd() { itemIndex_ = ItemIndex(); }

const TClassInfo& TComboBox::StaticClass() {
  // TItemsControl has no class info of its own, so TControl is the parent here and the shared list
  // properties are registered by both the combo box and the list box.
  static const TClassInfo info("TComboBox", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TComboBox>("Style", &TComboBox::Style, &TComboBox::SetStyle);
    c.SetType("Style", "TComboBoxStyle");
    c.Prop<TComboBox>("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex);
    c.Prop<TComboBox>("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted);
    c.Prop<TComboBox>("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount);
    c.ReadOnly<TComboBox>("ItemCount", &TComboBox::ItemCount);
    c.NotifyEvent<TComboBox>("OnChange", &TComboBox::OnChange);
    ORVO_CREATABLE(TComboBox);
  });
  return info;
}

TComboBox::TComboBox(TComponent* owner) : TItemsControl(owner) {
  // The base class works only through these message numbers, so they must be set before a window
  // is created or an item is added to one.
  addMsg_ = CB_ADDSTRING;
  resetMsg_ = CB_RESETCONTENT;
  deleteMsg_ = CB_DELETESTRING;
  getSelMsg_ = CB_GETCURSEL;
  setSelMsg_ = CB_SETCURSEL;
  setDataMsg_ = CB_SETITEMDATA;
  getDataMsg_ = CB_GETITEMDATA;
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 145, 21);
}

void TComboBox::CreateParams(TCreateParams& p) {
  TControl::CreateParams(p);
  p.ClassName = L"COMBOBOX";
  p.SystemClass = true;
  p.Style |= WS_VSCROLL | CBS_AUTOHSCROLL | (sorted_ ? CBS_SORT : 0);
  p.Style |= style_ == csDropDownList ? CBS_DROPDOWNLIST : style_ == csSimple ? CBS_SIMPLE : CBS_DROPDOWN;
}

void TComboBox::AfterCreateWnd() {
  // The base refills the items and the selection before the height is set.
  TItemsControl::AfterCreateWnd();
  // The drop-down list's height is part of the window's height for a combo box.
  HWND w = HandleIfAllocated();
  int itemH = static_cast<int>(SendMessageW(w, CB_GETITEMHEIGHT, 0, 0));
  RECT r;
  GetWindowRect(w, &r);
  // With a height of 21, items 15 high and a count of 8, the window becomes 21 + 120 + 2 = 143
  // high. Without the extra part the opened list would have no room for its items.
  SetWindowPos(w, nullptr, 0, 0, Width(), Height() + itemH * dropDownCount_ + 2,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TComboBox::SetStyle(TComboStyle s) {
  style_ = s;
  RecreateWnd();
}

std::wstring TComboBox::Caption() const { return TControl::Caption(); }

void TComboBox::CommandNotify(WORD code) {
  // Covers both picking from the list and typing in the edit part. On CBN_SELCHANGE, ItemIndex()
  // already returns the new selection.
  if ((code == CBN_SELCHANGE || code == CBN_EDITCHANGE) && OnChange) OnChange(this);
}

const TClassInfo& TListBox::StaticClass() {
  static const TClassInfo info("TListBox", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TListBox>("ItemIndex", &TListBox::ItemIndex, &TListBox::SetItemIndex);
    c.Prop<TListBox>("Sorted", &TListBox::Sorted, &TListBox::SetSorted);
    c.ReadOnly<TListBox>("ItemCount", &TListBox::ItemCount);
    c.NotifyEvent<TListBox>("OnChange", &TListBox::OnChange);
    ORVO_CREATABLE(TListBox);
  });
  return info;
}

TListBox::TListBox(TComponent* owner) : TItemsControl(owner) {
  addMsg_ = LB_ADDSTRING;
  resetMsg_ = LB_RESETCONTENT;
  deleteMsg_ = LB_DELETESTRING;
  getSelMsg_ = LB_GETCURSEL;
  setSelMsg_ = LB_SETCURSEL;
  setDataMsg_ = LB_SETITEMDATA;
  getDataMsg_ = LB_GETITEMDATA;
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 97);
}

void TListBox::CreateParams(TCreateParams& p) {
  TControl::CreateParams(p);
  p.ClassName = L"LISTBOX";
  p.SystemClass = true;
  // LBS_NOTIFY is what makes the list box send the selection and double-click codes handled in
  // CommandNotify. LBS_NOINTEGRALHEIGHT keeps the height as set instead of shrinking it to whole
  // items.
  p.Style |= LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | (sorted_ ? LBS_SORT : 0);
  p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListBox::CommandNotify(WORD code) {
  if (code == LBN_SELCHANGE) {
    // A selection change raises OnChange first and then counts as a click as well.
    if (OnChange) OnChange(this);
    Click();
  }
  if (code == LBN_DBLCLK && OnDblClick) OnDblClick(this);
}

// ---- TPanel / TBevel / TImage / TShape

const TClassInfo& TPanel::StaticClass() {
  static const TClassInfo info("TPanel", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TPanel>("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter);
    c.SetType("BevelOuter", "TBevelCut");
    ORVO_CREATABLE(TPanel);
  });
  return info;
}

TPanel::TPanel(TComponent* owner) : TControl(owner) { SetBounds(0, 0, 185, 41); }

void TPanel::CreateParams(TCreateParams& p) {
  TControl::CreateParams(p);
  // Keeps the panel's own painting out of the areas its child windows cover.
  p.Style |= WS_CLIPCHILDREN;
  // Lets dialog keyboard navigation step into the panel, so Tab reaches the controls on it.
  p.ExStyle |= WS_EX_CONTROLPARENT;
}

void TPanel::SetBevelOuter(TBevelCut b) {
  bevelOuter_ = b;
  Invalidate();
}

void TPanel::SetCaption(const std::wstring& s) {
  TControl::SetCaption(s);
  // The caption is drawn by Paint and not by a system control, so new text has to trigger a
  // repaint.
  Invalidate();
}

void TPanel::Paint(HDC dc) {
  RECT r;
  GetClientRect(HandleIfAllocated(), &r);
  if (bevelOuter_ != bvNone) DrawEdge(dc, &r, bevelOuter_ == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
  std::wstring text = Caption();
  if (!text.empty()) {
    TSelectObject sel(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Font().Color()));
    // DT_VCENTER takes effect only together with DT_SINGLELINE. The text is centred in the whole
    // client area, as drawing the bevel did not shrink the rectangle.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

const TClassInfo& TBevel::StaticClass() {
  static const TClassInfo info("TBevel", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TBevel>("Shape", &TBevel::Shape, &TBevel::SetShape);
    c.Prop<TBevel>("Style", &TBevel::Style, &TBevel::SetStyle);
    c.SetType("Shape", "TBevelShape");
    c.SetType("Style", "TBevelStyle");
    ORVO_CREATABLE(TBevel);
  });
  return info;
}

TBevel::TBevel(TComponent* owner) : TControl(owner) {
  SetParentColor(true);
  SetBounds(0, 0, 50, 50);
}

void TBevel::CreateParams(TCreateParams& p) {
  TControl::CreateParams(p);
  // Drawn over whatever lies below, and never in the mouse's way.
  p.ExStyle |= WS_EX_TRANSPARENT;
}

LRESULT TBevel::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  // HTTRANSPARENT passes the mouse on to the window below. Answering WM_ERASEBKGND with 1 claims
  // the background is done, so what is already drawn there is not wiped out.
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  if (msg == WM_ERASEBKGND) return 1;
  return TControl::WndProc(msg, wp, lp);
}

void TBevel::SetShape(TBevelShape s) {
  shape_ = s;
  Invalidate();
}
void TBevel::SetStyle(TBevelStyle s) {
  style_ = s;
  Invalidate();
}

void TBevel::Paint(HDC dc) {
  RECT r;
  GetClientRect(HandleIfAllocated(), &r);
  // The box uses a single thin edge; the frame and the lines use the double edge, which looks like
  // a groove when lowered and a ridge when raised.
  UINT edge = style_ == bsLowered ? EDGE_ETCHED : EDGE_BUMP;
  UINT sunk = style_ == bsLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER;
  switch (shape_) {
    case bsBox: DrawEdge(dc, &r, sunk, BF_RECT); break;
    case bsFrame: DrawEdge(dc, &r, edge, BF_RECT); break;
    case bsTopLine: DrawEdge(dc, &r, edge, BF_TOP); break;
    case bsBottomLine: {
      RECT b = r;
      // The double edge is two pixels thick. Drawing the top edge of a two-pixel strip at the
      // bottom gives the same line as bsTopLine: with a height of 50 the strip runs from 48 to 50.
      // The right line does the same with a left edge.
      b.top = b.bottom - 2;
      DrawEdge(dc, &b, edge, BF_TOP);
      break;
    }
    case bsLeftLine: DrawEdge(dc, &r, edge, BF_LEFT); break;
    case bsRightLine: {
      RECT b = r;
      b.left = b.right - 2;
      DrawEdge(dc, &b, edge, BF_LEFT);
      break;
    }
    case bsSpacer: break;
  }
}

const TClassInfo& TImage::StaticClass() {
  static const TClassInfo info("TImage", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TImage>("Stretch", &TImage::Stretch, &TImage::SetStretch);
    c.Prop<TImage>("Center", &TImage::Center, &TImage::SetCenter);
    ORVO_CREATABLE(TImage);
  });
  return info;
}

TImage::TImage(TComponent* owner) : TControl(owner) {
  SetParentColor(true);
  SetBounds(0, 0, 105, 105);
}

TImage::~TImage() {
  if (bitmap_) DeleteObject(bitmap_);
}

void TImage::CreateParams(TCreateParams& p) { TControl::CreateParams(p); }

void TImage::SetBitmap(HBITMAP b) {
  // The old bitmap is owned and must be freed, but not when the same handle is set again, since
  // that would destroy the bitmap about to be shown. Null removes the image.
  if (bitmap_ && bitmap_ != b) DeleteObject(bitmap_);
  bitmap_ = b;
  Invalidate();
}
void TImage::SetStretch(bool s) {
  stretch_ = s;
  Invalidate();
}
void TImage::SetCenter(bool c) {
  center_ = c;
  Invalidate();
}

void TImage::Paint(HDC dc) {
  if (!bitmap_) return;
  BITMAP bm{};
  GetObjectW(bitmap_, sizeof bm, &bm);
  TMemoryDC mem(dc);
  // Declared after mem, so it is destroyed before the memory DC it refers to.
  TSelectObject sel(mem.Get(), bitmap_);
  int cw = ClientWidth(), ch = ClientHeight();
  // Stretch wins over Center and fills the client area without keeping the proportions.
  if (stretch_) {
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, 0, 0, cw, ch, mem.Get(), 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  } else {
    // A bitmap 32 wide in a client width of 105 starts at 36. A wider one gets a negative start,
    // 205 giving -50, so its middle part shows.
    int x = center_ ? (cw - bm.bmWidth) / 2 : 0, y = center_ ? (ch - bm.bmHeight) / 2 : 0;
    BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem.Get(), 0, 0, SRCCOPY);
  }
}

const TClassInfo& TShape::StaticClass() {
  static const TClassInfo info("TShape", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TShape>("Shape", &TShape::Shape, &TShape::SetShape);
    c.Prop<TShape>("BrushColor", &TShape::BrushColor, &TShape::SetBrushColor);
    c.Prop<TShape>("PenColor", &TShape::PenColor, &TShape::SetPenColor);
    c.SetType("Shape", "TShapeType");
    c.SetType("BrushColor", "TColor");
    c.SetType("PenColor", "TColor");
    ORVO_CREATABLE(TShape);
  });
  return info;
}

TShape::TShape(TComponent* owner) : TControl(owner) {
  SetParentColor(true);
  SetBounds(0, 0, 65, 65);
}

void TShape::CreateParams(TCreateParams& p) { TControl::CreateParams(p); }

void TShape::SetShape(TShapeType s) {
  shape_ = s;
  Invalidate();
}
void TShape::SetBrushColor(TColor c) {
  brushColor_ = c;
  Invalidate();
}
void TShape::SetPenColor(TColor c) {
  penColor_ = c;
  Invalidate();
}

void TShape::Paint(HDC dc) {
  int w = ClientWidth(), h = ClientHeight();
  int x = 0, y = 0;
  // The equal-sided shapes use the largest centred square: in a 100 by 60 area the side is 60, x
  // is 20 and y is 0.
  if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
    int s = w < h ? w : h;
    x = (w - s) / 2;
    y = (h - s) / 2;
    w = h = s;
  }
  THBrush brush(CreateSolidBrush(ColorToRGB(brushColor_)));
  THPen pen(CreatePen(PS_SOLID, 1, ColorToRGB(penColor_)));
  // Declared after the brush and the pen, so these are destroyed first; GDI objects should not be
  // deleted while still selected into a DC.
  TSelectObject sb(dc, brush.Get()), sp(dc, pen.Get());
  switch (shape_) {
    case stRectangle:
    case stSquare: Rectangle(dc, x, y, x + w, y + h); break;
    case stRoundRect:
    // The corner ellipse grows with the shape, a quarter of each side.
    case stRoundSquare: RoundRect(dc, x, y, x + w, y + h, w / 4, h / 4); break;
    case stEllipse:
    case stCircle: Ellipse(dc, x, y, x + w, y + h); break;
  }
}

// ---- TTimer

const TClassInfo& TTimer::StaticClass() {
  static const TClassInfo info("TTimer", &TComponent::StaticClass(), [](TClassInfo& c) {
    c.Prop<TTimer>("Enabled", &TTimer::Enabled, &TTimer::SetEnabled);
    c.Prop<TTimer>("Interval", &TTimer::Interval, &TTimer::SetInterval);
    c.NotifyEvent<TTimer>("OnTimer", &TTimer::OnTimer);
    ORVO_CREATABLE(TTimer);
  });
  return info;
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() {
  // The application holds a pointer to this object for the running timer, so it must be told
  // before the object is gone.
  if (id_) TApplication::Instance().RemoveTimer(id_);
}

void TTimer::Update() {
  // Always stops the old timer before starting another, so one object never has two running.
  // Setting the interval, even to the same value, therefore starts the waiting time anew; an
  // interval of 0 or less leaves the timer stopped.
  if (id_) TApplication::Instance().RemoveTimer(id_);
  id_ = 0;
  // The system timer runs whenever the timer is enabled, also before it has a
  // handler: scripts usually assign OnTimer last, after Interval and Enabled,
  // and the handler member is set without passing through here.
  if (enabled_ && interval_ > 0) id_ = TApplication::Instance().AddTimer(this, static_cast<UINT>(interval_));
}

void TTimer::SetEnabled(bool e) {
  enabled_ = e;
  Update();
}
void TTimer::SetInterval(int ms) {
  interval_ = ms;
  Update();
}
void TTimer::Fire() {
  // A tick with no handler set passes without effect.
  if (OnTimer) OnTimer(this);
}

// Each call forces the class's static info to be built; a class that no other C++ code has touched
// would otherwise have none yet. A new class that should be found by name needs its own line here.
void RegisterStdControlClasses() {
  (void)TObject::StaticClass();
  (void)TFont::StaticClass();
  (void)TComponent::StaticClass();
  (void)TControl::StaticClass();
  (void)TForm::StaticClass();
  (void)TButton::StaticClass();
  (void)TLabel::StaticClass();
  (void)TEdit::StaticClass();
  (void)TMemo::StaticClass();
  (void)TCheckBox::StaticClass();
  (void)TRadioButton::StaticClass();
  (void)TComboBox::StaticClass();
  (void)TListBox::StaticClass();
  (void)TPanel::StaticClass();
  (void)TBevel::StaticClass();
  (void)TImage::StaticClass();
  (void)TShape::StaticClass();
  (void)TTimer::StaticClass();
}

}  // namespace orvo
