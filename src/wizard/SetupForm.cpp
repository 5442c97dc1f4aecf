/*
 * Gives dialogs a common font, a layout scaled to it and a place on the screen. InitializeFont
 * derives the base units from the font and rescales the children and the client area; later
 * scaling and button widths use the same units. It multiplies whatever sizes it finds, so it
 * belongs after the controls are created and before anything is measured or centred. Both ways of
 * centring only choose a target rectangle and leave the rest to PlaceInside.
 */
#include "wizard/SetupForm.h"

#include "win/UiHelpers.h"
#include "wizard/NewStaticText.h"

namespace orvo {

TDialogFontSetting& DialogFontSetting() {
  static TDialogFontSetting s;
  return s;
}

const TClassInfo& TSetupForm::StaticClass() {
  static const TClassInfo info("TSetupForm", &TUIStateForm::StaticClass());
  return info;
}

TSetupForm::TSetupForm(TComponent* owner) : TUIStateForm(owner) {
  SetBorderStyle(bsDialog);
}

void TSetupForm::MeasureBaseUnits(HFONT font, int& x, int& y) {
  static const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  TWindowDC dc;
  TSelectObject sel(dc.Get(), font);
  SIZE sz{};
  GetTextExtentPoint32W(dc.Get(), kAlphabet, 52, &sz);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc.Get(), &tm);
  // The extent covers 52 letters, so a 26th of it is twice the average width, and (n + 1) / 2
  // rounds the half. 312 gives 12 and then 6; 338 gives 13 and then 7.
  x = (sz.cx / 26 + 1) / 2;
  y = tm.tmHeight;
}

void TSetupForm::InitializeFont() { InitializeFont(DialogFontSetting().Name, DialogFontSetting().Size); }

void TSetupForm::InitializeFont(const std::wstring& name, int size) {
  TFont f = Font();
  if (FontExists(name)) {
    f.SetName(name);
    f.SetSize(size);
  } else {
    LOGFONTW lf{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    f.SetName(lf.lfFaceName);
    f.SetSize(8);
  }
  Font() = f;
  MeasureBaseUnits(Font().Handle(), baseUnitX_, baseUnitY_);
  // These are the designed units, so scaling would change nothing.
  if (baseUnitX_ == 6 && baseUnitY_ == 13) return;
  // Children first, then the client size; anchors stay out of it and take the
  // new sizes as their base afterwards.
  int cw = ClientWidth(), ch = ClientHeight();
  TControl::SetAlignDisabled(true);
  ScaleChildren(this);
  SetClientSize(ScaleX(cw), ScaleY(ch));
  TControl::SetAlignDisabled(false);
  ResetAnchorBase();
}

void TSetupForm::ScaleChildren(TControl* parent) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    // Each edge is scaled and the size recomputed from the scaled edges.
    int l = ScaleX(c->Left()), r = ScaleX(c->Left() + c->Width());
    int t = ScaleY(c->Top()), b = ScaleY(c->Top() + c->Height());
    // With a base unit of 7, left 10 and width 75 become edges 12 and 99, so the width is 87 where
    // ScaleX(75) gives 88. Controls that share an edge still touch.
    c->SetBounds(l, t, r - l, b - t);
    // A self-sizing text measures again at its scaled width instead of growing twice.
    if (auto* st = dynamic_cast<TNewStaticText*>(c); st && st->AutoSize()) st->AdjustBounds();
    // Positions are relative to the parent, so each level is scaled on its own.
    ScaleChildren(c);
  }
}

int TSetupForm::CalculateButtonWidth(const std::vector<std::wstring>& captions) const {
  TWindowDC dc;
  TSelectObject sel(dc.Get(), Font().Handle());
  int w = ScaleX(75);
  for (const std::wstring& s : captions) w = std::max(w, GetTextWidth(dc.Get(), s, true) + 20);
  return w;
}

void TSetupForm::PlaceInside(RECT target) {
  int w = Width(), h = Height();
  int l = target.left + (target.right - target.left - w) / 2;
  int t = target.top + (target.bottom - target.top - h) / 2;
  RECT wa;
  RECT mine{l, t, l + w, t + h};
  // The monitor is the one the centred form would land on, not the one it is on now.
  HMONITOR mon = MonitorFromRect(&mine, MONITOR_DEFAULTTONEAREST);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (mon && GetMonitorInfoW(mon, &mi)) wa = mi.rcWork;
  else if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0)) wa = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // Left, up, right, down: in this order, so the top-left corner wins.
  if (l + w > wa.right) l = wa.right - w;
  // A form 900 high in a work area from 0 to 800 gets -100 here; the check on the top edge then
  // makes it 0.
  if (t + h > wa.bottom) t = wa.bottom - h;
  if (l < wa.left) l = wa.left;
  if (t < wa.top) t = wa.top;
  SetBounds(l, t, w, h);
}

void TSetupForm::Center() {
  RECT wa;
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0))
    wa = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  PlaceInside(wa);
}

void TSetupForm::CenterInsideControl(TForm* other, bool insideClientArea) {
  HWND w = other ? other->HandleIfAllocated() : nullptr;
  // No form, or one without a window, means centring on the work area.
  if (!w) {
    Center();
    return;
  }
  RECT r;
  if (insideClientArea) {
    GetClientRect(w, &r);
    // The client rectangle starts at 0, 0, so both corners are converted to screen coordinates.
    MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&r), 2);
  } else {
    GetWindowRect(w, &r);
  }
  PlaceInside(r);
}

}  // namespace orvo
