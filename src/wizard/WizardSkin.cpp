// The wizard's skinned background: the page title drawn into `ImageBG`, which
// covers the whole client area under every other control, and the three small
// license-page pictures drawn with per-pixel transparency.
//
// The inner pages would hide the picture's title band and frame: while they
// show, the outer notebook is cut to the frame's white body, so the band (with
// the page's icon and caption in it) and the frame show around it. The welcome
// and finished pages keep their whole rectangle.
#include <algorithm>

#include "setup/SetupSession.h"
#include "vendor/SkinPixels.h"
#include "vendor/VxBackground.h"
#include "wizard/WizardForm.h"
#include "wizard/WizardImages.h"

namespace orvo {

namespace {

// The frame lies 10 pixels inside the picture; its outline is 2 pixels wide.
constexpr int kFrameInset = 10, kOutline = 2;

}  // namespace

HBITMAP TWizardForm::PackageBitmap(int number) {
  if (number < 1 || number > static_cast<int>(SetupData.WizardImages.size())) return nullptr;
  const std::string& bytes = SetupData.WizardImages[number - 1];
  return bytes.empty() ? nullptr : WizardImageBitmap(bytes, false);
}

void TWizardForm::LoadSkinImages() {
  // The package's bitmaps 6, 7 and 8: beside the language chooser, beside the
  // acceptance line, left of Next.
  TTransparentImage* images[] = {Image1, Image2, Image3};
  for (int i = 0; i < 3; ++i) {
    THBitmap b(SectionFromFileImage(SetupData.WizardImages[5 + i]));
    images[i]->SetPicture(b.Get());
  }
}

void TWizardForm::DrawPageTitle() {
  ImageBG->SetBounds(0, 0, ClientWidth(), ClientHeight());
  const bool inner = OuterNotebook->ActivePage() == InnerPage;
  std::wstring title = inner ? PageNameLabel->Caption() : FinishedHeadingLabel->Caption();
  while (!title.empty() && (title.back() == L'\n' || title.back() == L'\r')) title.pop_back();
  // The small wizard picture, or the update picture in an update run.
  THBitmap icon(LicenseMode() == lmFresh ? WizardImageSection(SetupData.WizardImages[1], false)
                                         : SectionFromFileImage(SetupData.WizardImages[2]));
  DrawSkinnedTitle(ImageBG, ImageBGTemplate, icon.Get(), title);
  if (HWND w = ImageBG->HandleIfAllocated()) SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ApplyNotebookRegion();
}

void TWizardForm::ApplyNotebookRegion() {
  // The outer notebook's window, cut to the frame's body below the band; a
  // wizard without windows gets it when they are made.
  HWND notebook = OuterNotebook->HandleIfAllocated();
  if (!notebook) return;
  const bool inner = OuterNotebook->ActivePage() == InnerPage;
  if (!inner) {
    SetWindowRgn(notebook, nullptr, TRUE);
    return;
  }
  // Below the band, and below the inner page's own header (its line), which a
  // larger dialog font makes taller than the band.
  const int left = kFrameInset + kOutline - OuterNotebook->Left();
  const int top = std::max(kFrameInset + kSkinCornerHeight - OuterNotebook->Top(), Bevel1->Top() + Bevel1->Height());
  const int right = ClientWidth() - kFrameInset - kOutline - OuterNotebook->Left();
  const int bottom = OuterNotebook->Height();
  // The system owns the region once it is the window's.
  SetWindowRgn(notebook, CreateRectRgn(left, std::max(0, top), std::max(left, right), std::max(top, bottom)), TRUE);
}

}  // namespace orvo
