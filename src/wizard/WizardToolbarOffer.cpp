// The toolbar offer's side of the wizard: its language, the offer page (its
// controls, texts, layout and banner), the user's remembered choice and the
// two links.
#include <windows.h>

#include <algorithm>

#include "base/PathFunc.h"
#include "base/Utf.h"
#include "install/ExtractTemporaryFile.h"
#include "setup/ExpandConst.h"
#include "setup/SetupSession.h"
#include "vendor/PictureFile.h"
#include "vendor/ToolbarLanguage.h"
#include "vendor/ToolbarNote.h"
#include "vendor/VxUrls.h"
#include "win/Application.h"
#include "win/HandleTypes.h"
#include "wizard/WizardForm.h"
#include "wizard/WizardText.h"

namespace orvo {

namespace {

// The key is opened under HKEY_CURRENT_USER, so each Windows user has a separate remembered
// choice.
constexpr char kChoiceKey[] = "Software\\Vexil\\Toolbars\\Installer";
constexpr char kChoiceValue[] = "GTDefault";
constexpr int kBannerW = 401, kBannerH = 65;
constexpr int kOfferFontSize = 8;

std::wstring Vendor(const char* key, const char* defaultText) { return Utf8ToWide(VendorText(key, defaultText)); }

// The user's last choice; a missing key or value, or any read error, is True.
bool ReadChoice() {
  TRegKey key;
  HKEY h = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, kChoiceKey, 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS) return true;
  key.Reset(h);
  DWORD type = 0, value = 0, size = sizeof value;
  // Type and size are both checked, as a shorter value would fill only part of `value`; a longer
  // one makes the call itself fail.
  if (::RegQueryValueExA(key.Get(), kChoiceValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value)
    return true;
  return value != 0;
}

// Creates the key if it is missing. A failure is not reported: the next ReadChoice then finds the
// old value, or takes True if there is none.
void WriteChoice(bool checked) {
  HKEY h = nullptr;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, kChoiceKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr) !=
      ERROR_SUCCESS)
    return;
  TRegKey key(h);
  const DWORD value = checked ? 1 : 0;
  ::RegSetValueExA(key.Get(), kChoiceValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Sets only the look of a link. The click handlers are attached in CreateOfferFace.
void MakeLink(TNewStaticText* label) {
  label->Font().SetColor(clBlue);
  label->Font().SetStyle(label->Font().Style() | fsUnderline);
  label->SetCursor(static_cast<int>(reinterpret_cast<uintptr_t>(IDC_HAND)));
}

// The top of 0 is provisional; LayoutOfferFace places each dot beside its label once the label's
// position is known.
TShape* NewDot(TComponent* owner, TControl* parent, const wchar_t* name) {
  auto* dot = new TShape(owner);
  dot->SetName(name);
  dot->SetShape(stCircle);
  dot->SetBrushColor(clBlack);
  dot->SetPenColor(clBlack);
  dot->SetBounds(12, 0, 4, 4);
  dot->SetParent(parent);
  return dot;
}

// The caption's size in the control's own font on one line.
SIZE TextSize(const TControl* c, const std::wstring& text) {
  SIZE s{0, 0};
  // Measures on a screen DC, so the control needs no window yet. The old font must be selected
  // back before the DC is released.
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, c->Font().Handle());
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return s;
}

}  // namespace

// A row chosen in ComboBox1 overrides ActiveLanguage, its item data being the language index; an
// index out of range leaves the name empty. Without fallback the result is the wizard language's
// own code, which the note's layout uses. With fallback the header's packaged and download lists
// are taken into account, as the links and the banner need.
std::string TWizardForm::ToolbarLanguage(bool withFallback) const {
  int index = ActiveLanguage;
  const int item = ComboBox1 ? ComboBox1->ItemIndex() : -1;
  if (item >= 0) index = static_cast<int>(ComboBox1->ItemData(item));
  std::string name;
  if (index >= 0 && index < static_cast<int>(SetupData.LanguageEntries.size()))
    name = SetupData.LanguageEntries[index].Name;
  const std::string code = ToolbarLanguageCode(name);
  if (!withFallback) return code;
  const TSetupHeader& h = SetupData.Header;
  return ToolbarLanguageWithFallback(code, h.ToolbarPackagedLanguages, h.ToolbarDownloadLanguages);
}

// Creates the offer page's controls with provisional places. CustomInfoPageEnter and
// LayoutOfferFace set the final texts, sizes and positions, so changing only the numbers here has
// little effect on the page.
void TWizardForm::CreateOfferFace() {
  TNewNotebookPage* page = CustomInfoPage;
  CustomInfoImage = new TBitmapImage(this);
  CustomInfoImage->SetName(L"CustomInfoImage");
  CustomInfoImage->SetBounds(0, 0, kBannerW, kBannerH);
  CustomInfoImage->SetCenter(true);
  CustomInfoImage->SetParent(page);
  FeaturesLbl = NewLabel(page, L"FeaturesLbl", 0, 72, 400, 13);
  FeatureLbl1 = NewLabel(page, L"FeatureLbl1", 24, 89, 376, 13);
  FeatureLbl2 = NewLabel(page, L"FeatureLbl2", 24, 104, 376, 13);
  FeatureLbl3 = NewLabel(page, L"FeatureLbl3", 24, 119, 376, 13);
  DotShape1 = NewDot(this, page, L"DotShape1");
  DotShape2 = NewDot(this, page, L"DotShape2");
  DotShape3 = NewDot(this, page, L"DotShape3");
  InstallGoogleRBtn = new TCheckBox(this);
  InstallGoogleRBtn->SetName(L"InstallGoogleRBtn");
  InstallGoogleRBtn->SetBounds(0, 152, 400, 17);
  InstallGoogleRBtn->SetParent(page);
  HintLbl = NewLabel(page, L"HintLbl", 18, 171, 382, 13);
  NoteLbl = NewLabel(page, L"NoteLbl", 0, 204, 400, 13, false);
  GoogleTermsLink = NewLabel(page, L"GoogleTermsLink", 0, 204, 10, 13, false);
  AndLbl = NewLabel(page, L"AndLbl", 0, 204, 10, 13, false);
  GooglePrivacyLink = NewLabel(page, L"GooglePrivacyLink", 0, 204, 10, 13, false);
  MakeLink(GoogleTermsLink);
  MakeLink(GooglePrivacyLink);
  // The address is built at the click, not here, so it follows the language chosen by then.
  GoogleTermsLink->OnClick = [this](TObject*) { vxUrls::OpenUrl(GoogleTermsUrl()); };
  GooglePrivacyLink->OnClick = [this](TObject*) { vxUrls::OpenUrl(GooglePrivacyUrl()); };
  // Each text control leaves its parent's font and gets its own, because CustomInfoPageEnter later
  // shrinks these fonts one by one.
  for (TControl* c : std::initializer_list<TControl*>{FeaturesLbl, FeatureLbl1, FeatureLbl2, FeatureLbl3,
                                                      InstallGoogleRBtn, HintLbl, NoteLbl, GoogleTermsLink,
                                                      AndLbl, GooglePrivacyLink}) {
    c->SetParentFont(false);
    c->Font().SetName(L"Tahoma");
    c->Font().SetSize(kOfferFontSize);
  }
  FeaturesLbl->Font().SetStyle(fsBold);
  InstallGoogleRBtn->Font().SetStyle(fsBold);
}

int TWizardForm::OfferPageWidth() const { return std::min(CustomInfoPage->Width(), InnerNotebook->ClientWidth()); }
int TWizardForm::OfferPageHeight() const {
  return std::min(CustomInfoPage->Height(), InnerNotebook->ClientHeight());
}

void TWizardForm::DoShow() {
  // The remembered choice is in the box before the base class shows the form.
  InstallGoogleRBtn->SetChecked(ReadChoice());
  TSetupForm::DoShow();
}

// Stores the box as it stands when the page is left, for ReadChoice to find the next time the form
// is shown.
void TWizardForm::CustomInfoPageExit() { WriteChoice(InstallGoogleRBtn->Checked()); }

std::wstring TWizardForm::GoogleTermsUrl() const {
  return Utf8ToWide(ReplaceLangName(SetupData.Header.ToolbarTermsURL, ToolbarLanguage(true)));
}

std::wstring TWizardForm::GooglePrivacyUrl() const {
  // The template is package data: its constants are the package's own.
  return Utf8ToWide(ReplaceLangName(ExpandConst(SetupData.Header.ToolbarPrivacyURL), ToolbarLanguage(true)));
}

void TWizardForm::CustomInfoPageEnter() {
  TNewStaticText* const labels[] = {FeaturesLbl, FeatureLbl1, FeatureLbl2, FeatureLbl3, HintLbl,
                                    NoteLbl, GoogleTermsLink, AndLbl, GooglePrivacyLink};
  // Starts again from the full size, so that shrinking on an earlier visit, perhaps for longer
  // texts in another language, does not carry over.
  for (TNewStaticText* l : labels) l->Font().SetSize(kOfferFontSize);
  InstallGoogleRBtn->Font().SetSize(kOfferFontSize);
  // Steps 1 to 5: texts and layout, one point smaller each time the last
  // link falls below the page (never below one point).
  for (;;) {
    LayoutOfferFace();
    const int size = FeaturesLbl->Font().Size();
    // The privacy link is placed last, so its lower edge tells whether everything fits. All these
    // fonts share one size, so FeaturesLbl's can speak for them. Starting at 8, there are at most
    // eight layouts, for sizes 8 down to 1.
    if (GooglePrivacyLink->Top() + GooglePrivacyLink->Height() <= OfferPageHeight() || size <= 1) break;
    for (TNewStaticText* l : labels) l->Font().SetSize(l->Font().Size() - 1);
    InstallGoogleRBtn->Font().SetSize(InstallGoogleRBtn->Font().Size() - 1);
  }
  // 6. The banner; a banner that cannot be had leaves the offer without one.
  const std::string name = ReplaceLangName(SetupData.Header.ToolbarOfferImage, ToolbarLanguage(true));
  if (!name.empty()) {
    try {
      // The picture is loaded from TempInstallDir, so it must be extracted there first. An
      // exception from either step is handed to the application, and the page goes on without a
      // new banner.
      ExtractTemporaryFile(name);
      CustomInfoImage->SetBitmap(LoadPictureFile(AddBackslash(TempInstallDir) + name, kBannerW, kBannerH));
    } catch (...) {
      TApplication::Instance().HandleException(std::current_exception());
    }
  }
  CancelButton->SetVisible(true);
}

// Works from top to bottom. Captions come first, because heights depend on them, and a label must
// be wrapped before the next control is put below it, since `below` uses its final height.
void TWizardForm::LayoutOfferFace() {
  // Taken without fallback, so the note's form follows the language of the wizard's texts and not
  // a substitute the toolbar may come in.
  const std::string code = ToolbarLanguage(false);
  NextButton->SetCaption(Vendor("SI_Next", "Next >"));
  FeaturesLbl->SetCaption(Vendor("GT_Features", "Google Toolbar makes web browsing more convenient:"));
  FeatureLbl1->SetCaption(Vendor("GT_Feature1", "Search the Web with Google from any site"));
  FeatureLbl2->SetCaption(Vendor("GT_Feature2", "Block annoying pop-up ads"));
  FeatureLbl3->SetCaption(Vendor("GT_Feature3", "Autofill web forms with a single click"));
  InstallGoogleRBtn->SetCaption(Vendor("GT_Install", "Install the free Google Toolbar"));
  HintLbl->SetCaption(Vendor("GT_InstallDescr", "You can remove it easily at any time"));
  const TToolbarNote note = SplitToolbarNote(
      Vendor("GT_LicenseFr", "By installing the Google Toolbar, you agree to the Google Toolbar %s and %s."),
      IsEastAsianToolbarLanguage(code));
  NoteLbl->SetCaption(note.Note);
  AndLbl->SetCaption(note.And);
  GoogleTermsLink->SetCaption(Vendor("GT_TermsLink", "terms of use"));
  GooglePrivacyLink->SetCaption(Vendor("GT_PrivacyLink", "privacy policy"));

  // The part of the page the notebook shows (the page itself can come out
  // wider than its notebook after scaling).
  const int pageW = OfferPageWidth();
  // The note's line and the links stop 15 pixels short of the page's edge, while wrapped labels
  // use the full width.
  const int limit = pageW - 15;
  // The wrapping labels take the page's width from their left edge.
  auto wrap = [&](TNewStaticText* l) {
    // The width must be set before the height is adjusted to it. It is kept at 1 or more even if
    // the label starts beyond the page's edge.
    l->SetWordWrap(true);
    l->SetWidth(std::max(1, pageW - l->Left()));
    AdjustLabelHeight(l);
  };
  auto below = [](TControl* c, const TControl* above, int gap) { c->SetTop(above->Top() + above->Height() + gap); };
  wrap(FeaturesLbl);
  // With the dot at its created place this gives 12 + 4 + 8 = 24. The left edge must be set before
  // wrap(), which takes the width from it.
  FeatureLbl1->SetLeft(DotShape1->Left() + DotShape1->Width() + 8);
  FeatureLbl2->SetLeft(FeatureLbl1->Left());
  FeatureLbl3->SetLeft(FeatureLbl1->Left());
  below(FeatureLbl1, FeaturesLbl, 4);
  wrap(FeatureLbl1);
  DotShape1->SetTop(FeatureLbl1->Top() + 5);
  below(FeatureLbl2, FeatureLbl1, 2);
  wrap(FeatureLbl2);
  DotShape2->SetTop(FeatureLbl2->Top() + 3);
  below(FeatureLbl3, FeatureLbl2, 2);
  wrap(FeatureLbl3);
  DotShape3->SetTop(FeatureLbl3->Top() + 3);
  below(InstallGoogleRBtn, FeatureLbl3, 20);
  {
    const SIZE s = TextSize(InstallGoogleRBtn, InstallGoogleRBtn->Caption());
    // The text's width plus 24 pixels leaves room for the check square, but never runs past the
    // page. A caption measuring 200 by 13 on a 400 pixel page gives 224 by 17.
    InstallGoogleRBtn->SetBounds(InstallGoogleRBtn->Left(), InstallGoogleRBtn->Top(),
                                 std::min(pageW - InstallGoogleRBtn->Left(), static_cast<int>(s.cx) + 24),
                                 std::max(17, static_cast<int>(s.cy) + 4));
  }
  below(HintLbl, InstallGoogleRBtn, 2);
  wrap(HintLbl);
  below(NoteLbl, HintLbl, 20);
  // A note too long for one line (the whole text of an East Asian language)
  // wraps at the page's width; the links then start below it.
  NoteLbl->SetWordWrap(false);
  SizeToText(NoteLbl);
  // A wrapped note reaches the page's full width and so goes past `limit`, which makes the loop
  // below put the first link under it.
  if (NoteLbl->Left() + NoteLbl->Width() > limit) wrap(NoteLbl);
  // The links and the "and" piece follow on the note's line while they fit.
  TControl* prev = NoteLbl;
  for (TNewStaticText* piece : {GoogleTermsLink, AndLbl, GooglePrivacyLink}) {
    SizeToText(piece);
    // On a 400 pixel page the limit is 385. If the note ends at 300, a link 70 wide starts at 302
    // and ends at 372, so it stays on the line. The next piece would start at 374; if it is 20
    // wide it would end at 394, so it drops to a new line at the note's left edge.
    const int left = prev->Left() + prev->Width() + 2;
    if (left + piece->Width() <= limit) piece->SetBounds(left, prev->Top(), piece->Width(), piece->Height());
    else piece->SetBounds(NoteLbl->Left(), prev->Top() + prev->Height() + 2, piece->Width(), piece->Height());
    // The next piece is placed from this one, so after a break it continues on the new line.
    prev = piece;
  }
}

}  // namespace orvo
