/*
 * Builds one form that serves as two modal dialogs: the constructor creates the controls of both,
 * and a prepare call fills in the texts, shows one set and hides the other. AskSkipModal and
 * ShowFailureModal each put a form on the stack, prepare it and then run it; the form has no texts
 * until it is prepared. The answer comes back as the modal result, where Skip carries mrAbort and
 * both Continue and OK carry mrOk. The function pointers at the end start out at these two
 * functions and can be set to others.
 */
#include "vendor/SkipDialogForm.h"

#include "win/GdiObjects.h"

namespace orvo {

namespace {

constexpr int kWidth = 432, kHeight = 193;
constexpr TColor kBackground = RGB(32, 56, 96);

// The dialog's background: a dark band with the system's warning or question
// sign at the left of the text.
HBITMAP MakeBackground(bool question) {
  // The bitmap is made compatible with the screen, not with the new memory DC: a fresh memory DC
  // holds a monochrome bitmap, and the result would be monochrome too.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, kWidth, kHeight);
  ReleaseDC(nullptr, screen);
  // Either creation can fail alone, so whichever handle exists is freed before null is returned.
  if (!dc || !bmp) {
    if (dc) DeleteDC(dc);
    if (bmp) DeleteObject(bmp);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(dc, bmp);
  // One brush per row makes a vertical gradient: k runs from 0 in the first row to 39 in the last
  // (192 * 40 / 193), so the colour goes from kBackground, (32, 56, 96), to (51, 75, 135).
  for (int y = 0; y < kHeight; ++y) {
    const int k = y * 40 / kHeight;
    HBRUSH b = CreateSolidBrush(RGB(32 + k / 2, 56 + k / 2, 96 + k));
    RECT r{0, y, kWidth, y + 1};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  HBRUSH top = CreateSolidBrush(RGB(16, 32, 64));
  RECT band{0, 0, kWidth, 56};
  FillRect(dc, &band, top);
  DeleteObject(top);
  DrawIcon(dc, 24, 72, LoadIcon(nullptr, question ? IDI_QUESTION : IDI_WARNING));
  // The bitmap has to leave the DC before it is handed out, because GDI lets a bitmap be selected
  // into only one DC at a time.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bmp;
}

TButton* NewButton(TSkipDialogForm* f, const wchar_t* name, int left, int result) {
  auto* b = new TButton(f);
  b->SetName(name);
  b->SetBounds(left, kHeight - 25 - 12, 73, 25);
  b->SetModalResult(result);
  b->SetParent(f);
  return b;
}

}  // namespace

const TClassInfo& TSkipDialogForm::StaticClass() {
  static const TClassInfo info("TSkipDialogForm", &TForm::StaticClass());
  return info;
}

TSkipDialogForm::TSkipDialogForm(TComponent* owner) : TForm(owner) {
  SetName(L"SkipDialogForm");
  SetBorderStyle(bsToolWindow);
  SetBorderIcons(0);
  SetColor(kBackground);
  Font().SetName(L"Tahoma");
  Font().SetSize(8);
  SetClientSize(kWidth, kHeight);
  MsgLabel = new TNewStaticText(this);
  MsgLabel->SetName(L"MsgLabel");
  MsgLabel->SetAutoSize(false);
  MsgLabel->SetWordWrap(true);
  MsgLabel->SetBounds(80, 72, 321, 49);
  // Equals the gradient at k = 20, which is rows 97 to 101, near the middle of the label's rows 72
  // to 121. A change to the gradient in MakeBackground needs a matching one here.
  MsgLabel->SetColor(RGB(42, 66, 116));  // the band behind the text
  MsgLabel->Font().SetColor(clWhite);
  MsgLabel->SetParent(this);
  // Bottom right: [Continue] [Skip], or [OK] alone at the right edge.
  const int right = kWidth - 12 - 73;
  // With right at 347, Continue starts at 266, 8 pixels before Skip. Skip and OK share one place,
  // which works because Prepare shows only one of them.
  ContinueButton = NewButton(this, L"ContinueButton", right - 73 - 8, mrOk);
  SkipButton = NewButton(this, L"SkipButton", right, mrAbort);
  OkButton = NewButton(this, L"OkButton", right, mrOk);
  // The backgrounds come last: the first children lie on top.
  WarnBG = new TBitmapImage(this);
  WarnBG->SetName(L"WarnBG");
  WarnBG->SetBounds(0, 0, kWidth, kHeight);
  WarnBG->SetBitmap(MakeBackground(false));
  WarnBG->SetParent(this);
  QuestBG = new TBitmapImage(this);
  QuestBG->SetName(L"QuestBG");
  QuestBG->SetBounds(0, 0, kWidth, kHeight);
  QuestBG->SetBitmap(MakeBackground(true));
  QuestBG->SetVisible(false);
  QuestBG->SetParent(this);
  // In the middle of the work area.
  RECT wa{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // If this call fails, wa still holds the whole screen set above.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
  // The work area need not begin at 0 (a taskbar may sit at the left or top), so its origin is
  // added to the centring offset.
  SetBounds(wa.left + (wa.right - wa.left - Width()) / 2, wa.top + (wa.bottom - wa.top - Height()) / 2, Width(),
            Height());
}

void TSkipDialogForm::CreateParams(TCreateParams& p) {
  TForm::CreateParams(p);
  p.ExStyle |= WS_EX_TOPMOST;
}

// Sets every switch both ways, so the result does not depend on how the form was prepared before.
void TSkipDialogForm::Prepare(const TSkipDialogTexts& texts, bool question) {
  SetCaption(texts.Caption);
  MsgLabel->SetCaption(texts.Message);
  OkButton->SetCaption(texts.Ok);
  ContinueButton->SetCaption(texts.Continue);
  SkipButton->SetCaption(texts.Skip);
  QuestBG->SetVisible(question);
  WarnBG->SetVisible(!question);
  ContinueButton->SetVisible(question);
  SkipButton->SetVisible(question);
  OkButton->SetVisible(!question);
  // The visible button is both default and cancel. In the question dialog that is Continue with
  // mrOk, so neither role can produce the mrAbort that means skip.
  ContinueButton->SetDefault(question);
  OkButton->SetDefault(!question);
  ContinueButton->SetCancel(question);
  OkButton->SetCancel(!question);
  SetActiveControl(question ? ContinueButton : OkButton);
}

void TSkipDialogForm::PrepareSkip(const TSkipDialogTexts& texts) { Prepare(texts, true); }
void TSkipDialogForm::PrepareFailure(const TSkipDialogTexts& texts) { Prepare(texts, false); }

bool AskSkipModal(const TSkipDialogTexts& texts) {
  TSkipDialogForm form(nullptr);
  form.PrepareSkip(texts);
  // Any result but mrAbort counts as going on with the download.
  return form.ShowModal() == mrAbort;
}

void ShowFailureModal(const TSkipDialogTexts& texts) {
  TSkipDialogForm form(nullptr);
  form.PrepareFailure(texts);
  form.ShowModal();
}

TAskSkipFn AskSkipFunction = &AskSkipModal;
TShowFailureFn ShowFailureFunction = &ShowFailureModal;

}  // namespace orvo
