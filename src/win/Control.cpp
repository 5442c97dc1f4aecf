/*
 * Gives a control object its window and keeps the two in step. Setters such as SetBounds and
 * SetCaption store the value and touch the window only if there is one, so CreateWnd can build it
 * again from the fields. Messages enter at StaticWndProc, which looks the control up in a
 * process-wide map and calls WndProc; Dispatch then raises events, hands a child's notifications
 * to that child and leaves the rest to DefaultProc. Size changes run down through anchors, and
 * fonts and colours through the children that follow their parent.
 */
#include "win/Control.h"

#include <windowsx.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "base/Exception.h"
#include "base/Utf.h"
#include "win/Application.h"
#include "win/Form.h"

namespace orvo {
namespace {

const wchar_t kPropName[] = L"OrvoControl";
const wchar_t kNamePropName[] = L"OrvoName";  // read by the UI test driver
const wchar_t kClassName[] = L"OrvoWindow";
int g_nextId = 100;  // 1..99 stay free for IDOK, IDCANCEL and their kind

// The control of each of the process's windows, kept beside the window
// property: under Wine reading a property is a round trip to the server, and
// the window procedure needs the control for every message.
struct TControlMap {
  // Guards controls. Each helper below holds it only for its own access to the map, not while a
  // control's code runs.
  std::mutex mutex;
  std::unordered_map<HWND, TControl*> controls;
};
TControlMap& Controls() {
  static TControlMap map;
  return map;
}
void SetControlOf(HWND wnd, TControl* c) {
  SetPropW(wnd, kPropName, c);
  TControlMap& m = Controls();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.controls[wnd] = c;
}
TControl* ControlOf(HWND wnd) {
  TControlMap& m = Controls();
  std::lock_guard<std::mutex> lock(m.mutex);
  auto it = m.controls.find(wnd);
  return it == m.controls.end() ? nullptr : it->second;
}
void RemoveControlOf(HWND wnd) {
  RemovePropW(wnd, kPropName);
  TControlMap& m = Controls();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.controls.erase(wnd);
}
// A control that goes leaves no entry behind, whichever way its window went.
void ForgetControl(TControl* c) {
  // Searches by control rather than by window, because hwnd_ may already be null here.
  TControlMap& m = Controls();
  std::lock_guard<std::mutex> lock(m.mutex);
  for (auto it = m.controls.begin(); it != m.controls.end();) it = it->second == c ? m.controls.erase(it) : ++it;
}

void RegisterOwnClass(WNDPROC proc) {
  static bool done = false;
  if (done) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // Without this style the layer's own windows would get no WM_LBUTTONDBLCLK, and OnDblClick would
  // not fire for them.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
  done = true;
}

}  // namespace

// One flag for all controls: while it is set, no RealignChildren call moves anything, on whichever
// form.
bool TControl::alignDisabled_ = false;

const TClassInfo& TControl::StaticClass() {
  static const TClassInfo info("TControl", &TComponent::StaticClass(), [](TClassInfo& c) {
    c.Prop<TControl>("Left", &TControl::Left, &TControl::SetLeft);
    c.Prop<TControl>("Top", &TControl::Top, &TControl::SetTop);
    c.Prop<TControl>("Width", &TControl::Width, &TControl::SetWidth);
    c.Prop<TControl>("Height", &TControl::Height, &TControl::SetHeight);
    c.ReadOnly<TControl>("ClientWidth", &TControl::ClientWidth);
    c.ReadOnly<TControl>("ClientHeight", &TControl::ClientHeight);
    c.Prop<TControl>("Anchors", &TControl::Anchors, &TControl::SetAnchors);
    c.Prop<TControl>("Visible", &TControl::Visible, &TControl::SetVisible);
    c.Prop<TControl>("Enabled", &TControl::Enabled, &TControl::SetEnabled);
    c.Prop<TControl>("Caption", &TControl::Caption, &TControl::SetCaption);
    c.Prop<TControl>("Text", &TControl::Text, &TControl::SetText);
    c.Prop<TControl>("Hint", &TControl::Hint, &TControl::SetHint);
    c.Prop<TControl>("Cursor", &TControl::Cursor, &TControl::SetCursor);
    c.Prop<TControl>("Font", &TControl::FontObject, &TControl::SetFont);
    c.Prop<TControl>("ParentFont", &TControl::ParentFont, &TControl::SetParentFont);
    c.Prop<TControl>("Color", &TControl::Color, &TControl::SetColor);
    c.Prop<TControl>("ParentColor", &TControl::ParentColor, &TControl::SetParentColor);
    c.Prop<TControl>("TabOrder", &TControl::TabOrder, &TControl::SetTabOrder);
    c.Prop<TControl>("TabStop", &TControl::TabStop, &TControl::SetTabStop);
    c.Prop<TControl>("Parent", &TControl::Parent, &TControl::SetParent);
    c.SetType("Anchors", "TAnchors");
    c.SetType("Color", "TColor");
    c.NotifyEvent<TControl>("OnClick", &TControl::OnClick);
    c.NotifyEvent<TControl>("OnDblClick", &TControl::OnDblClick);
    c.NotifyEvent<TControl>("OnEnter", &TControl::OnEnter);
    c.NotifyEvent<TControl>("OnExit", &TControl::OnExit);
    c.NotifyEvent<TControl>("OnResize", &TControl::OnResize);
    // Wraps a generic handler as a key event. The first argument is read back after the call, so a
    // handler can replace the key, and 0 makes Dispatch drop the message.
    auto key = [](TEventHandler h) {
      return TKeyEvent([h](TObject* s, WORD& k, unsigned shift) {
        std::vector<TValue> a{TValue(static_cast<int>(k)), TValue(shift)};
        h(s, a);
        k = static_cast<WORD>(a[0].AsInt());
      });
    };
    c.Event<TControl>("OnKeyDown", &TControl::OnKeyDown, key);
    c.Event<TControl>("OnKeyUp", &TControl::OnKeyUp, key);
    c.Event<TControl>("OnKeyPress", &TControl::OnKeyPress, [](TEventHandler h) {
      return TKeyPressEvent([h](TObject* s, wchar_t& ch) {
        std::vector<TValue> a{TValue(std::wstring(1, ch))};
        h(s, a);
        std::wstring r = a[0].AsString();
        // An empty string swallows the character; of a longer one only the first character counts.
        ch = r.empty() ? 0 : r[0];
      });
    });
    auto mouse = [](TEventHandler h) {
      return TMouseEvent([h](TObject* s, int b, unsigned shift, int x, int y) {
        std::vector<TValue> a{TValue(b), TValue(shift), TValue(x), TValue(y)};
        h(s, a);
      });
    };
    c.Event<TControl>("OnMouseDown", &TControl::OnMouseDown, mouse);
    c.Event<TControl>("OnMouseUp", &TControl::OnMouseUp, mouse);
    c.Event<TControl>("OnMouseMove", &TControl::OnMouseMove, [](TEventHandler h) {
      return TMouseMoveEvent([h](TObject* s, unsigned shift, int x, int y) {
        std::vector<TValue> a{TValue(shift), TValue(x), TValue(y)};
        h(s, a);
      });
    });
    c.SetType("OnKeyDown", "TKeyEvent");
    c.SetType("OnKeyUp", "TKeyEvent");
    c.SetType("OnKeyPress", "TKeyPressEvent");
    c.SetType("OnMouseDown", "TMouseEvent");
    c.SetType("OnMouseUp", "TMouseEvent");
    c.SetType("OnMouseMove", "TMouseMoveEvent");
  });
  return info;
}

TControl::TControl(TComponent* owner) : TComponent(owner), id_(g_nextId++) {
  // Ids run from 100 to 32767 and then start over, as WM_COMMAND has only 16 bits for an id.
  if (g_nextId > 0x7FFF) g_nextId = 100;
  // Capturing this is sound because components cannot be copied, so the font stays with the
  // control it reports to.
  font_.OnChange = [this] { FontChanged(); };
}

TControl::~TControl() {
  // The subclass part is already destroyed here, so the virtual calls in DestroyWnd reach
  // TControl's own versions.
  if (hwnd_) DestroyWnd();
  ForgetControl(this);
  // Children belong to their owner, not to their parent, so they live on without one. Clearing the
  // pointer keeps them from calling RemoveControl on a dead object later.
  for (TControl* c : controls_) c->parent_ = nullptr;
  if (parent_) parent_->RemoveControl(this);
}

void TControl::Notification(TComponent* going) {}

TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  // Null when the topmost control is not a form, as for a panel not yet placed on one.
  return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::RemoveControl(TControl* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

void TControl::SetParent(TControl* p) {
  if (p == parent_) return;
  if (p == this) throw Exception("A control cannot be its own parent");
  // The old window goes first, while the old parent is still linked; DestroyWnd saves its text,
  // and the window for the new parent is built from the fields.
  if (hwnd_) DestroyWnd();
  if (parent_) parent_->RemoveControl(this);
  parent_ = p;
  if (!p) return;
  p->controls_.push_back(this);
  if (parentFont_) ParentFontChanged();
  if (parentColor_) ParentColorChanged();
  // The parent's size at this moment is the base from which later anchor moves are measured.
  anchorBaseW_ = p->ClientWidth();
  anchorBaseH_ = p->ClientHeight();
  // Creates a window only if the parent already has one. Otherwise this control waits until the
  // parent's CreateWnd reaches its children.
  if (p->HandleAllocated()) CreateWnd();
}

void TControl::CreateParams(TCreateParams& p) {
  p.Style = WS_CHILD | WS_CLIPSIBLINGS | styleExtra_;
}

HWND TControl::Handle() {
  if (!hwnd_) {
    // A form can have a window without a parent. Another control first needs its parent's window,
    // and with no parent Handle returns null.
    bool topLevel = dynamic_cast<TForm*>(this) != nullptr;
    // Creating the parent's window creates its children's too: this one may
    // have its window by then, and a second one would be left orphaned.
    if ((topLevel || (parent_ && parent_->Handle())) && !hwnd_) CreateWnd();
  }
  return hwnd_;
}

void TControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  RegisterOwnClass(&TControl::StaticWndProc);
  bool child = (p.Style & WS_CHILD) != 0;
  HWND parentWnd = nullptr;
  if (child) {
    // Not an error: a child whose parent has no window yet is created later through
    // CreateChildHandles.
    if (!parent_ || !parent_->HandleIfAllocated()) return;
    parentWnd = parent_->HandleIfAllocated();
  } else {
    parentWnd = TApplication::Instance().OwnerWindowFor(this);
  }
  DWORD style = p.Style;
  // Only child windows are created visible; a top-level window is left hidden at this point even
  // when visible_ is set.
  if (visible_ && child) style |= WS_VISIBLE;
  if (!enabled_) style |= WS_DISABLED;
  if (tabStop_) style |= WS_TABSTOP;
  const wchar_t* cls = p.ClassName.empty() ? kClassName : p.ClassName.c_str();
  // The last argument carries this control to StaticWndProc, which reads it at WM_NCCREATE, before
  // this call has returned a handle.
  HWND wnd = CreateWindowExW(p.ExStyle, cls, caption_.c_str(), style, left_, top_, width_, height_, parentWnd,
                             child ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)) : nullptr,
                             GetModuleHandleW(nullptr), this);
  if (!wnd) throw Exception("Could not create a window of class " + WideToUtf8(cls));
  // A system class has its own window procedure, so StaticWndProc saw none of the creation
  // messages and hwnd_ is still null. The window is entered in the map before the procedure is
  // swapped, so that the first message to arrive finds its control.
  if (p.SystemClass || !p.ClassName.empty()) {
    hwnd_ = wnd;
    SetControlOf(wnd, this);
    oldProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TControl::StaticWndProc)));
  }
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
  PublishName();
  AfterCreateWnd();
  CreateChildHandles();
  // A window made anew has lost its old place among its siblings, so the parent puts the z-order
  // back in list order.
  if (recreating_ && parent_) parent_->ApplyZOrder();
}

void TControl::CreateChildHandles() {
  // Walks a copy, so a child list that changes during creation does not upset the loop. Children
  // that already have a window are skipped.
  for (TControl* c : std::vector<TControl*>(controls_))
    if (!c->hwnd_) c->CreateWnd();
}

void TControl::DestroyWnd() {
  if (!hwnd_) return;
  // Children go first and one by one, so that each saves its own text and state. DestroyWindow on
  // the parent alone would take their windows away without that.
  for (TControl* c : controls_)
    if (c->hwnd_) c->DestroyWnd();
  // This query passes through StaticWndProc, which first gives the window a caption still pending,
  // so a lazy caption is not lost. For a text of 5 characters the buffer holds 6, for the closing
  // null, and is then cut back to 5.
  int len = GetWindowTextLengthW(hwnd_);
  std::wstring text(static_cast<size_t>(len) + 1, L'\0');
  GetWindowTextW(hwnd_, text.data(), len + 1);
  text.resize(static_cast<size_t>(len));
  caption_ = text;
  // Must run while the window still exists, because subclasses read their state from it here.
  BeforeDestroyWnd();
  // WM_NCDESTROY arrives during this call, and its case in Dispatch removes the map entry, the
  // name atom and hwnd_.
  DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

void TControl::RecreateWnd() {
  if (!hwnd_) return;
  // Asked before the window goes, since destroying it loses the focus. Only the control's own
  // focus is restored, not that of a child.
  bool hadFocus = Focused();
  DestroyWnd();
  // Tells CreateWnd that siblings may already exist, so the z-order has to be applied again.
  recreating_ = true;
  CreateWnd();
  recreating_ = false;
  if (hadFocus && hwnd_) ::SetFocus(hwnd_);
}

void TControl::PublishName() {
  // The component name as a global atom on the window, so the UI test driver
  // can find controls by name from its own process.
  if (!hwnd_) return;
  // Global atoms are counted and outlive the process, so each GlobalAddAtomW needs one
  // GlobalDeleteAtom: here when the name changes, or in WM_NCDESTROY when the window goes.
  if (auto old = reinterpret_cast<UINT_PTR>(GetPropW(hwnd_, kNamePropName))) {
    RemovePropW(hwnd_, kNamePropName);
    GlobalDeleteAtom(static_cast<ATOM>(old));
  }
  if (!Name().empty())
    if (ATOM a = GlobalAddAtomW(Name().c_str()))
      SetPropW(hwnd_, kNamePropName, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(a)));
}

void TControl::SetName(const std::wstring& n) {
  TComponent::SetName(n);
  PublishName();
}

TControl* TControl::FromHandle(HWND wnd) {
  return wnd ? ControlOf(wnd) : nullptr;
}

LRESULT CALLBACK TControl::StaticWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* c = ControlOf(wnd);
  // A window of the layer's own class is not in the map until this message. Anything sent earlier
  // goes to DefWindowProcW below.
  if (!c && msg == WM_NCCREATE) {
    c = static_cast<TControl*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    if (c) {
      c->hwnd_ = wnd;
      SetControlOf(wnd, c);
    }
  }
  if (!c) return DefWindowProcW(wnd, msg, wp, lp);
  // Hands over a lazy caption just before the window needs it. The message that caused this then
  // goes on as usual and sees the new text.
  if (c->captionPending_) {
    if (msg == WM_SETTEXT) {
      c->captionPending_ = false;  // a newer text
    } else if (msg == WM_PAINT || msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH) {
      c->captionPending_ = false;
      SetWindowTextW(wnd, c->caption_.c_str());
    }
  }
  // No C++ exception may unwind through the system's frames.
  try {
    return c->WndProc(msg, wp, lp);
  } catch (...) {
    TApplication::Instance().HandleException(std::current_exception());
    // The error has been reported by now, and the system gets 0 as the answer to the message.
    return 0;
  }
}

LRESULT TControl::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
  // oldProc_ is set only for windows of a system class, so elsewhere a null oldProc_ marks the
  // layer's own windows.
  return oldProc_ ? CallWindowProcW(oldProc_, hwnd_, msg, wp, lp) : DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT TControl::WndProc(UINT msg, WPARAM wp, LPARAM lp) { return Dispatch(msg, wp, lp); }

LRESULT TControl::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      // lp is the child's window when a control sends this, and null for menus and accelerators,
      // which take the default path.
      if (lp) {
        if (TControl* c = FromHandle(reinterpret_cast<HWND>(lp)); c && c != this) {
          c->CommandNotify(HIWORD(wp));
          return 0;
        }
      }
      break;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lp);
      if (TControl* c = FromHandle(nm->hwndFrom); c && c != this) return c->NotifyMessage(nm);
      break;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      // For a menu hwndItem holds a menu handle, not a window, so it must not be looked up.
      if (dis->CtlType != ODT_MENU)
        if (TControl* c = FromHandle(dis->hwndItem)) {
          c->DrawItem(dis);
          return TRUE;
        }
      break;
    }
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      if (mis->CtlType != ODT_MENU)
        if (TControl* c = FromHandle(GetDlgItem(hwnd_, static_cast<int>(mis->CtlID)))) {
          c->MeasureItem(mis);
          return TRUE;
        }
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      if (TControl* c = FromHandle(reinterpret_cast<HWND>(lp)))
        if (HBRUSH b = c->CtlColor(reinterpret_cast<HDC>(wp))) return reinterpret_cast<LRESULT>(b);
      break;
    case WM_ERASEBKGND:
      // System controls erase themselves; only the layer's own windows are filled here. Returning
      // 1 says the background is done.
      if (!oldProc_) {
        RECT r;
        GetClientRect(hwnd_, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, BackBrush());
        return 1;
      }
      break;
    case WM_PAINT:
      // Without own painting the message must go on to the default procedure, which validates the
      // window. Otherwise WM_PAINT would keep coming back.
      if (HasPaint()) {
        TPaintDC dc(hwnd_);
        Paint(dc.Get());
        return 0;
      }
      break;
    case WM_SETFOCUS: {
      // The default procedure runs first, so the window has finished taking the focus when the
      // handler is called.
      LRESULT r = DefaultProc(msg, wp, lp);
      if (OnEnter) OnEnter(this);
      return r;
    }
    case WM_KILLFOCUS: {
      LRESULT r = DefaultProc(msg, wp, lp);
      if (OnExit) OnExit(this);
      return r;
    }
    case WM_KEYDOWN:
    case WM_KEYUP: {
      TKeyEvent& ev = msg == WM_KEYDOWN ? OnKeyDown : OnKeyUp;
      if (ev) {
        WORD k = static_cast<WORD>(wp);
        // The handler gets the key by reference. If it turns VK_RETURN (13) into VK_TAB (9), the
        // window is given 9; if it sets 0, the window gets nothing.
        ev(this, k, ShiftStateNow());
        if (!k) return 0;
        wp = k;
      }
      break;
    }
    case WM_CHAR:
      if (OnKeyPress) {
        wchar_t ch = static_cast<wchar_t>(wp);
        OnKeyPress(this, ch);
        if (!ch) return 0;
        wp = ch;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN;
      TMouseEvent& ev = down ? OnMouseDown : OnMouseUp;
      if (ev) ev(this, (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) ? mbLeft : mbRight, ShiftStateNow(),
                 GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      // Needs a release inside the client area, and no click is raised while this window holds the
      // mouse capture. In a client area 100 wide, x from 0 to 99 counts.
      if (msg == WM_LBUTTONUP && !oldProc_ && OnClick && GetCapture() != hwnd_) {
        // The layer's own windows (panels, images, shapes) click on release.
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        RECT r;
        GetClientRect(hwnd_, &r);
        if (PtInRect(&r, pt)) Click();
      }
      break;
    }
    case WM_MOUSEMOVE:
      if (OnMouseMove) OnMouseMove(this, ShiftStateNow(), GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      break;
    case WM_LBUTTONDBLCLK:
      if (OnDblClick) OnDblClick(this);
      break;
    case WM_SETCURSOR:
      // Windows offers this message to the parents of the window under the mouse too, so wp is
      // compared to keep a parent's cursor off its children. Cursor 0 leaves the choice to the
      // default procedure.
      if (cursor_ != 0 && LOWORD(lp) == HTCLIENT && reinterpret_cast<HWND>(wp) == hwnd_) {
        if (HCURSOR cur = TApplication::Instance().Cursor(cursor_)) {
          ::SetCursor(cur);
          return TRUE;
        }
      }
      break;
    case WM_NCDESTROY: {
      // The last message a window gets, also when the system destroys it along with its parent.
      // DefaultProc still needs hwnd_ and oldProc_, so it runs before they are cleared, and the
      // handle is kept for the clean-up.
      HWND wnd = hwnd_;
      LRESULT r = DefaultProc(msg, wp, lp);
      RemoveControlOf(wnd);
      if (auto atom = reinterpret_cast<UINT_PTR>(RemovePropW(wnd, kNamePropName))) GlobalDeleteAtom(static_cast<ATOM>(atom));
      if (oldProc_) SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc_));
      oldProc_ = nullptr;
      hwnd_ = nullptr;
      captionPending_ = false;
      return r;
    }
  }
  return DefaultProc(msg, wp, lp);
}

void TControl::SetBounds(int l, int t, int w, int h) {
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  // Compared before the fields are overwritten; a pure move does not realign children or raise
  // OnResize.
  bool resized = w != width_ || h != height_;
  left_ = l;
  top_ = t;
  width_ = w;
  height_ = h;
  if (hwnd_) SetWindowPos(hwnd_, nullptr, l, t, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  if (parent_) {
    // New bounds count from the parent's present size. RealignChildren relies on this: once a
    // child is placed, the same growth is not added to it again.
    anchorBaseW_ = parent_->ClientWidth();
    anchorBaseH_ = parent_->ClientHeight();
  }
  if (resized) {
    // Children are placed first, so Resized and OnResize see the finished layout.
    RealignChildren();
    Resized();
    if (OnResize) OnResize(this);
  }
}

int TControl::ClientWidth() const {
  if (hwnd_) {
    RECT r;
    GetClientRect(hwnd_, &r);
    // A client rectangle starts at 0, so its right edge is the width. Without a window the outer
    // width is used, borders included.
    return r.right;
  }
  return width_;
}

int TControl::ClientHeight() const {
  if (hwnd_) {
    RECT r;
    GetClientRect(hwnd_, &r);
    return r.bottom;
  }
  return height_;
}

void TControl::SetAnchors(unsigned a) {
  anchors_ = a;
  if (parent_) {
    // New anchors act from now on; earlier changes of the parent's size are not applied to them
    // afterwards.
    anchorBaseW_ = parent_->ClientWidth();
    anchorBaseH_ = parent_->ClientHeight();
  }
}

void TControl::RealignChildren() {
  if (alignDisabled_) return;
  int w = ClientWidth(), h = ClientHeight();
  for (TControl* c : std::vector<TControl*>(controls_)) {
    // -1 means no base was ever taken, so there is nothing to measure a change from.
    if (c->anchorBaseW_ < 0 || c->anchorBaseH_ < 0) continue;
    // Say the client width grew from 300 to 340, so dx is 40, and a child has left 10 and width
    // 100. With akLeft and akRight its width becomes 140, with akRight alone its left becomes 50,
    // and without akRight it stays.
    int dx = w - c->anchorBaseW_, dy = h - c->anchorBaseH_;
    if (!dx && !dy) continue;
    int l = c->left_, t = c->top_, cw = c->width_, ch = c->height_;
    if (c->anchors_ & akRight) {
      if (c->anchors_ & akLeft) cw += dx;
      else l += dx;
    }
    if (c->anchors_ & akBottom) {
      if (c->anchors_ & akTop) ch += dy;
      else t += dy;
    }
    // Called even when nothing moves, because SetBounds also records the new base. A changed size
    // carries on to the child's own children.
    c->SetBounds(l, t, cw, ch);
  }
}

void TControl::ResetAnchorBase() {
  // Takes the present sizes as the base all the way down. After a pass with alignment off, the
  // next RealignChildren would otherwise add the whole change on top of the sizes already set.
  int w = ClientWidth(), h = ClientHeight();
  for (TControl* c : controls_) {
    c->anchorBaseW_ = w;
    c->anchorBaseH_ = h;
    c->ResetAnchorBase();
  }
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  // SW_SHOWNA shows the window without activating it.
  if (hwnd_) ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  if (hwnd_) EnableWindow(hwnd_, e);
}

std::wstring TControl::Caption() const {
  // With a window the text is read from there, since the user may have typed in it. A pending
  // caption is newer than the window's text, so caption_ wins.
  if (!hwnd_ || captionPending_) return caption_;
  int len = GetWindowTextLengthW(hwnd_);
  std::wstring s(static_cast<size_t>(len) + 1, L'\0');
  int got = GetWindowTextW(hwnd_, s.data(), len + 1);
  // The reported length may be more than the text really has, so the string is cut to what was
  // copied.
  s.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return s;
}

void TControl::SetCaption(const std::wstring& s) {
  caption_ = s;
  captionPending_ = false;
  if (hwnd_) SetWindowTextW(hwnd_, s.c_str());
}

void TControl::SetCaptionLazily(const std::wstring& s) {
  caption_ = s;
  // Without a window nothing is pending, because CreateWnd passes caption_ itself.
  captionPending_ = hwnd_ != nullptr;
}

void TControl::FontChanged() {
  // Any font change ends the following of the parent; ParentFontChanged sets the flag again after
  // its assignment.
  parentFont_ = false;
  if (hwnd_) {
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), TRUE);
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
  for (TControl* c : controls_)
    if (c->parentFont_) c->ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!parent_) return;
  font_ = parent_->font_;  // raises FontChanged, which clears the flag
  parentFont_ = true;
}

void TControl::SetParentFont(bool v) {
  parentFont_ = v;
  if (v) ParentFontChanged();
}

void TControl::SetColor(TColor c) {
  // Cleared before the comparison, so choosing the colour the control already has still detaches
  // it from the parent.
  parentColor_ = false;
  if (c == color_) return;
  color_ = c;
  ColorChanged();
}

void TControl::ColorChanged() {
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
  for (TControl* c : controls_)
    if (c->parentColor_) c->ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!parent_) return;
  // Stops the walk down where the colour already matches, which spares a repaint.
  if (color_ != parent_->color_) {
    color_ = parent_->color_;
    ColorChanged();
  }
}

void TControl::SetParentColor(bool v) {
  parentColor_ = v;
  if (v) ParentColorChanged();
}

TColor TControl::EffectiveColor() const { return color_; }

HBRUSH TControl::BackBrush() {
  // Colour setters do not touch the brush; it is made again on first use after a change. The
  // control keeps it, so callers must not delete it.
  if (!brush_ || brushColor_ != color_) {
    brush_.Reset(CreateSolidBrush(ColorToRGB(color_)));
    brushColor_ = color_;
  }
  return brush_.Get();
}

HBRUSH TControl::CtlColor(HDC dc) {
  SetTextColor(dc, ColorToRGB(font_.Color()));
  SetBkColor(dc, ColorToRGB(color_));
  return BackBrush();
}

int TControl::TabOrder() const {
  if (!parent_) return -1;
  auto& v = parent_->controls_;
  // The index counts all siblings, including those without a tab stop.
  return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void TControl::SetTabOrder(int n) {
  if (!parent_) return;
  auto& v = parent_->controls_;
  // Removed first, so n is a place in the shortened list. With A, B, C, moving A to 2 leaves B, C
  // and gives B, C, A; 99 is cut to 2 and gives the same.
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  if (n < 0) n = 0;
  if (n > static_cast<int>(v.size())) n = static_cast<int>(v.size());
  v.insert(v.begin() + n, this);
  parent_->ApplyZOrder();
}

void TControl::ApplyZOrder() {
  // The dialog manager tabs in z-order, so the z-order follows the list.
  HWND after = HWND_TOP;
  for (TControl* c : controls_) {
    if (!c->hwnd_) continue;
    // The first window goes to the top and each later one directly below the one before. Controls
    // without a window are left out of the chain.
    SetWindowPos(c->hwnd_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = c->hwnd_;
  }
}

void TControl::BringToFront() {
  // Moves the window only. TabOrder stays as it was, and the next ApplyZOrder puts the window back
  // in list order.
  if (hwnd_) SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TControl::SetTabStop(bool v) {
  tabStop_ = v;
  if (v) UpdateStyle(WS_TABSTOP, 0);
  else UpdateStyle(0, WS_TABSTOP);
}

void TControl::UpdateStyle(DWORD set, DWORD clear) {
  if (!hwnd_) return;
  LONG s = GetWindowLongW(hwnd_, GWL_STYLE);
  // Clearing comes last, so a bit given in both masks ends up off.
  SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>((s | set) & ~clear));
}

bool TControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_ || !c->enabled_) return false;
  // Does not create a window: a control that has none yet cannot take the focus by this test,
  // though SetFocus would create one through Handle.
  return hwnd_ != nullptr;
}

void TControl::SetFocus() {
  if (Handle()) ::SetFocus(hwnd_);
}

bool TControl::Focused() const { return hwnd_ && GetFocus() == hwnd_; }

void TControl::Invalidate() {
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

void TControl::Repaint() {
  if (hwnd_) {
    InvalidateRect(hwnd_, nullptr, TRUE);
    // Paints at once instead of waiting for WM_PAINT to come up in the queue.
    UpdateWindow(hwnd_);
  }
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

unsigned ShiftStateNow() {
  unsigned s = 0;
  // A negative value means the key is down, as of the message being handled. Shift with Ctrl gives
  // 1 + 4 = 5.
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  return s;
}

int TextWidthIn(HDC dc, const std::wstring& s) {
  // Zeroed, so a failed measurement gives width 0. The width is for the font selected into dc, so
  // callers select theirs first.
  SIZE sz{};
  GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &sz);
  return sz.cx;
}

}  // namespace orvo
