/*
 * Runs an owner-drawn Windows list box whose rows are check boxes, radio buttons and group
 * headings. The row model state_ holds the captions, check states and levels, while the window
 * holds a parallel row per entry, so both must keep the same count and order. Changes in the model
 * come back through its callbacks, which add or repaint window rows. WndProc turns mouse and
 * keyboard input into presses and toggles, all ending in ToggleByUser. The flag wantTabs_ switches
 * between plain list behaviour and one where each row acts like a separate dialog control, and it
 * also changes text layout, focus and hit testing.
 */
#include "wizard/NewCheckListBox.h"

#include <windowsx.h>

#include "base/Exception.h"
#include "win/Form.h"
#include "win/UiHelpers.h"
#include "wizard/CheckListAccessible.h"

namespace orvo {
namespace {

using K = TCheckItemKind;
using S = TCheckBoxState;

constexpr LRESULT kNoActionHitTest = 12345;  // the list takes no action there
constexpr UINT_PTR kHintTimerId = 0x4F48;

// Themed glyphs from "uxtheme.dll", loaded when present.
struct TThemeApi {
  HMODULE lib = nullptr;
  HANDLE(WINAPI* Open)(HWND, LPCWSTR) = nullptr;
  HRESULT(WINAPI* Close)(HANDLE) = nullptr;
  HRESULT(WINAPI* Draw)(HANDLE, HDC, int, int, const RECT*, const RECT*) = nullptr;
  BOOL(WINAPI* AppThemed)() = nullptr;
  BOOL(WINAPI* Active)() = nullptr;
  // The DLL is probed once, and a failed probe is remembered too. The last two calls are made
  // afresh each time, because the user can switch themes while the program runs.
  bool Usable() {
    static bool tried = false;
    if (!tried) {
      tried = true;
      OSVERSIONINFOW vi{};
      vi.dwOSVersionInfoSize = sizeof vi;
      GetVersionExW(&vi);
      // Visual styles begin with Windows XP, which is NT 5.1: version 5.0 fails this test, 5.1 and
      // 6.0 pass.
      bool xp = vi.dwPlatformId == VER_PLATFORM_WIN32_NT && (vi.dwMajorVersion > 5 || (vi.dwMajorVersion == 5 && vi.dwMinorVersion >= 1));
      if (xp) lib = LoadLibraryW(L"uxtheme.dll");
      if (lib) {
        Open = reinterpret_cast<decltype(Open)>(GetProcAddress(lib, "OpenThemeData"));
        Close = reinterpret_cast<decltype(Close)>(GetProcAddress(lib, "CloseThemeData"));
        Draw = reinterpret_cast<decltype(Draw)>(GetProcAddress(lib, "DrawThemeBackground"));
        AppThemed = reinterpret_cast<decltype(AppThemed)>(GetProcAddress(lib, "IsAppThemed"));
        Active = reinterpret_cast<decltype(Active)>(GetProcAddress(lib, "IsThemeActive"));
      }
    }
    return Open && Close && Draw && AppThemed && Active && AppThemed() && Active();
  }
};
TThemeApi g_theme;

// wchar_t is 16 bits on Windows, so both helpers copy unit by unit and surrogate pairs survive the
// round trip between the window's strings and those of state_.
std::u16string U16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }
std::wstring W(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

// The static is built on the first call and takes the parent's class info with it. Properties are
// registered with their setters, so a change made by name also repaints or remeasures.
const TClassInfo& TNewCheckListBox::StaticClass() {
  static const TClassInfo info("TNewCheckListBox", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TNewCheckListBox>("Flat", &TNewCheckListBox::Flat, &TNewCheckListBox::SetFlat);
    c.Prop<TNewCheckListBox>("MinItemHeight", &TNewCheckListBox::MinItemHeight, &TNewCheckListBox::SetMinItemHeight);
    c.Prop<TNewCheckListBox>("Offset", &TNewCheckListBox::Offset, &TNewCheckListBox::SetOffset);
    c.Prop<TNewCheckListBox>("ShowLines", &TNewCheckListBox::ShowLines, &TNewCheckListBox::SetShowLines);
    c.Prop<TNewCheckListBox>("WantTabs", &TNewCheckListBox::WantTabs, &TNewCheckListBox::SetWantTabs);
    c.Prop<TNewCheckListBox>("ItemIndex", &TNewCheckListBox::ItemIndex, &TNewCheckListBox::SetItemIndex);
    c.ReadOnly<TNewCheckListBox>("ItemCount", &TNewCheckListBox::ItemCount);
    c.NotifyEvent<TNewCheckListBox>("OnClickCheck", &TNewCheckListBox::OnClickCheck);
    c.Create = [](TComponent* owner) -> TObject* { return new TNewCheckListBox(owner); };
  });
  return info;
}

TNewCheckListBox::TNewCheckListBox(TComponent* owner) : TControl(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 97);
  // The glyph size is the system check-box bitmap's cell: width / 4, height / 3.
  if (HBITMAP b = LoadBitmapW(nullptr, MAKEINTRESOURCEW(32759))) {  // OBM_CHECKBOXES
    BITMAP bm{};
    GetObjectW(b, sizeof bm, &bm);
    // A 52 by 39 bitmap gives a 13 by 13 glyph. If the bitmap can't be loaded, both fields keep
    // the values they had before.
    glyphW_ = bm.bmWidth / 4;
    glyphH_ = bm.bmHeight / 3;
    DeleteObject(b);
  }
  // From here on the model drives the window: a changed row is repainted and announced, an added
  // row gets its list box entry.
  state_.OnStateChange = [this](int i) { StateChanged(i); };
  state_.OnItemAdded = [this](int i) { AddRowToWindow(i); };
}

TNewCheckListBox::~TNewCheckListBox() {
  // The window has to go while this object is still whole. In the base destructor a virtual call
  // would no longer reach the BeforeDestroyWnd override here.
  if (HandleIfAllocated()) DestroyWnd();
  CloseTheme();
}

void TNewCheckListBox::CreateParams(TCreateParams& p) {
  TControl::CreateParams(p);
  p.ClassName = L"LISTBOX";
  p.SystemClass = true;
  // Variable owner draw lets each wrapped row have its own height. LBS_HASSTRINGS keeps the
  // captions in the window and leaves the item data free for UpdateItemData. LBS_NOINTEGRALHEIGHT
  // stops the list from shrinking itself to a whole number of rows.
  p.Style |= LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
  if (border_) p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TNewCheckListBox::AfterCreateWnd() {
  // The rows' states outlive the window; give the new window their captions.
  HWND w = HandleIfAllocated();
  // Rows go in by ascending index, so window row i stands for entry i of state_. Each insertion
  // makes the list ask for a height, which MeasureItem works out from the same entry.
  for (int i = 0; i < state_.Count(); ++i) {
    SendMessageW(w, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(state_.Caption(i)).c_str()));
    UpdateItemData(i);
  }
  OpenTheme();
}

void TNewCheckListBox::BeforeDestroyWnd() { CloseTheme(); }

// Closing first makes this repeatable, as WM_THEMECHANGED needs. If no theme can be used, theme_
// stays null and DrawGlyph falls back to DrawFrameControl.
void TNewCheckListBox::OpenTheme() {
  CloseTheme();
  if (HandleIfAllocated() && g_theme.Usable()) theme_ = g_theme.Open(HandleIfAllocated(), L"Button");
}

void TNewCheckListBox::CloseTheme() {
  if (theme_) g_theme.Close(theme_);
  theme_ = nullptr;
}

// Called before each add, since a new row's index is only right if model and window agree
// beforehand. Without a window there is nothing to compare; AfterCreateWnd fills it later.
void TNewCheckListBox::CheckCountMatches() const {
  if (HWND w = HandleIfAllocated())
    if (SendMessageW(w, LB_GETCOUNT, 0, 0) != state_.Count())
      throw Exception("List item and state item count mismatch");
}

// Runs when state_ already contains row i, because the caption and the measured height are read
// from there.
void TNewCheckListBox::AddRowToWindow(int i) {
  HWND w = HandleIfAllocated();
  if (!w) return;
  LRESULT r = SendMessageW(w, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(state_.Caption(i)).c_str()));
  // Both list box failures, LB_ERR (-1) and LB_ERRSPACE (-2), are negative.
  if (r < 0) throw Exception("Could not add a list item");
  UpdateItemData(i);
}

int TNewCheckListBox::AddCheckBox(const std::wstring& caption, const std::wstring& subItem, int level, bool checked,
                                  bool enabled, bool staysCheckedAlone, bool followsParentCheck, void* object) {
  CheckCountMatches();
  return state_.AddCheckBox(U16(caption), U16(subItem), level, checked, enabled, staysCheckedAlone,
                            followsParentCheck, object);
}

int TNewCheckListBox::AddRadioButton(const std::wstring& caption, const std::wstring& subItem, int level,
                                     bool checked, bool enabled, void* object) {
  CheckCountMatches();
  return state_.AddRadioButton(U16(caption), U16(subItem), level, checked, enabled, object);
}

int TNewCheckListBox::AddGroup(const std::wstring& caption, const std::wstring& subItem, int level, void* object) {
  CheckCountMatches();
  return state_.AddGroup(U16(caption), U16(subItem), level, object);
}

void TNewCheckListBox::Clear() {
  state_.Clear();
  if (HWND w = HandleIfAllocated()) SendMessageW(w, LB_RESETCONTENT, 0, 0);
}

void TNewCheckListBox::DeleteItem(int i) {
  // The model shrinks first. Until the window follows, it has one row too many, and the bounds
  // tests in DrawItem and MeasureItem ignore an index past the model's end.
  state_.Delete(i);
  if (HWND w = HandleIfAllocated()) SendMessageW(w, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
}

std::wstring TNewCheckListBox::ItemCaption(int i) const { return W(state_.Caption(i)); }
std::wstring TNewCheckListBox::ItemSubItem(int i) const { return W(state_.ItemSubItem(i)); }

void TNewCheckListBox::SetItemSubItem(int i, const std::wstring& s) {
  if (state_.SetItemSubItem(i, U16(s))) InvalidateRow(i);
}

void TNewCheckListBox::SetItemEnabled(int i, bool e) {
  if (state_.ItemEnabled(i) == e) return;
  state_.SetItemEnabled(i, e);
  UpdateItemData(i);
  InvalidateRow(i);
}

int TNewCheckListBox::ItemIndex() const {
  // LB_GETCURSEL gives LB_ERR, which is -1, when no row is selected, so the result matches that of
  // a control without a window.
  if (HWND w = HandleIfAllocated()) return static_cast<int>(SendMessageW(w, LB_GETCURSEL, 0, 0));
  return -1;
}

void TNewCheckListBox::SetItemIndex(int i) {
  if (HWND w = HandleIfAllocated()) SendMessageW(w, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

// Mirrors the row's state in the list's item data. Rows that the window doesn't have yet are
// skipped; they get their data when they are added.
void TNewCheckListBox::UpdateItemData(int i) {
  HWND w = HandleIfAllocated();
  if (!w || i >= SendMessageW(w, LB_GETCOUNT, 0, 0)) return;
  const TItemState& it = state_.Item(i);
  // The state takes the low byte, the kind starts at bit 8 and bit 16 is the enabled flag. State
  // value 1 with kind value 1 on an enabled row gives 0x10101.
  LPARAM data = static_cast<LPARAM>(it.State) | static_cast<LPARAM>(it.Kind) << 8 | (it.Enabled ? 1 << 16 : 0);
  SendMessageW(w, LB_SETITEMDATA, static_cast<WPARAM>(i), data);
}

void TNewCheckListBox::StateChanged(int i) {
  UpdateItemData(i);
  InvalidateRow(i);
  // Accessibility child ids count from 1 because 0 means the control itself, so row 0 is reported
  // as child 1.
  if (HWND w = HandleIfAllocated()) NotifyWinEvent(EVENT_OBJECT_STATECHANGE, w, OBJID_CLIENT, i + 1);
}

// The background isn't erased, since DrawItem fills the whole row itself; erasing first would only
// add flicker.
void TNewCheckListBox::InvalidateRow(int i) {
  HWND w = HandleIfAllocated();
  if (!w) return;
  RECT r;
  if (SendMessageW(w, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)) != LB_ERR)
    InvalidateRect(w, &r, FALSE);
}

void TNewCheckListBox::SetFlat(bool f) { flat_ = f; Invalidate(); }
// Setters that affect wrapping or row height remeasure every row. Those that change only the look,
// such as SetFlat, just repaint.
void TNewCheckListBox::SetMinItemHeight(int h) { minItemHeight_ = h; RemeasureAll(); }
void TNewCheckListBox::SetOffset(int o) { offset_ = o; RemeasureAll(); }
void TNewCheckListBox::SetShowLines(bool s) { showLines_ = s; Invalidate(); }
void TNewCheckListBox::SetWantTabs(bool w) { wantTabs_ = w; RemeasureAll(); }
// The border is an extended style chosen in CreateParams, so the window is built again and
// AfterCreateWnd refills it from state_.
void TNewCheckListBox::SetBorderSingle(bool b) { border_ = b; RecreateWnd(); }

void TNewCheckListBox::Resized() { RemeasureAll(); }

void TNewCheckListBox::FontChanged() {
  TControl::FontChanged();
  RemeasureAll();
}

// Measures the wrapped caption in the width left between the indent and the sub-item, stores that
// text height for DrawItem to centre with, and returns the row height. Indent, right edge and
// prefix flags must match those in DrawItem, or the text would wrap differently from what was
// measured. The font must already be selected into dc.
int TNewCheckListBox::RowHeightFor(HDC dc, int i, int clientWidth) {
  const TItemState& it = state_.Item(i);
  int indent = (it.Level + (it.Kind != K::ikGroup ? 1 : 0)) * IndentStep() + (wantTabs_ ? 1 : 2);
  int right = clientWidth;
  if (!it.SubItem.empty()) right -= GetTextWidth(dc, W(it.SubItem), false) + 2 * offset_;
  else right -= offset_;
  // The rectangle stays at least one pixel wide even when the indent or a long sub-item uses up
  // the row, as DT_CALCRECT needs a width to wrap in.
  RECT r{indent, 0, right > indent ? right : indent + 1, 0};
  std::wstring text = ItemCaption(i);
  UINT flags = DT_CALCRECT | DT_WORDBREAK | DT_WORD_ELLIPSIS;
  // An ampersand marks an accelerator only on non-group rows in tab mode. Elsewhere it is shown as
  // typed and counts towards the width.
  if (!(wantTabs_ && it.Kind != K::ikGroup)) flags |= DT_NOPREFIX;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
  state_.SetMeasuredHeight(i, r.bottom - r.top);
  return CheckListRowHeight(r.bottom - r.top, minItemHeight_);
}

void TNewCheckListBox::MeasureItem(MEASUREITEMSTRUCT* mis) {
  int i = static_cast<int>(mis->itemID);
  if (i < 0 || i >= state_.Count()) return;
  TWindowDC dc(HandleIfAllocated());
  TSelectObject sel(dc.Get(), Font().Handle());
  mis->itemHeight = static_cast<UINT>(RowHeightFor(dc.Get(), i, ClientWidth()));
}

// A variable-height list box asks for a row's height only when the row is added. After a change of
// width, font or spacing the heights therefore have to be sent again.
void TNewCheckListBox::RemeasureAll() {
  HWND w = HandleIfAllocated();
  if (!w) return;
  TWindowDC dc(w);
  TSelectObject sel(dc.Get(), Font().Handle());
  int cw = ClientWidth();
  for (int i = 0; i < state_.Count(); ++i)
    SendMessageW(w, LB_SETITEMHEIGHT, static_cast<WPARAM>(i), RowHeightFor(dc.Get(), i, cw));
  InvalidateRect(w, nullptr, TRUE);
}

bool TNewCheckListBox::UiHidesFocus() const {
  HWND w = HandleIfAllocated();
  return w && (SendMessageW(w, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
}

bool TNewCheckListBox::UiHidesAccel() const {
  HWND w = HandleIfAllocated();
  return w && (SendMessageW(w, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL);
}

HBRUSH TNewCheckListBox::CtlColor(HDC dc) { return TControl::CtlColor(dc); }

void TNewCheckListBox::DrawGlyph(HDC dc, int i, const RECT& r) {
  const TItemState& it = state_.Item(i);
  bool disabled = !Enabled() || !it.Enabled;
  // A mouse press looks pressed only while the pointer is on its row, a Space press for as long as
  // it lasts. A row whose press was dragged away looks hot, and no other row lights up during a
  // press.
  bool pressedNow = i == pressed_ && (spacePressed_ || mouseOverPressed_);
  bool hotNow = (i == pressed_ && !pressedNow) || (pressed_ < 0 && i == hot_);
  if (theme_) {
    int part = it.Kind == K::ikCheckBox ? 3 : 2;
    // The theme has four looks per check state, in the order normal, hot, pressed, disabled. A
    // grayed check box, with state value 2, starts at 9 and is 12 when disabled; the same radio
    // button ends at 8.
    int st = 4 * static_cast<int>(it.State) + 1;
    if (disabled) st += 3;
    else if (pressedNow) st += 2;
    else if (hotNow) st += 1;
    // Radio buttons have no grayed look: their states run 1..8.
    if (it.Kind == K::ikRadioButton && it.State == S::cbGrayed) st -= 4;
    g_theme.Draw(theme_, dc, part, st, &r, nullptr);
    return;
  }
  UINT flags = it.Kind == K::ikCheckBox ? DFCS_BUTTONCHECK : DFCS_BUTTONRADIO;
  if (it.State == S::cbChecked) flags |= DFCS_CHECKED;
  if (it.State == S::cbGrayed) flags |= DFCS_CHECKED | DFCS_BUTTON3STATE;
  if (flat_) flags |= DFCS_FLAT;
  if (disabled) flags |= DFCS_INACTIVE;
  if (pressedNow) flags |= DFCS_PUSHED;
  RECT g = r;
  DrawFrameControl(dc, &g, DFC_BUTTON, flags);
}

void TNewCheckListBox::DrawItem(DRAWITEMSTRUCT* dis) {
  int i = static_cast<int>(dis->itemID);
  HDC dc = dis->hDC;
  RECT row = dis->rcItem;
  if (i < 0 || i >= state_.Count()) {
    // An empty list still gets a draw request with item -1 when it has the focus, so that the
    // focus can be shown.
    if ((dis->itemState & ODS_FOCUS) && !wantTabs_ && !UiHidesFocus()) DrawFocusRect(dc, &row);
    return;
  }
  // DrawFocusRect inverts pixels, so drawing it a second time removes it. A pure focus change must
  // therefore not repaint the row.
  if (dis->itemAction == ODA_FOCUS) {
    // The list's own focus rectangle: only in list mode, and only when cues show.
    if (!wantTabs_ && !UiHidesFocus()) DrawFocusRect(dc, &row);
    return;
  }
  // The line columns are cached in the model and worked out again here, before the first row that
  // needs them is painted.
  if (showLines_ && !state_.LineLevelsValid()) state_.UpdateLineLevels();
  const TItemState& it = state_.Item(i);
  bool selected = (dis->itemState & ODS_SELECTED) != 0;
  bool highlight = selected && !wantTabs_;
  bool disabled = !Enabled() || !it.Enabled;
  int step = IndentStep();
  int rowH = row.bottom - row.top;

  // Background.
  {
    THBrush back(CreateSolidBrush(ColorToRGB(highlight ? clHighlight : Color())));
    FillRect(dc, &row, back.Get());
  }
  // Tree lines: dotted, a pixel wherever x + y is even.
  if (showLines_) {
    COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    int parent = state_.Parent(i);
    int parentLevel = parent >= 0 ? state_.ItemLevel(parent) : -1;
    int mid = row.top + rowH / 2;
    // One pass for each column left of the row. The parent's column also gets the branch to this
    // row, and for a last child its vertical line stops at mid-height. With row.left 0, glyphW_ 13
    // and offset_ 4, column 0 has its line at x = 10 and its branch covers x = 10 to 19.
    for (int k = 0; k < it.Level; ++k) {
      if (!it.LineLevels.test(static_cast<size_t>(k))) continue;
      int x = row.left + k * step + glyphW_ / 2 + offset_;
      int bottom = (k == parentLevel && it.LastChild) ? mid : row.bottom;
      for (int y = row.top; y < bottom; ++y)
        if (((x + y) & 1) == 0) SetPixelV(dc, x, y, grey);
      if (k == parentLevel)
        for (int hx = x; hx < x + glyphW_ / 2 + offset_; ++hx)
          if (((hx + mid) & 1) == 0) SetPixelV(dc, hx, mid, grey);
    }
  }
  // Glyph.
  if (it.Kind != K::ikGroup) {
    int gx = row.left + it.Level * step + offset_;
    int gy = row.top + (rowH - glyphH_) / 2;
    RECT g{gx, gy, gx + glyphW_, gy + glyphH_};
    DrawGlyph(dc, i, g);
  }
  // Sub-item and caption.
  TSelectObject sel(dc, Font().Handle());
  SetBkMode(dc, TRANSPARENT);
  COLORREF textColor = ColorToRGB(Font().Color());
  if (highlight) textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
  else if (disabled && !wantTabs_) textColor = GetSysColor(COLOR_GRAYTEXT);
  int textLeft = row.left + (it.Level + (it.Kind != K::ikGroup ? 1 : 0)) * step + (wantTabs_ ? 1 : 2);
  int right = row.right;
  if (!it.SubItem.empty()) {
    std::wstring sub = W(it.SubItem);
    int sw = GetTextWidth(dc, sub, false);
    // The rectangle is one offset_ wider than the text, which leaves a gap to the caption. With
    // row.right 200, a 40-pixel sub-item and offset_ 4 it spans 152 to 196: the text starts at 156
    // and the caption ends at 152.
    RECT sr{row.right - sw - 2 * offset_, row.top, row.right - offset_, row.bottom};
    SetTextColor(dc, textColor);
    DrawTextW(dc, sub.c_str(), static_cast<int>(sub.size()), &sr, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    right = sr.left;
  } else {
    right -= offset_;
  }
  // Uses the height stored by RowHeightFor, so a row must have been measured before it is drawn. A
  // 13-pixel caption in a 25-pixel row starts 6 pixels down.
  int top = row.top + (rowH - it.MeasuredHeight) / 2;
  RECT tr{textLeft, top, right, top + it.MeasuredHeight};
  std::wstring text = ItemCaption(i);
  UINT flags = DT_WORDBREAK | DT_WORD_ELLIPSIS;
  if (!(wantTabs_ && it.Kind != K::ikGroup)) flags |= DT_NOPREFIX;
  else if (UiHidesAccel()) flags |= DT_HIDEPREFIX;
  if (disabled && wantTabs_) {
    // Embossed: highlight one pixel down and right, then the shadow.
    RECT o = tr;
    OffsetRect(&o, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &o, flags);
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
  } else {
    SetTextColor(dc, textColor);
  }
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr, flags);
  // In tab mode the focus rectangle hugs the caption instead of the row. The text is measured
  // again here, because a short or wrapped caption doesn't fill its rectangle.
  if (wantTabs_ && selected && !disabled && Focused() && !UiHidesFocus()) {
    RECT calc = tr;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &calc, flags | DT_CALCRECT);
    InflateRect(&calc, 1, 1);
    DrawFocusRect(dc, &calc);
  }
}

// Gives the row at a client point, or -1 if there is none. Callers hand that -1 straight to
// CanToggle, which therefore has to accept it.
int TNewCheckListBox::RowAt(int x, int y) const {
  HWND w = HandleIfAllocated();
  if (!w) return -1;
  LRESULT r = SendMessageW(w, LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y));
  if (HIWORD(r)) return -1;  // outside the rows
  int i = LOWORD(r);
  return i < state_.Count() ? i : -1;
}

bool TNewCheckListBox::OverGlyphColumn(int row, int x) const {
  int left = state_.ItemLevel(row) * IndentStep() + offset_;
  return x >= left && x < left + glyphW_;
}

// Repaints the row that loses the highlight and the one that gains it. The old index is checked
// because rows may have been deleted since it was stored.
void TNewCheckListBox::SetHot(int row) {
  if (row == hot_) return;
  int old = hot_;
  hot_ = row;
  if (old >= 0 && old < state_.Count()) InvalidateRow(old);
  if (row >= 0) InvalidateRow(row);
}

// The common end of clicks, Space, arrow keys and accelerators. OnClickCheck is raised here, so
// changes made directly in state_ by other code don't raise it.
void TNewCheckListBox::ToggleByUser(int i) {
  if (!state_.CanToggle(i)) return;
  state_.Toggle(i);
  if (OnClickCheck) OnClickCheck(this);
}

// The press is cleared before the toggle, as an OnClickCheck handler may move the focus and so
// bring WM_KILLFOCUS in here again. That nested call then finds no press to finish.
void TNewCheckListBox::EndPress(bool toggle) {
  int row = pressed_;
  pressed_ = -1;
  spacePressed_ = false;
  mouseOverPressed_ = false;
  if (row >= 0 && row < state_.Count()) {
    InvalidateRow(row);
    if (toggle) ToggleByUser(row);
  }
}

// Compares the caption's width on a single line with the room for it, so a wrapped caption counts
// as not fitting and gets a hint. For a level 0 check box in list mode, with a step of 21, a
// client width of 200 and offset_ 4, the room is 196 - 23 = 173 pixels.
bool TNewCheckListBox::CaptionFits(int row) {
  HWND w = HandleIfAllocated();
  const TItemState& it = state_.Item(row);
  TWindowDC dc(w);
  TSelectObject sel(dc.Get(), Font().Handle());
  int left = (it.Level + (it.Kind != K::ikGroup ? 1 : 0)) * IndentStep() + (wantTabs_ ? 1 : 2);
  int right = ClientWidth() - (it.SubItem.empty() ? offset_ : GetTextWidth(dc.Get(), W(it.SubItem), false) + 2 * offset_);
  bool prefix = wantTabs_ && it.Kind != K::ikGroup;
  return GetTextWidth(dc.Get(), ItemCaption(row), prefix) <= right - left;
}

void TNewCheckListBox::UpdateHint(int row, bool now) {
  HWND w = HandleIfAllocated();
  // Moving within one row must not restart the delay or hide the hint.
  if (row == hintRow_) return;
  hintRow_ = row;
  if (hintTimer_) {
    KillTimer(w, kHintTimerId);
    hintTimer_ = 0;
  }
  if (row < 0 || CaptionFits(row)) {
    hint_.Hide();
    return;
  }
  // Once a hint shows, the next row's comes without delay.
  if (now) ShowHint();
  else hintTimer_ = SetTimer(w, kHintTimerId, static_cast<UINT>(HintPause), nullptr);
}

void TNewCheckListBox::ShowHint() {
  HWND w = HandleIfAllocated();
  int row = hintRow_;
  // Rows can disappear between the start of the timer and its tick, so the stored row is checked
  // again.
  if (!w || row < 0 || row >= state_.Count()) return;
  const TItemState& it = state_.Item(row);
  RECT r;
  SendMessageW(w, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  TWindowDC dc(w);
  TSelectObject sel(dc.Get(), Font().Handle());
  SIZE wg{};
  GetTextExtentPoint32W(dc.Get(), L"Wg", 2, &wg);
  POINT pt{(it.Level + (it.Kind != K::ikGroup ? 1 : 0)) * IndentStep() + (wantTabs_ ? 1 : 2), r.top};
  ClientToScreen(w, &pt);
  int x = pt.x - (wantTabs_ ? 2 : 1);
  // Centres one text line in the row; the 3 pixels added in the Show call below must be counted
  // too. In list mode a 25-pixel row with 13-pixel text gives 6 - 3 + 3, so the text starts 6
  // pixels below the row's top.
  int y = pt.y + (r.bottom - r.top - wg.cy) / 2 - (wantTabs_ ? 4 : 3);
  std::wstring text = ItemCaption(row);
  if (wantTabs_ && it.Kind != K::ikGroup) text = RemoveAccelChars(text);
  // The hint window adds its border and padding around this text origin.
  hint_.Show(w, Font().Handle(), text, x + 3, y + 3);
}

// Acts on the first row that can be toggled and whose caption has this accelerator; true means the
// character was used. A press pending on another row is completed first.
bool TNewCheckListBox::DialogChar(wchar_t ch, bool alt) {
  if (!wantTabs_) return false;
  for (int i = 0; i < state_.Count(); ++i) {
    if (!state_.CanToggle(i) || !IsAccelOf(ch, ItemCaption(i))) continue;
    if (pressed_ >= 0 && pressed_ != i) EndPress(true);
    // The focus comes before the selection, because gaining it runs FocusEntry, which may select a
    // row of its own.
    SetFocus();
    SetItemIndex(i);
    ToggleByUser(i);
    return true;
  }
  return false;
}

// Picks the row to select when the focus arrives by keyboard, judged by the key still held down.
// The search starts just outside the rows: Shift+Tab, Up and Left enter from the end, other keys
// from the top. With the left button down it does nothing, leaving the choice to the click.
void TNewCheckListBox::FocusEntry() {
  if (!wantTabs_ || GetKeyState(VK_LBUTTON) < 0 || state_.Count() == 0) return;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  int row;
  if (GetKeyState(VK_TAB) < 0) row = shift ? state_.FindNextFocusable(state_.Count(), false, true)
                                           : state_.FindNextFocusable(-1, true, true);
  else if (GetKeyState(VK_UP) < 0 || GetKeyState(VK_LEFT) < 0) row = state_.FindNextFocusable(state_.Count(), false, false);
  else row = state_.FindNextFocusable(-1, true, false);
  if (row >= 0) SetItemIndex(row);
}

// Returns true when the key is used up and must not reach the list box. In list mode Space toggles
// at once; in tab mode it only starts a press that WM_KEYUP completes, and auto-repeat is ignored
// while that press lasts.
bool TNewCheckListBox::HandleKeyDown(WPARAM key) {
  bool alt = GetKeyState(VK_MENU) < 0;
  int cur = ItemIndex();
  if (key == VK_SPACE && !alt) {
    if (!state_.CanToggle(cur)) return true;
    if (!wantTabs_) {
      ToggleByUser(cur);
    } else if (pressed_ < 0) {
      pressed_ = cur;
      spacePressed_ = true;
      InvalidateRow(cur);
    }
    return true;
  }
  if (!wantTabs_) return false;
  bool tab = key == VK_TAB;
  bool arrow = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
  if (!tab && !arrow) {
    if (pressed_ >= 0) EndPress(false);
    return false;
  }
  // Moving away completes a Space press but cancels a mouse press.
  if (pressed_ >= 0) EndPress(spacePressed_);
  HWND w = HandleIfAllocated();
  SendMessageW(w, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);  // 0x10002
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool forward = tab ? !shift : (key == VK_RIGHT || key == VK_DOWN);
  int next = -1;
  bool isTabStop = (GetWindowLongW(w, GWL_STYLE) & WS_TABSTOP) != 0;
  // Tab visits rows only if the list is itself a tab stop; otherwise next stays -1 and the focus
  // goes on to another control. Arrow keys have no such condition.
  if (!tab || isTabStop) next = state_.FindNextFocusable(cur, forward, tab);
  if (next < 0) {
    // Leave the list for the next control in that direction, if there is one.
    HWND scope = nullptr;
    // Tab looks for the next control in the whole form, arrow keys only within the list's parent.
    if (tab) {
      if (TForm* f = ParentForm()) scope = f->HandleIfAllocated();
    } else if (Parent()) {
      scope = Parent()->HandleIfAllocated();
    }
    if (scope) {
      HWND other = GetNextDlgTabItem(scope, w, !forward);
      if (other && other != w) {
        ::SetFocus(other);
        return true;
      }
    }
    // No other control takes the focus, so the search wraps: Down on the last row starts again
    // from -1 and finds the first suitable row.
    next = state_.FindNextFocusable(forward ? -1 : state_.Count(), forward, tab);
  }
  if (next >= 0) {
    SetItemIndex(next);
    // Arriving on a radio button with an arrow key also checks it, as in standard radio groups.
    // Arriving with Tab only selects it.
    if (arrow && state_.Item(next).Kind == K::ikRadioButton && !state_.Checked(next)) ToggleByUser(next);
  }
  return true;
}

LRESULT TNewCheckListBox::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  HWND w = HandleIfAllocated();
  switch (msg) {
    case WM_GETDLGCODE:
      // Asking for Tab and the arrows makes the dialog deliver them to HandleKeyDown. Characters
      // are declined so that the dialog can treat them as accelerators.
      if (wantTabs_) return (TControl::WndProc(msg, wp, lp) | DLGC_WANTTAB | DLGC_WANTARROWS) & ~DLGC_WANTCHARS;
      break;
    case WM_NCHITTEST:
      if (wantTabs_) {
        LRESULT r = TControl::WndProc(msg, wp, lp);
        if (r == HTCLIENT && GetCapture() != w) {
          POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
          ScreenToClient(w, &pt);
          int row = RowAt(pt.x, pt.y);
          if (!state_.CanToggle(row)) {
            SetHot(-1);
            // With any result but HTCLIENT Windows sends non-client mouse messages, so a click
            // here never becomes WM_LBUTTONDOWN. The highlight is cleared by hand because no
            // client mouse move follows either.
            return kNoActionHitTest;
          }
        }
        return r;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      int row = RowAt(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      if (!wantTabs_) {
        // The list box handles the click first, so the row is already selected when OnClickCheck
        // runs. In list mode a click anywhere in the row toggles it.
        LRESULT r = TControl::WndProc(msg, wp, lp);
        if (state_.CanToggle(row)) ToggleByUser(row);
        return r;
      }
      if (state_.CanToggle(row)) {
        if (pressed_ >= 0) EndPress(false);
        SetFocus();
        SetItemIndex(row);
        pressed_ = row;
        mouseOverPressed_ = true;
        // With the capture held, the button's release arrives even outside the window. The toggle
        // waits for that release and happens only if it is on the same row.
        SetCapture(w);
        InvalidateRow(row);
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
      int row = RowAt(x, y);
      if (pressed_ >= 0 && !spacePressed_) {
        bool over = row == pressed_;
        if (over != mouseOverPressed_) {
          mouseOverPressed_ = over;
          InvalidateRow(pressed_);
        }
      }
      // In list mode only the glyph's column lights up, in tab mode the whole row.
      bool hotOk = state_.CanToggle(row) && (wantTabs_ || OverGlyphColumn(row, x));
      SetHot(hotOk ? row : -1);
      UpdateHint(row, hint_.Showing());
      if (!tracking_) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = w;
        // A tracking request ends with its WM_MOUSELEAVE, so the next move has to ask again. A
        // failed request leaves the flag false and is retried.
        tracking_ = TrackMouseEvent(&tme) != 0;
      }
      break;
    }
    case WM_MOUSELEAVE:
      tracking_ = false;
      SetHot(-1);
      UpdateHint(-1, false);
      break;
    case WM_TIMER:
      if (wp == kHintTimerId) {
        // Windows timers repeat, so this one is stopped at its first tick.
        KillTimer(w, kHintTimerId);
        hintTimer_ = 0;
        ShowHint();
        return 0;
      }
      break;
    case WM_DESTROY:
      hint_.Hide();
      break;
    case WM_LBUTTONUP:
      if (wantTabs_ && pressed_ >= 0 && !spacePressed_) {
        int row = RowAt(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        int pressed = pressed_;
        pressed_ = -1;  // releasing the capture must not cancel this press
        ReleaseCapture();
        pressed_ = pressed;
        EndPress(row == pressed);
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // Another window has taken the capture, so the release will not arrive here and the press is
      // dropped without a toggle.
      if (pressed_ >= 0 && !spacePressed_ && reinterpret_cast<HWND>(lp) != w) EndPress(false);
      break;
    case WM_KEYDOWN:
      if (OnKeyDown) {
        WORD k = static_cast<WORD>(wp);
        OnKeyDown(this, k, ShiftStateNow());
        // A handler can swallow the key by setting it to zero, or replace it; the replacement is
        // what HandleKeyDown and the list box then see.
        if (!k) return 0;
        wp = k;
      }
      if (HandleKeyDown(wp)) return 0;
      break;
    case WM_KEYUP:
      if (wp == VK_SPACE && spacePressed_) {
        EndPress(true);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wp == L' ') return 0;  // Space toggles; it does not search the rows
      break;
    case WM_SETFOCUS: {
      LRESULT r = TControl::WndProc(msg, wp, lp);
      FocusEntry();
      return r;
    }
    case WM_KILLFOCUS:
      // Losing the focus cancels a press, except a Space press while Alt is down, which still
      // toggles.
      if (pressed_ >= 0) EndPress(spacePressed_ && GetKeyState(VK_MENU) < 0);
      break;
    case WM_UPDATEUISTATE: {
      LRESULT r = TControl::WndProc(msg, wp, lp);
      // Focus rectangles and accelerator underlines depend on these flags, so the rows are painted
      // again once the base class has taken in the change.
      Invalidate();
      return r;
    }
    case WM_GETOBJECT: {
      LRESULT r;
      if (CheckListGetObject(this, w, wp, lp, r)) return r;
      break;
    }
    case WM_THEMECHANGED:
      // A theme handle belongs to the theme it was opened under, so it is replaced before the
      // repaint.
      OpenTheme();
      Invalidate();
      break;
    case WM_SIZE: {
      LRESULT r = TControl::WndProc(msg, wp, lp);
      return r;
    }
  }
  return TControl::WndProc(msg, wp, lp);
}

}  // namespace orvo
