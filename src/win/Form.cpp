/*
 * Runs a top-level window from creation to close. Border settings decide the window styles, the
 * styles decide the frame, and the frame converts between client size and outer bounds. Until a
 * handle exists, the stored client size answers queries; afterwards the window does, and its size
 * and move messages update the stored values. A modal showing disables the thread's other windows
 * and pumps messages until a result is set and accepted. Keys go through PreTranslateMessage, and
 * the dialog manager's Enter and Escape commands return to WndProc, which clicks a button.
 */
#include "win/Form.h"

#include <vector>

#include "base/Exception.h"
#include "win/Application.h"
#include "win/StdControls.h"

namespace orvo {
namespace {

// Searches depth first in child order and returns the first match, so with two default buttons the
// earlier one wins. A null result means that no button qualifies.
template <class Pred>
TButton* FindButton(const TControl* root, Pred pred) {
  for (int i = 0; i < root->ControlCount(); ++i) {
    TControl* c = root->Controls(i);
    if (auto* b = dynamic_cast<TButton*>(c); b && pred(b) && b->Visible() && b->Enabled()) return b;
    if (!c->Visible()) continue;  // nothing on a hidden page counts
    if (TButton* b = FindButton(c, pred)) return b;
  }
  return nullptr;
}

bool IsDescendant(HWND root, HWND w) { return w && (w == root || IsChild(root, w)); }

// Holds just the windows that one modal showing disabled. Windows disabled before it, perhaps by
// an outer modal form, are not listed and so stay disabled when it ends.
struct DisabledWindows {
  std::vector<HWND> list;
  HWND except;
};

BOOL CALLBACK DisableOne(HWND w, LPARAM lp) {
  auto* d = reinterpret_cast<DisabledWindows*>(lp);
  if (w != d->except && IsWindowVisible(w) && IsWindowEnabled(w)) {
    EnableWindow(w, FALSE);
    d->list.push_back(w);
  }
  // TRUE keeps the enumeration going.
  return TRUE;
}

}  // namespace

const TClassInfo& TForm::StaticClass() {
  static const TClassInfo info("TForm", &TControl::StaticClass(), [](TClassInfo& c) {
    c.Prop<TForm>("BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle);
    c.Prop<TForm>("BorderIcons", &TForm::BorderIcons, &TForm::SetBorderIcons);
    c.Prop<TForm>("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth);
    c.Prop<TForm>("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight);
    c.Prop<TForm>("ModalResult", &TForm::ModalResult, &TForm::SetModalResult);
    c.Prop<TForm>("ActiveControl", &TForm::ActiveControl, &TForm::SetActiveControl);
    c.NotifyEvent<TForm>("OnShow", &TForm::OnShow);
    c.NotifyEvent<TForm>("OnHide", &TForm::OnHide);
    c.NotifyEvent<TForm>("OnActivate", &TForm::OnActivate);
    c.NotifyEvent<TForm>("OnDeactivate", &TForm::OnDeactivate);
    c.Event<TForm>("OnCloseQuery", &TForm::OnCloseQuery, [](TEventHandler h) {
      return TCloseQueryEvent([h](TObject* s, bool& can) {
        // A generic handler takes its arguments as a value list, so the by-reference flag is
        // copied in, and read back after the call to carry the handler's answer.
        std::vector<TValue> a{TValue(can)};
        h(s, a);
        can = a[0].AsBool();
      });
    });
    c.Event<TForm>("OnClose", &TForm::OnClose, [](TEventHandler h) {
      return TCloseEvent([h](TObject* s, TCloseAction& act) {
        // The close action travels as its integer value and is converted back the same way.
        std::vector<TValue> a{TValue(static_cast<int>(act))};
        h(s, a);
        act = static_cast<TCloseAction>(a[0].AsInt());
      });
    });
    c.SetType("BorderStyle", "TFormBorderStyle");
    c.SetType("BorderIcons", "TBorderIcons");
    c.SetType("ModalResult", "TModalResult");
    c.SetType("OnCloseQuery", "TCloseQueryEvent");
    c.SetType("OnClose", "TCloseEvent");
    c.Create = [](TComponent* owner) -> TObject* { return new TForm(owner); };
  });
  return info;
}

TForm::TForm(TComponent* owner) : TControl(owner) {
  SetVisible(false);
  clientW_ = 320;
  clientH_ = 240;
  // The frame is measured here because the base class stores outer bounds, while the 320 by 240
  // default is a client size.
  int dw, dh;
  FrameSize(dw, dh);
  TControl::SetBounds(0, 0, clientW_ + dw, clientH_ + dh);
}

TForm::~TForm() {
  // The application keeps a plain pointer to its main form, which would dangle after this.
  if (TApplication::Instance().MainForm() == this) TApplication::Instance().SetMainForm(nullptr);
}

DWORD TForm::StyleFor() const {
  DWORD s = WS_POPUP | WS_CLIPCHILDREN;
  switch (borderStyle_) {
    case bsNone: break;
    case bsSingle: s |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: s |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog: s |= WS_CAPTION | DS_MODALFRAME; break;
    case bsToolWindow: s |= WS_CAPTION; break;
    case bsSizeToolWin: s |= WS_CAPTION | WS_THICKFRAME; break;
  }
  // Minimize and maximize boxes depend on the system menu, and just the single and sizeable
  // borders get them. bsSingle with icons 5 (system menu and maximize) adds WS_SYSMENU and
  // WS_MAXIMIZEBOX.
  if (borderStyle_ != bsNone && (borderIcons_ & biSystemMenu)) {
    s |= WS_SYSMENU;
    if (borderStyle_ == bsSingle || borderStyle_ == bsSizeable) {
      if (borderIcons_ & biMinimize) s |= WS_MINIMIZEBOX;
      if (borderIcons_ & biMaximize) s |= WS_MAXIMIZEBOX;
    }
  }
  return s;
}

DWORD TForm::ExStyleFor() const {
  DWORD ex = WS_EX_CONTROLPARENT;
  if (borderStyle_ == bsDialog) ex |= WS_EX_DLGMODALFRAME;
  if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) ex |= WS_EX_TOOLWINDOW;
  TApplication& app = TApplication::Instance();
  // The main form gets a taskbar button, as does a form created while there is no main form yet,
  // unless the application runs as a tool window.
  if (!app.ToolWindow() && (app.MainForm() == this || !app.MainForm())) ex |= WS_EX_APPWINDOW;
  return ex;
}

void TForm::FrameSize(int& dw, int& dh) const {
  // Any rectangle would do, since just the growth counts. If 100 by 100 becomes 116 by 139, the
  // frame takes 16 and 39.
  RECT r{0, 0, 100, 100};
  AdjustWindowRectEx(&r, StyleFor(), FALSE, ExStyleFor());
  dw = (r.right - r.left) - 100;
  dh = (r.bottom - r.top) - 100;
}

void TForm::CreateParams(TCreateParams& p) {
  p.ClassName.clear();
  p.Style = StyleFor();
  p.ExStyle = ExStyleFor();
}

int TForm::ClientWidth() const {
  if (HandleIfAllocated()) return TControl::ClientWidth();
  return clientW_;
}

int TForm::ClientHeight() const {
  if (HandleIfAllocated()) return TControl::ClientHeight();
  return clientH_;
}

void TForm::SetClientSize(int w, int h) {
  int dw, dh;
  FrameSize(dw, dh);
  clientW_ = w;
  clientH_ = h;
  // SetBounds subtracts the same frame again, so the client size stored above comes out unchanged.
  SetBounds(Left(), Top(), w + dw, h + dh);
}

void TForm::SetBounds(int l, int t, int w, int h) {
  int dw, dh;
  FrameSize(dw, dh);
  clientW_ = w - dw;
  clientH_ = h - dh;
  TControl::SetBounds(l, t, w, h);
}

void TForm::SetBorderStyle(TBorderStyle s) {
  // The client size is read before the style changes, because the new border may have a different
  // frame. The outer size then adapts and the client area keeps its size.
  int cw = ClientWidth(), ch = ClientHeight();
  borderStyle_ = s;
  // The bits are dropped for good: a later change to bsSizeable does not bring the boxes back.
  if (s == bsDialog) borderIcons_ &= ~(biMinimize | biMaximize);
  SetClientSize(cw, ch);
  RecreateWnd();
}

void TForm::SetBorderIcons(unsigned b) {
  borderIcons_ = b;
  RecreateWnd();
}

void TForm::SetIcon(HICON icon) {
  icon_ = icon;
  if (HandleIfAllocated()) {
    SendMessageW(HandleIfAllocated(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(HandleIfAllocated(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
}

void TForm::SetActiveControl(TControl* c) {
  // The old control's notification is removed before the new one is registered, so setting the
  // same control twice leaves it registered.
  if (activeControl_) activeControl_->RemoveFreeNotification(this);
  activeControl_ = c;
  if (c) {
    c->FreeNotification(this);
    if (Visible() && c->CanFocus()) c->SetFocus();
  }
}

void TForm::Notification(TComponent* going) {
  TControl::Notification(going);
  // Without this, the next focus change would use a destroyed control.
  if (going == activeControl_) activeControl_ = nullptr;
}

TButton* TForm::DefaultButton() const {
  return FindButton(this, [](TButton* b) { return b->Default(); });
}

TButton* TForm::CancelButton() const {
  return FindButton(this, [](TButton* b) { return b->Cancel(); });
}

void TForm::FocusFirstControl() {
  HWND wnd = HandleIfAllocated();
  if (!wnd) return;
  if (activeControl_ && activeControl_->CanFocus()) {
    activeControl_->SetFocus();
    return;
  }
  // A form without a tab stop takes the focus itself, so that keys still reach one of its windows.
  if (HWND first = GetNextDlgTabItem(wnd, nullptr, FALSE); first && IsDescendant(wnd, first)) {
    ::SetFocus(first);
    return;
  }
  ::SetFocus(wnd);
}

void TForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TForm::SetVisible(bool v) {
  if (v == Visible()) return;
  if (v) {
    // The handle is created before OnShow runs and the window appears after it, so the handler can
    // still arrange the form unseen. Visible() is still false at that point. Focus comes last,
    // since hidden controls cannot take it.
    HWND wnd = Handle();
    if (icon_) SetIcon(icon_);
    DoShow();
    TControl::SetVisible(true);
    ShowWindow(wnd, SW_SHOW);
    SetForegroundWindow(wnd);
    FocusFirstControl();
  } else {
    TControl::SetVisible(false);
    if (OnHide) OnHide(this);
  }
}

bool TForm::CloseQuery() {
  bool can = true;
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}

void TForm::Close() {
  // A modal form just records the result here. ShowModal's loop then asks CloseQuery and OnClose,
  // so neither runs twice for one close.
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  if (TApplication::Instance().MainForm() == this) TApplication::Instance().Terminate();
  if (action == caMinimize && HandleIfAllocated()) ShowWindow(HandleIfAllocated(), SW_MINIMIZE);
  else Hide();
}

int TForm::ShowModal() {
  if (Visible() || modal_) throw Exception("Cannot make a visible window modal");
  TApplication& app = TApplication::Instance();
  // The handle must exist before the enumeration, so that this form can be left out of the
  // disabling.
  HWND wnd = Handle();
  HWND previous = GetActiveWindow();
  DisabledWindows disabled{{}, wnd};
  EnumThreadWindows(GetCurrentThreadId(), &DisableOne, reinterpret_cast<LPARAM>(&disabled));
  modal_ = true;
  modalResult_ = mrNone;
  int result = mrCancel;
  try {
    Show();
    while (true) {
      app.HandleMessage();
      // Program end overrides a result already chosen and, through the checks below, any refusal
      // by the handlers, so the loop always ends.
      if (app.Terminated()) modalResult_ = mrCancel;
      if (modalResult_ != mrNone) {
        // A close the form refuses keeps it open (unless the program ends).
        if (!CloseQuery() && !app.Terminated()) {
          modalResult_ = mrNone;
          continue;
        }
        TCloseAction action = caHide;
        if (OnClose) OnClose(this, action);
        if (action == caNone && !app.Terminated()) {
          // Clearing the result makes the loop wait for a new answer instead of asking again after
          // the next message.
          modalResult_ = mrNone;
          continue;
        }
        break;
      }
    }
    // Taken before the form is hidden, so handlers run by the steps below cannot change what is
    // returned.
    result = modalResult_;
  } catch (...) {
    modal_ = false;
    // The other windows must be enabled on this path too, or an exception would leave the program
    // without usable windows.
    for (HWND w : disabled.list) EnableWindow(w, TRUE);
    Hide();
    throw;
  }
  modal_ = false;
  // Enabling comes before hiding: if the form vanished while the others were still disabled, the
  // system would activate another program's window.
  for (HWND w : disabled.list) EnableWindow(w, TRUE);
  // The previously active window may have been destroyed during the loop.
  if (previous && IsWindow(previous)) SetActiveWindow(previous);
  Hide();
  return result;
}

bool TForm::PreTranslateMessage(MSG& msg) {
  HWND wnd = HandleIfAllocated();
  // A disabled form, such as one behind a modal form, leaves its messages to normal dispatch.
  if (!wnd || !IsWindowEnabled(wnd)) return false;
  if (msg.message == WM_SYSCHAR || msg.message == WM_CHAR) {
    // Accelerators of rows inside the layer's own controls (the check list).
    bool alt = msg.message == WM_SYSCHAR;
    bool offer = alt;
    if (!alt) {
      // A character without Alt may be text input, so the target window is asked first. An edit
      // control reports DLGC_HASSETSEL and keeps its letters.
      LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
      offer = !(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_HASSETSEL));
    }
    if (offer) {
      std::vector<TControl*> stack{this};
      while (!stack.empty()) {
        TControl* c = stack.back();
        stack.pop_back();
        if (c != this && c->Showing() && c->Enabled() && c->DialogChar(static_cast<wchar_t>(msg.wParam), alt))
          return true;
        // Pushing in reverse makes the stack yield children in order: A, B and C are pushed as C,
        // B, A, and A is tried first.
        for (int i = c->ControlCount() - 1; i >= 0; --i) stack.push_back(c->Controls(i));
      }
    }
  }
  return IsDialogMessageW(wnd, &msg) != 0;
}

LRESULT TForm::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  HWND wnd = HandleIfAllocated();
  switch (msg) {
    case WM_CLOSE:
      Close();
      return 0;
    case DM_GETDEFID:
      // The dialog manager expects the identifier in the low word and DC_HASDEFID in the high
      // word; 0 means there is no default button.
      if (TButton* b = DefaultButton()) return MAKELRESULT(b->ControlId(), DC_HASDEFID);
      return 0;
    case WM_COMMAND:
      // Enter and Escape from the dialog manager, when no control sent them.
      if (!lp || !TControl::FromHandle(reinterpret_cast<HWND>(lp))) {
        if (LOWORD(wp) == IDCANCEL) {
          if (TButton* b = CancelButton()) b->Click();
          return 0;
        }
        if (LOWORD(wp) == IDOK) {
          if (TButton* b = DefaultButton()) b->Click();
          return 0;
        }
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND f = GetFocus();
        // Focus outside this form is not recorded, so an earlier saved control stays remembered.
        if (IsDescendant(wnd, f)) savedFocus_ = f;
        if (OnDeactivate) OnDeactivate(this);
      } else {
        // The saved control may have been destroyed or hidden while the form was inactive, so it
        // is checked before use.
        if (savedFocus_ && IsWindow(savedFocus_) && IsDescendant(wnd, savedFocus_) && IsWindowVisible(savedFocus_))
          ::SetFocus(savedFocus_);
        else
          FocusFirstControl();
        if (OnActivate) OnActivate(this);
      }
      return 0;
    case WM_SIZE:
    case WM_MOVE: {
      LRESULT r = TControl::WndProc(msg, wp, lp);
      RECT wr;
      GetWindowRect(wnd, &wr);
      bool resized = msg == WM_SIZE;
      // Keep the stored bounds equal to the window's without moving it again.
      if (wr.left != Left() || wr.top != Top() || wr.right - wr.left != Width() || wr.bottom - wr.top != Height()) {
        RECT cr;
        GetClientRect(wnd, &cr);
        // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
        clientW_ = cr.right;
        clientH_ = cr.bottom;
        // The base version is called on purpose: the form's own would replace the measured client
        // size with one computed from the frame.
        TControl::SetBounds(wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top);
      } else if (resized) {
        // The bounds already match when the form's own SetBounds caused the message, but the
        // children must still be laid out.
        RealignChildren();
      }
      return r;
    }
  }
  return TControl::WndProc(msg, wp, lp);
}

}  // namespace orvo
