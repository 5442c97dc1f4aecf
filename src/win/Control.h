// The control base: a window with a parent, bounds, visibility, enabling, a
// font and a colour, a place in its parent's tab order, anchors and events.
// Every control here is a real window (Unicode window class); it keeps its
// properties itself, so a window can be re-created when a style changes.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "win/Component.h"
#include "win/Graphics.h"

namespace orvo {

class TForm;

using TNotifyEvent = std::function<void(TObject* sender)>;
using TKeyEvent = std::function<void(TObject* sender, WORD& key, unsigned shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, wchar_t& key)>;
using TMouseEvent = std::function<void(TObject* sender, int button, unsigned shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, unsigned shift, int x, int y)>;

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
enum TShiftState : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
enum TMouseButton { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

struct TCreateParams {
  std::wstring ClassName;   // a system class ("BUTTON") is subclassed; empty: the layer's own class
  DWORD Style = WS_CHILD | WS_CLIPSIBLINGS;
  DWORD ExStyle = 0;
  bool SystemClass = false;
};

class TControl : public TComponent {
  ORVO_CLASS_INFO
public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // Parent relation: the window parent and the tab order list.
  TControl* Parent() const { return parent_; }
  virtual void SetParent(TControl* p);
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int i) const { return controls_.at(i); }
  TForm* ParentForm() const;  // the form this control lies on (itself for a form)

  // Bounds in the parent's client coordinates (screen coordinates for forms).
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int l, int t, int w, int h);
  virtual int ClientWidth() const;
  virtual int ClientHeight() const;
  unsigned Anchors() const { return anchors_; }
  void SetAnchors(unsigned a);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Showing() const;  // visible, and every parent too
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool e);

  // Caption and Text are one value, as Pascal authors expect.
  virtual std::wstring Caption() const;
  virtual void SetCaption(const std::wstring& s);
  // Keeps `s` as the caption (Caption returns it) without giving it to the
  // window yet: the window takes it when it paints, is asked for its text or
  // goes. For a window nobody sees, changed often: setting a window's text is
  // a server round trip under Wine.
  void SetCaptionLazily(const std::wstring& s);
  std::wstring Text() const { return Caption(); }
  void SetText(const std::wstring& s) { SetCaption(s); }
  const std::wstring& Hint() const { return hint_; }
  void SetHint(const std::wstring& h) { hint_ = h; }
  int Cursor() const { return cursor_; }
  void SetCursor(int c) { cursor_ = c; }

  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  TFont* FontObject() const { return const_cast<TFont*>(&font_); }
  void SetFont(TFont* f) { if (f) font_ = *f; }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  // The colour actually painted (own or inherited) and its brush.
  TColor EffectiveColor() const;
  HBRUSH BackBrush();

  int TabOrder() const;
  void SetTabOrder(int n);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);

  // Window.
  HWND Handle();                      // creates the window when the parent has one
  HWND HandleIfAllocated() const { return hwnd_; }
  bool HandleAllocated() const { return hwnd_ != nullptr; }
  void RecreateWnd();
  static TControl* FromHandle(HWND wnd);
  // Also published on the window (property "OrvoName", a global atom).
  void SetName(const std::wstring& n) override;

  bool CanFocus() const;
  virtual void SetFocus();
  bool Focused() const;
  void Invalidate();
  void Repaint();
  void BringToFront();
  int ControlId() const { return id_; }

  // Events.
  TNotifyEvent OnClick, OnDblClick, OnEnter, OnExit, OnResize;
  TKeyEvent OnKeyDown, OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;

  virtual void Click();
  // A dialog character (an accelerator) offered before the dialog manager
  // sees it; true when this control used it.
  virtual bool DialogChar(wchar_t ch, bool alt) { return false; }
  // Re-applies anchors after the client size changed; a scaling pass turns
  // this off and then takes the new sizes as the anchors' base.
  void RealignChildren();
  void ResetAnchorBase();
  static void SetAlignDisabled(bool d) { alignDisabled_ = d; }

protected:
  virtual void CreateParams(TCreateParams& p);
  virtual void CreateWnd();
  // Called once the window exists: send the kept properties to it.
  virtual void AfterCreateWnd() {}
  // Called before the window goes: read back what only the window knows.
  virtual void BeforeDestroyWnd() {}
  void DestroyWnd();
  void CreateChildHandles();
  virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp);
  // Notifications the parent received for this control.
  virtual void CommandNotify(WORD code) {}
  virtual LRESULT NotifyMessage(NMHDR* nm) { return 0; }
  virtual void DrawItem(DRAWITEMSTRUCT* dis) {}
  virtual void MeasureItem(MEASUREITEMSTRUCT* mis) {}
  // WM_CTLCOLOR*: text and background of a system control.
  virtual HBRUSH CtlColor(HDC dc);
  // Painting of the layer's own window class; background erasing uses the colour.
  virtual void Paint(HDC dc) {}
  virtual bool HasPaint() const { return false; }
  virtual void FontChanged();
  virtual void ColorChanged();
  virtual void Resized() {}
  void UpdateStyle(DWORD set, DWORD clear);
  void Notification(TComponent* going) override;

  DWORD styleExtra_ = 0;  // styles the subclass asks for at creation

private:
  friend class TApplication;
  static LRESULT CALLBACK StaticWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);
  void RemoveControl(TControl* c);
  void ParentFontChanged();
  void PublishName();
  void ParentColorChanged();
  void ApplyZOrder();

  TControl* parent_ = nullptr;
  std::vector<TControl*> controls_;
  HWND hwnd_ = nullptr;
  WNDPROC oldProc_ = nullptr;
  int id_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  int anchorBaseW_ = -1, anchorBaseH_ = -1;
  unsigned anchors_ = akLeft | akTop;
  bool visible_ = true, enabled_ = true;
  bool tabStop_ = false;
  bool parentFont_ = true, parentColor_ = false;
  bool recreating_ = false;
  std::wstring caption_, hint_;
  bool captionPending_ = false;  // caption_ not yet given to the window
  int cursor_ = 0;
  TFont font_;
  TColor color_ = clBtnFace;
  THBrush brush_;
  TColor brushColor_ = clNone;
  static bool alignDisabled_;
};

// Helpers for control code.
unsigned ShiftStateNow();
int TextWidthIn(HDC dc, const std::wstring& s);

}  // namespace orvo
