// The small controls and the layer as real windows (headless under Wine).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>

#include "base/Exception.h"
#include "win/Application.h"
#include "win/Form.h"
#include "win/PropertyTable.h"
#include "win/StdControls.h"
#include "win/UiHelpers.h"
#include "wizard/BitmapImage.h"
#include "wizard/NewNotebook.h"
#include "wizard/NewProgressBar.h"
#include "wizard/NewStaticText.h"
#include "wizard/PasswordEdit.h"
#include "wizard/RichEditViewer.h"
#include "wizard/SetupForm.h"

namespace orvo {
namespace {

// Gives each test a new form with a 400 by 300 client area, its window already created, and
// deletes it afterwards. The tests make their controls with the form as owner and mostly leave the
// freeing to it. Application set-up runs first because forms and controls are built on top of it.
class Ui : public ::testing::Test {
protected:
  void SetUp() override {
    TApplication::Instance().Initialize();
    form = new TForm(nullptr);
    form->SetClientSize(400, 300);
    form->Handle();
  }
  void TearDown() override { delete form; }
  TForm* form = nullptr;
};

TEST_F(Ui, ProgressBarClampsAndScalesToTheWindowRange) {
  auto* bar = new TNewProgressBar(form);
  bar->SetParent(form);
  HWND w = bar->Handle();
  PBRANGE range{};
  SendMessageW(w, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iLow, 0);
  EXPECT_EQ(range.iHigh, 65535);
  struct Case { int min, max, set, want, window; };
  // The window range is 0 to 65535 whatever Min and Max are, and the position is scaled to the
  // nearest step. 50 of 0 to 100 is 32767.5 and becomes 32768; 0 in -100 to 100 is also half way;
  // 1 of 0 to 3 is exactly 21845. Values outside the range, 150 and -5, are clamped before
  // scaling.
  const Case cases[] = {{0, 100, 50, 50, 32768}, {0, 100, 150, 100, 65535}, {0, 100, -5, 0, 0},
                        {10, 20, 15, 15, 32768}, {-100, 100, 0, 0, 32768}, {0, 3, 1, 1, 21845}};
  for (const auto& c : cases) {
    bar->SetMin(c.min);
    bar->SetMax(c.max);
    bar->SetPosition(c.set);
    EXPECT_EQ(bar->Position(), c.want) << c.set;
    EXPECT_EQ(SendMessageW(w, PBM_GETPOS, 0, 0), c.window) << c.set;
  }
  // Lowering Max re-applies the position.
  bar->SetMin(0);
  bar->SetMax(100);
  bar->SetPosition(80);
  bar->SetMax(60);
  EXPECT_EQ(bar->Position(), 60);
  // The test sets no size, so these are the control's own defaults.
  EXPECT_EQ(bar->Width(), 150);
  EXPECT_EQ(bar->Height(), GetSystemMetrics(SM_CYVSCROLL));
}

TEST_F(Ui, StaticTextSizesItselfAndALoneAmpersandKeepsALine) {
  auto* t = new TNewStaticText(form);
  t->SetParent(form);
  // A single space gives the height of one line, the measure for the two captions that follow. "&"
  // alone draws no character while accelerators are shown, and an empty caption has nothing to
  // measure, yet both must keep that height.
  t->SetCaption(L" ");
  int spaceH = t->Height();
  EXPECT_GT(spaceH, 5);
  t->SetCaption(L"&");
  EXPECT_EQ(t->Height(), spaceH);
  t->SetCaption(L"");
  EXPECT_EQ(t->Height(), spaceH);
  t->SetCaption(L"Some text");
  int oneLine = t->Width();
  t->SetCaption(L"Some text, longer");
  EXPECT_GT(t->Width(), oneLine);
  // Word wrap keeps the width and grows in height.
  t->SetWordWrap(true);
  t->SetWidth(60);
  t->SetCaption(L"one two three four five six seven eight nine ten");
  EXPECT_EQ(t->Width(), 60);  // a wrapping text keeps its width
  // Emptying the caption in between catches a control that shrinks to fit no text: the second long
  // caption would then wrap at a lost width instead of 60.
  t->SetCaption(L"");
  t->SetCaption(L"one two three four five six seven eight nine ten");
  EXPECT_EQ(t->Width(), 60);
  // With a line height of 13 the bound is 33 pixels, so two lines (26) fail and three (39) pass.
  EXPECT_GT(t->Height(), 3 * spaceH - 6);
  // Without accelerator display the window shows "&" itself.
  t->SetShowAccelChar(false);
  EXPECT_TRUE(GetWindowLongW(t->Handle(), GWL_STYLE) & SS_NOPREFIX);
  EXPECT_EQ(t->Caption(), L"one two three four five six seven eight nine ten");
}

TEST_F(Ui, ALazyCaptionReachesTheWindowWhenSomethingLooks) {
  auto* label = new TNewStaticText(form);
  label->SetAutoSize(false);
  label->SetBounds(0, 0, 200, 20);
  label->SetParent(form);
  // The form has to be visible, because a hidden window is not painted and the "painted" case
  // would never reach the label.
  ShowWindow(form->Handle(), SW_SHOWNOACTIVATE);
  const HWND w = label->Handle();
  // The window's own text, read without a message to it.
  auto windowText = [&] {
    wchar_t buf[64] = {};
    // GetWindowTextW would send WM_GETTEXT to a window of this process, and that is one of the
    // looks that deliver the lazy caption. The check for "before" would then change what it
    // checks.
    InternalGetWindowText(w, buf, 64);
    return std::wstring(buf);
  };
  struct Case {
    const char* name;
    std::function<void()> look;
    const wchar_t* want;
  } cases[] = {
      {"asked for its text", [&] { wchar_t b[64]; GetWindowTextW(w, b, 64); }, L"lazy"},
      {"asked for its length", [&] { GetWindowTextLengthW(w); }, L"lazy"},
      {"painted", [&] { RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }, L"lazy"},
      {"given a text by someone else", [&] { SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"other")); },
       L"other"},
      {"set at once", [&] { label->SetCaption(L"direct"); }, L"direct"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same state whatever the last one left: window and caption both
    // hold "before", then only the caption moves on to "lazy".
    label->SetCaption(L"before");
    label->SetCaptionLazily(L"lazy");
    EXPECT_EQ(label->Caption(), L"lazy");
    EXPECT_EQ(windowText(), L"before");
    // After the look, window and caption must agree. When another text arrives first, as with
    // "other" or "direct", the pending "lazy" is dropped and does not overwrite it later.
    c.look();
    EXPECT_EQ(windowText(), c.want);
    EXPECT_EQ(label->Caption(), c.want);
  }
}

TEST_F(Ui, StaticTextAcceleratorFocusesItsControl) {
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  auto* t = new TNewStaticText(form);
  t->SetCaption(L"&Path:");
  t->SetParent(form);
  t->SetFocusControl(edit);
  form->Show();
  // The result tells whether the key was taken. 'p' matches the marked P without regard to case
  // and moves the focus; 'x' matches nothing and is left for others.
  EXPECT_TRUE(t->DialogChar(L'p', true));
  EXPECT_TRUE(edit->Focused());
  EXPECT_FALSE(t->DialogChar(L'x', true));
  delete edit;  // the reference is cleared, not left dangling
  EXPECT_EQ(t->FocusControl(), nullptr);
  // The same letter that was taken above is now refused, since there is no control left to focus.
  EXPECT_FALSE(t->DialogChar(L'p', true));
}

TEST_F(Ui, NotebookFindsPagesAndMovesFocusWithTheActivePage) {
  auto* nb = new TNewNotebook(form);
  nb->SetParent(form);
  // With no pages the search gives null instead of wrapping round.
  EXPECT_EQ(nb->FindNextPage(nullptr, true), nullptr);
  auto* p1 = new TNewNotebookPage(form);
  auto* p2 = new TNewNotebookPage(form);
  auto* p3 = new TNewNotebookPage(form);
  // Setting the notebook appends the page to its list, so the order of these calls gives the
  // indexes 0, 1 and 2.
  p1->SetNotebook(nb);
  p2->SetNotebook(nb);
  p3->SetNotebook(nb);
  // The search wraps at both ends: after the last page comes the first, and before the first the
  // last. A null start means the first page going forward and the last going back.
  EXPECT_EQ(nb->FindNextPage(p3, true), p1);
  EXPECT_EQ(nb->FindNextPage(p1, false), p3);
  EXPECT_EQ(nb->FindNextPage(nullptr, true), p1);
  EXPECT_EQ(nb->FindNextPage(nullptr, false), p3);
  p3->SetPageIndex(-7);  // clamped to the list
  EXPECT_EQ(p3->PageIndex(), 0);
  // Moving the page back to the end restores the order p1, p2, p3 after the move to the front.
  p3->SetPageIndex(99);
  EXPECT_EQ(p3->PageIndex(), 2);

  auto* e1 = new TEdit(form);
  e1->SetParent(p1);
  auto* e2 = new TEdit(form);
  e2->SetParent(p2);
  form->Show();
  nb->SetActivePage(p1);
  EXPECT_TRUE(p1->Visible());
  // The focus must be inside the page that is about to be hidden, otherwise there would be nothing
  // for the switch to move.
  e1->SetFocus();
  nb->SetActivePage(p2);
  EXPECT_FALSE(p1->Visible());
  EXPECT_TRUE(p2->Visible());
  EXPECT_TRUE(e2->Focused());  // focus followed the page to its first control

  // This notebook has no owner and lives on the stack. Its page is owned by it, not by the form,
  // so both are gone before the fixture deletes the form.
  TNewNotebook other(nullptr);
  auto* foreign = new TNewNotebookPage(&other);
  foreign->SetNotebook(&other);
  // A page that belongs to another notebook is ignored and the active page stays as it was.
  nb->SetActivePage(foreign);
  EXPECT_EQ(nb->ActivePage(), p2);
  // Deleting the active page clears the reference and takes the page off the list. No neighbour is
  // made active in its place.
  delete p2;
  EXPECT_EQ(nb->ActivePage(), nullptr);
  EXPECT_EQ(nb->PageCount(), 2);
}

// Makes Paint public so that the tests can draw into a memory bitmap and read single pixels,
// without depending on what is on the screen.
class TTestImage : public TBitmapImage {
public:
  using TBitmapImage::TBitmapImage;
  using TBitmapImage::Paint;
};

// Makes a filled bitmap with one pixel of another colour at (w / 2, h / 2), which is (5, 4) for 10
// by 8. The bitmap is made compatible with the screen, because a new memory context is monochrome
// and would lose the colours. The locals go in reverse order, so sel ends before mem does.
HBITMAP SolidBitmap(int w, int h, COLORREF fill, COLORREF centre) {
  TWindowDC screen;
  HBITMAP b = CreateCompatibleBitmap(screen.Get(), w, h);
  TMemoryDC mem(screen.Get());
  TSelectObject sel(mem.Get(), b);
  RECT r{0, 0, w, h};
  THBrush br(CreateSolidBrush(fill));
  FillRect(mem.Get(), &r, br.Get());
  SetPixelV(mem.Get(), w / 2, h / 2, centre);
  return b;
}

TEST_F(Ui, BitmapImageSizesCentresAndReplacesAColour) {
  auto* img = new TTestImage(form);
  img->SetParent(form);
  img->SetAutoSize(true);
  img->SetBitmap(SolidBitmap(10, 8, RGB(0, 0, 255), RGB(255, 0, 0)));
  EXPECT_EQ(img->Width(), 10);
  EXPECT_EQ(img->Height(), 8);
  img->SetAutoSize(false);
  img->SetBounds(0, 0, 20, 20);
  // A 10 by 8 bitmap centred in 20 by 20 starts at (5, 6). Its odd pixel at (5, 4) therefore lands
  // on (10, 10), and (0, 0) lies outside it.
  img->SetCenter(true);
  img->SetBackColor(clWhite);
  img->SetReplaceColor(clBlue);
  img->SetReplaceWithColor(0x00FF00);  // green
  TWindowDC screen;
  TMemoryDC mem(screen.Get());
  THBitmap target(CreateCompatibleBitmap(screen.Get(), 20, 20));
  TSelectObject sel(mem.Get(), target.Get());
  img->Paint(mem.Get());
  EXPECT_EQ(GetPixel(mem.Get(), 0, 0), RGB(255, 255, 255));   // back colour around the bitmap
  EXPECT_EQ(GetPixel(mem.Get(), 5, 6), RGB(0, 255, 0));       // blue painted as green
  EXPECT_EQ(GetPixel(mem.Get(), 10, 10), RGB(255, 0, 0));     // other colours unchanged
  // Stretched: the bitmap covers the whole control.
  img->SetStretch(true);
  // The corner that showed the back colour now holds the bitmap's blue, so its being green shows
  // that the colour is replaced when stretching too.
  img->Paint(mem.Get());
  EXPECT_EQ(GetPixel(mem.Get(), 0, 0), RGB(0, 255, 0));
}

// Without a back colour the control is transparent around the bitmap: its
// window is cut to the bitmap, so a point beside the bitmap belongs to the
// parent and nothing is painted there; a back colour or a covering bitmap
// makes it opaque again.
TEST_F(Ui, BitmapImageWithoutBackColorIsTransparentAroundTheBitmap) {
  // WindowFromPoint finds visible windows only, so the form is placed on the screen and shown
  // before any point is asked for.
  form->SetBounds(100, 100, 300, 200);
  form->Show();
  auto* img = new TTestImage(form);
  img->SetBounds(10, 10, 40, 40);
  img->SetParent(form);
  img->SetCenter(true);
  img->SetBitmap(SolidBitmap(10, 8, RGB(0, 0, 255), RGB(255, 0, 0)));
  img->SetBackColor(clNone);
  HWND w = img->Handle();
  auto shape = [&](RECT& box) {
    THRgn rgn(CreateRectRgn(0, 0, 0, 0));
    int kind = GetWindowRgn(w, rgn.Get());
    // GetWindowRgn copies into a region that must already exist. It returns ERROR when the window
    // has no region, meaning the whole rectangle belongs to it; box is then left untouched.
    if (kind != ERROR) GetRgnBox(rgn.Get(), &box);
    return kind;
  };
  auto owner = [&](int x, int y) {  // the window under a point of the form's client area
    POINT p{x, y};
    ClientToScreen(form->Handle(), &p);
    return WindowFromPoint(p);
  };
  RECT box{};
  // One rectangle in the control's own coordinates: left (40 - 10) / 2 = 15 and top (40 - 8) / 2 =
  // 16, then 10 further right and 8 further down.
  ASSERT_EQ(shape(box), SIMPLEREGION);
  EXPECT_EQ(box.left, 15);
  EXPECT_EQ(box.top, 16);
  EXPECT_EQ(box.right, 25);
  EXPECT_EQ(box.bottom, 24);
  EXPECT_EQ(owner(10 + 20, 10 + 20), w);              // on the bitmap
  EXPECT_EQ(owner(10 + 2, 10 + 2), form->Handle());   // beside it: the parent
  // Nothing is painted around the bitmap.
  TWindowDC screen;
  TMemoryDC mem(screen.Get());
  THBitmap target(CreateCompatibleBitmap(screen.Get(), 40, 40));
  TSelectObject sel(mem.Get(), target.Get());
  RECT all{0, 0, 40, 40};
  THBrush marker(CreateSolidBrush(RGB(1, 2, 3)));
  // The marker is a colour that neither the bitmap nor the control uses, so a pixel that still has
  // it was not painted. (16, 17) is one pixel inside the bitmap's corner and clear of its red
  // centre.
  FillRect(mem.Get(), &all, marker.Get());
  img->Paint(mem.Get());
  EXPECT_EQ(GetPixel(mem.Get(), 2, 2), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(mem.Get(), 16, 17), RGB(0, 0, 255));
  // No bitmap: nothing of the control is left.
  img->SetBitmap(nullptr);
  // An empty region is not the same as none: NULLREGION hides the whole control, while ERROR below
  // means that it is not cut at all.
  EXPECT_EQ(shape(box), NULLREGION);
  // Opaque: with a back colour, or a bitmap that covers the control.
  img->SetBitmap(SolidBitmap(10, 8, RGB(0, 0, 255), RGB(255, 0, 0)));
  img->SetBackColor(clWhite);
  EXPECT_EQ(shape(box), ERROR);
  EXPECT_EQ(owner(10 + 2, 10 + 2), w);
  img->SetBackColor(clNone);
  img->SetStretch(true);
  EXPECT_EQ(shape(box), ERROR);
  img->SetStretch(false);
  img->SetAutoSize(true);  // the control takes the bitmap's size
  EXPECT_EQ(shape(box), ERROR);
}

TEST_F(Ui, RichEditViewerShowsRtfAndPlainText) {
  auto* v = new TRichEditViewer(form);
  v->SetParent(form);
  v->Handle();
  EXPECT_EQ(v->RichEditVersion(), 2);
  // Text that starts with the RTF header is read as RTF. The closing \par may add a line break to
  // the caption, so only the 16 characters of "Hello bold world" are compared.
  v->SetRTFText("{\\rtf1\\ansi Hello {\\b bold} world\\par}");
  EXPECT_EQ(v->Caption().substr(0, 16), L"Hello bold world");
  // Without the header the text is taken literally, and the braces survive.
  v->SetRTFText("Just plain text, {not} rich");
  EXPECT_EQ(v->Caption(), L"Just plain text, {not} rich");
  EXPECT_TRUE(GetWindowLongW(v->Handle(), GWL_STYLE) & ES_READONLY);
  // A window's class is fixed when it is created, so changing to the plain edit control needs a
  // new window. The handle is therefore asked for again below instead of being kept.
  v->SetUseRichEdit(false);
  EXPECT_EQ(v->RichEditVersion(), 0);
  wchar_t cls[32];
  GetClassNameW(v->Handle(), cls, 32);
  EXPECT_STREQ(cls, L"Edit");
}

TEST_F(Ui, PasswordStyleFollowsThePropertyAndKeepsTheText) {
  auto* e = new TPasswordEdit(form);
  e->SetParent(form);
  e->SetText(L"secret");
  EXPECT_TRUE(GetWindowLongW(e->Handle(), GWL_STYLE) & ES_PASSWORD);
  e->SetPassword(false);
  EXPECT_FALSE(GetWindowLongW(e->Handle(), GWL_STYLE) & ES_PASSWORD);
  EXPECT_EQ(e->Text(), L"secret");
}

TEST_F(Ui, PropertiesAndEventsAreReachableByName) {
  // Registration has to come before the lookup, which finds classes by name without regard to
  // case. Property names are matched in the same way, as "left" and "CAPTION" show.
  RegisterStdControlClasses();
  const TClassInfo* cls = TClassInfo::FindClass("tbutton");
  ASSERT_NE(cls, nullptr);
  auto* b = dynamic_cast<TButton*>(static_cast<TObject*>(cls->Create(form)));
  ASSERT_NE(b, nullptr);
  b->SetProperty("Parent", TValue(static_cast<TObject*>(form)));
  b->SetProperty("left", TValue(12));
  b->SetProperty("CAPTION", TValue(L"&Go"));
  b->SetProperty("Default", TValue(true));
  EXPECT_EQ(b->Left(), 12);
  EXPECT_EQ(b->GetProperty("Caption").AsString(), L"&Go");
  EXPECT_EQ(b->Parent(), form);
  EXPECT_TRUE(form->DefaultButton() == b);
  TObject* font = b->GetProperty("Font").AsObject();
  ASSERT_NE(font, nullptr);
  // The Font property hands out the button's live font object, so a change made through it shows
  // in the button itself.
  font->SetProperty("Size", TValue(12));
  EXPECT_EQ(b->Font().Size(), 12);
  int calls = 0;
  TObject* sender = nullptr;
  b->SetProperty("OnClick", TValue(TEventHandler([&](TObject* s, std::vector<TValue>&) {
                   ++calls;
                   sender = s;
                 })));
  EXPECT_TRUE(b->GetProperty("OnClick").AsBool());
  SendMessageW(b->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sender, b);
  // A key event's handler can change the key.
  auto* e = new TEdit(form);
  e->SetParent(form);
  // The arguments are passed by reference and the first one is the key. What the handler leaves
  // there is what the edit receives, so a typed 'a' arrives as "X".
  e->SetProperty("OnKeyPress", TValue(TEventHandler([](TObject*, std::vector<TValue>& a) { a[0] = TValue(L"X"); })));
  SendMessageW(e->Handle(), WM_CHAR, L'a', 0);
  EXPECT_EQ(e->Text(), L"X");
  // Three different failures end in the same exception type: an unknown name, a property that
  // cannot be set by name on a button, and a value of the wrong type.
  EXPECT_THROW(b->GetProperty("NoSuchThing"), Exception);
  EXPECT_THROW(b->SetProperty("ClientWidth", TValue(5)), Exception);
  EXPECT_THROW(b->SetProperty("Left", TValue(L"text")), Exception);
}

TEST_F(Ui, EnterAndEscapeClickTheDefaultAndCancelButtons) {
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  auto* ok = new TButton(form);
  ok->SetDefault(true);
  ok->SetParent(form);
  auto* cancel = new TButton(form);
  cancel->SetCancel(true);
  cancel->SetParent(form);
  int oks = 0, cancels = 0;
  ok->OnClick = [&](TObject*) { ++oks; };
  cancel->OnClick = [&](TObject*) { ++cancels; };
  form->Show();
  edit->SetFocus();
  // The keys are posted, not sent, so that they pass through the application's message loop. A
  // sent message would go straight to the edit's window procedure. The focus is in the edit, so
  // neither button gets the key directly.
  PostMessageW(edit->Handle(), WM_KEYDOWN, VK_RETURN, 1);
  TApplication::Instance().ProcessMessages();
  PostMessageW(edit->Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
  TApplication::Instance().ProcessMessages();
  EXPECT_EQ(oks, 1);
  EXPECT_EQ(cancels, 1);
}

TEST_F(Ui, ShowModalEndsOnAModalResultUnlessCloseQueryRefuses) {
  auto* ok = new TButton(form);
  ok->SetModalResult(mrOk);
  ok->SetParent(form);
  int asked = 0;
  // The first question makes asked 1 and refuses; the second makes it 2 and allows. The clicks are
  // posted beforehand because ShowModal does not return until the form closes, and its own loop
  // has to pick them up.
  form->OnCloseQuery = [&](TObject*, bool& can) { can = ++asked >= 2; };
  // Two clicks queued: the first is refused, the second closes.
  PostMessageW(ok->Handle(), BM_CLICK, 0, 0);
  PostMessageW(ok->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(form->Visible());
  // A form that is already visible cannot be shown modally.
  EXPECT_THROW({ form->Show(); form->ShowModal(); }, Exception);
}

TEST_F(Ui, ExceptionsStopAtTheWindowProcedure) {
  auto* b = new TButton(form);
  b->SetParent(form);
  b->OnClick = [](TObject*) { throw Exception("boom"); };
  std::string seen;
  // An exception must not unwind through the system's own frames around a window procedure. It is
  // caught there and handed over as a pointer, which is thrown again here to read its message.
  TApplication::Instance().OnException = [&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const Exception& ex) {
      seen = ex.Message();
    }
  };
  SendMessageW(b->Handle(), BM_CLICK, 0, 0);
  // The application object outlives this test while the handler refers to the local string, so the
  // handler is removed before that string goes.
  TApplication::Instance().OnException = nullptr;
  EXPECT_EQ(seen, "boom");
}

TEST_F(Ui, AnchorsFollowTheParentsSize) {
  auto* right = new TButton(form);
  right->SetBounds(300, 250, 75, 25);
  right->SetAnchors(akRight | akBottom);
  right->SetParent(form);
  auto* wide = new TEdit(form);
  wide->SetBounds(10, 10, 380, 21);
  wide->SetAnchors(akLeft | akTop | akRight);
  wide->SetParent(form);
  // The client area grows by 100 and 50. The button keeps its distance to the right and bottom
  // edges and moves from (300, 250) to (400, 300); the edit is held at both sides and stretches
  // from 380 to 480.
  form->SetClientSize(500, 350);
  EXPECT_EQ(right->Left(), 400);
  EXPECT_EQ(right->Top(), 300);
  EXPECT_EQ(right->Width(), 75);
  EXPECT_EQ(wide->Width(), 480);
}

TEST_F(Ui, TabOrderIsTheWindowOrder) {
  auto* a = new TButton(form);
  a->SetParent(form);
  auto* b = new TButton(form);
  b->SetParent(form);
  auto* c = new TButton(form);
  c->SetParent(form);
  // Moving c to the front turns a, b, c into c, a, b. The system's dialog functions walk the child
  // windows in their stacking order, so that order has to change together with TabOrder.
  c->SetTabOrder(0);
  EXPECT_EQ(c->TabOrder(), 0);
  EXPECT_EQ(a->TabOrder(), 1);
  EXPECT_EQ(GetWindow(form->Handle(), GW_CHILD), c->Handle());
  EXPECT_EQ(GetNextDlgTabItem(form->Handle(), c->Handle(), FALSE), a->Handle());
}

TEST(SetupFormTest, ScalesTheLayoutToTheDialogFont) {
  TApplication::Instance().Initialize();
  TSetupForm f(nullptr);
  f.SetClientSize(300, 130);
  auto* b = new TButton(&f);
  b->SetBounds(12, 26, 75, 23);
  b->SetParent(&f);
  // The layout is scaled at this call, so the client size and the button's bounds are set before
  // it, in units of the 6 by 13 base.
  f.InitializeFont(L"DejaVu Sans", 8);
  int bx = f.BaseUnitX(), by = f.BaseUnitY();
  HFONT h = f.Font().Handle();
  int mx, my;
  TSetupForm::MeasureBaseUnits(h, mx, my);
  EXPECT_EQ(bx, mx);
  EXPECT_EQ(by, my);
  EXPECT_EQ(b->Left(), MulDiv(12, bx, 6));
  // Both edges are scaled and the width is their difference. With a base unit of 7 the left edge
  // 12 becomes 14, the right edge 87 becomes 101.5 rounded to 102, and the width is 88.
  EXPECT_EQ(b->Width(), MulDiv(87, bx, 6) - MulDiv(12, bx, 6));
  EXPECT_EQ(f.ClientWidth(), MulDiv(300, bx, 6));
  EXPECT_EQ(f.ClientHeight(), MulDiv(130, by, 13));
  // A larger font gives larger units and a larger layout.
  TSetupForm big(nullptr);
  big.SetClientSize(300, 130);
  big.InitializeFont(L"DejaVu Sans", 16);
  EXPECT_GT(big.BaseUnitX(), bx);
  EXPECT_GT(big.ClientWidth(), f.ClientWidth());
  // A font that is not installed falls back to the GUI font at 8 points.
  TSetupForm fallback(nullptr);
  // The requested size is dropped along with the name: 20 points are asked for and 8 are used.
  fallback.InitializeFont(L"No Such Font Anywhere", 20);
  EXPECT_EQ(fallback.Font().Size(), 8);
  // Buttons: the widest caption + 20, at least ScaleX(75).
  EXPECT_EQ(f.CalculateButtonWidth({L"OK"}), f.ScaleX(75));
  std::wstring longCap(40, L'W');
  TWindowDC dc;
  // The expected width has to be measured in the form's font, so that font is selected before the
  // text is measured.
  TSelectObject sel(dc.Get(), f.Font().Handle());
  EXPECT_EQ(f.CalculateButtonWidth({L"OK", longCap}), GetTextWidth(dc.Get(), longCap, true) + 20);
}

TEST(SetupFormTest, CentresInsideTheWorkArea) {
  TApplication::Instance().Initialize();
  RECT wa;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
  TSetupForm f(nullptr);
  f.SetClientSize(200, 100);
  f.Center();
  // Halving odd sizes loses up to half a pixel on each side, hence the tolerance of 1.
  EXPECT_NEAR(f.Left() + f.Width() / 2, (wa.left + wa.right) / 2, 1);
  EXPECT_NEAR(f.Top() + f.Height() / 2, (wa.top + wa.bottom) / 2, 1);
  // Centred over a form near the corner, it is pushed back inside.
  TForm corner(nullptr);
  // The middle of this form lies 50 pixels outside the work area on both axes, so plain centring
  // would put the dialog beyond the left and top edges.
  corner.SetBounds(wa.left - 150, wa.top - 150, 200, 200);
  corner.Handle();
  f.CenterInsideControl(&corner, false);
  EXPECT_EQ(f.Left(), wa.left);
  EXPECT_EQ(f.Top(), wa.top);
}

TEST(UiHelpersTest, FontsWidthsAndAccelerators) {
  EXPECT_TRUE(FontExists(L"DejaVu Sans"));
  EXPECT_FALSE(FontExists(L"No Such Font Anywhere"));
  std::wstring pref = GetPreferredUIFont();
  EXPECT_TRUE(pref == L"Microsoft Sans Serif" || pref == L"MS Sans Serif");
  TWindowDC dc;
  // With the last argument true the accelerator mark takes no width; with false it is measured as
  // a character like any other.
  EXPECT_EQ(GetTextWidth(dc.Get(), L"&Next", true), GetTextWidth(dc.Get(), L"Next", false));
  EXPECT_GT(GetTextWidth(dc.Get(), L"&Next", false), GetTextWidth(dc.Get(), L"Next", false));
  EXPECT_TRUE(IsAccelOf(L'n', L"&Next"));
  // A doubled ampersand stands for a literal one, so the N after it is no accelerator. In the next
  // text the single mark further on still counts.
  EXPECT_FALSE(IsAccelOf(L'n', L"&&Next"));
  EXPECT_TRUE(IsAccelOf(L'x', L"&&Ne&xt"));
  EXPECT_EQ(RemoveAccelChars(L"&Save && E&xit"), L"Save & Exit");
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  std::wstring p = L"C:\\Program Files\\Orvo Messenger\\Plugins\\chat.dll";
  EXPECT_EQ(MinimizePathName(p, font, 10000), p);
  std::wstring tight = MinimizePathName(p, font, 1);
  // When nothing fits, the bare file name is returned even though it is wider than the limit.
  EXPECT_EQ(tight, L"chat.dll");
  {
    TSelectObject sel(dc.Get(), font);
    // The limit is exactly the width of the shortened path, which must still be accepted: a text
    // as wide as the limit fits.
    int w = GetTextWidth(dc.Get(), L"C:\\...\\chat.dll", false);
    EXPECT_EQ(MinimizePathName(p, font, w), L"C:\\...\\chat.dll");
  }
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

BOOL CALLBACK CountChild(HWND, LPARAM lp) {
  ++*reinterpret_cast<int*>(lp);
  return TRUE;
}

TEST(UiWindows, AGrandchildsHandleFirstMakesEachWindowOnce) {
  TApplication::Instance().Initialize();
  TForm f(nullptr);
  auto* panel = new TPanel(&f);
  panel->SetParent(&f);
  auto* button = new TButton(&f);
  button->SetParent(panel);
  HWND b = button->Handle();  // creates the form, and with it the panel and the button
  int n = 0;
  // The enumeration also visits grandchildren, so the panel and the button make 2. If creating the
  // parents had made the button's window twice, the count would be higher.
  EnumChildWindows(f.Handle(), &CountChild, reinterpret_cast<LPARAM>(&n));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(GetParent(b), panel->Handle());
}

TEST(UiWindows, AUsersClickOnARadioButtonIsReportedAndUnchecksTheOthers) {
  TApplication::Instance().Initialize();
  TForm f(nullptr);
  auto* a = new TRadioButton(&f);
  a->SetParent(&f);
  auto* b = new TRadioButton(&f);
  b->SetParent(&f);
  f.Handle();
  // The first button is checked beforehand so that the click on the second has something to
  // uncheck.
  a->SetChecked(true);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  SendMessageW(b->Handle(), BM_CLICK, 0, 0);  // as a mouse click does
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(a->Checked());
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace orvo
