// The license page: the landing page of the product. Its fresh face shows the
// brand picture, the license language chooser and one acceptance line with
// the agreement and privacy links; its update face ("/upgrade") shows the news
// of the version. The acceptance state lives in the two hidden radio buttons
// the page walk reads. Also the welcome page's language chooser.
#include <algorithm>

#include "base/StrFormat.h"
#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "setup/LanguageSelection.h"
#include "setup/SetupSession.h"
#include "vendor/LicenseForm.h"
#include "vendor/LicenseSentence.h"
#include "vendor/VxUrls.h"
#include "win/Application.h"
#include "wizard/WizardForm.h"
#include "wizard/WizardImages.h"
#include "wizard/WizardScriptEvents.h"
#include "wizard/WizardText.h"

namespace orvo {

namespace {

constexpr int kMsgSelectLanguageLabel = 138;

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// replaced again. `from` must not be empty: it would match at every position and the loop would
// not end.
std::wstring Replace(std::wstring s, const std::wstring& from, const std::wstring& to) {
  for (size_t p = s.find(from); p != std::wstring::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}

std::wstring Vendor(const char* key, const char* defaultText) { return Utf8ToWide(VendorText(key, defaultText)); }

// A vendor text with "[name]" for the application's name.
std::wstring VendorNamed(const char* key, const char* defaultText) {
  return Replace(Vendor(key, defaultText), L"[name]", Utf8ToWide(ExpandedAppName));
}

// A vendor text with "%1" for the application's name.
std::wstring VendorFormatted(const char* key, const char* defaultText) {
  return Replace(Vendor(key, defaultText), L"%1", Utf8ToWide(ExpandedAppName));
}

// The language's name as the license-page chooser shows it: the low bytes of
// the stored UTF-16 units, read as UTF-8.
std::wstring LicenseComboName(const TSetupLanguageEntry& e) {
  std::string low;
  // Takes every second byte, so the units 00C3 00A9 give the bytes C3 A9, which read as UTF-8 are
  // one "é". The bound i + 1 ignores an odd last byte.
  for (size_t i = 0; i + 1 < e.LanguageName.size(); i += 2) low.push_back(e.LanguageName[i]);
  return Utf8ToWide(low);
}

// Reads the same field as LicenseComboName, but as true UTF-16, low byte first: E9 00 becomes
// 0x00E9. Without the casts to unsigned char a negative low byte would be sign-extended and spoil
// the high byte.
std::wstring WelcomeComboName(const TSetupLanguageEntry& e) {
  std::wstring w;
  for (size_t i = 0; i + 1 < e.LanguageName.size(); i += 2)
    w.push_back(static_cast<wchar_t>(static_cast<unsigned char>(e.LanguageName[i]) |
                                     (static_cast<unsigned char>(e.LanguageName[i + 1]) << 8)));
  return w;
}

void MakeLink(TNewStaticText* label) {
  label->Font().SetColor(clBlue);
  // The underline is added to the existing style bits, so a bold label stays bold.
  label->Font().SetStyle(label->Font().Style() | fsUnderline);
  label->SetCursor(static_cast<int>(reinterpret_cast<uintptr_t>(IDC_HAND)));
}

}  // namespace

// When set, ShowAgreementWindow calls this with the prepared form instead of showing it modally.
TWizardForm::TAgreementWindowFn TWizardForm::AgreementWindowFunction = nullptr;

TLicenseMode TWizardForm::LicenseMode() const { return LicenseModeFromParams(SetupParams); }

// Looks the agreement text up for a given language without activating that language. Entries with
// a negative LangIndex, which belong to no single language, are passed over; the first match wins,
// and a fixed sentence stands in when there is none.
std::string TWizardForm::EulaLangFor(int languageIndex) {
  for (const auto& e : SetupData.CustomMessageEntries)
    if (e.Name == "EulaLang" && e.LangIndex >= 0 && e.LangIndex == languageIndex) return e.Value;
  return "Licence file not found.";
}

// Creates the controls of both faces, whichever mode is active, and leaves both faces hidden. Many
// positions and sizes here are provisional: InitializeLicenseTexts sets captions and arranges the
// update face's acceptance line, then RebuildFaceWithGoogle or LayoutUpdateFace lays out and shows
// the face that applies. Those methods use these pointers unchecked, so this one must run first.
void TWizardForm::CreateLicenseFaces() {
  // The radio buttons and the viewer stay: they hold the state and the text.
  LicenseMemo->SetVisible(false);
  LicenseAcceptedRadio->SetVisible(false);
  LicenseNotAcceptedRadio->SetVisible(false);

  LangSelLabel = NewLabel(LicensePage, L"LangSelLabel", 20, 152, 100, 14, false);
  LangSelLabel->SetAutoSize(true);
  ComboBox1 = new TComboBox(this);
  ComboBox1->SetName(L"ComboBox1");
  ComboBox1->SetStyle(csDropDownList);
  // Sorting makes an item's position differ from its language index; the index therefore travels
  // as item data and is read back from there.
  ComboBox1->SetSorted(true);
  ComboBox1->SetBounds(125, 150, 160, 21);
  ComboBox1->SetParent(LicensePage);
  ComboBox1->OnChange = [this](TObject*) { ComboBox1Change(); };
  Image1 = new TTransparentImage(this);
  Image1->SetName(L"Image1");
  Image1->SetBounds(0, 150, 16, 16);
  Image1->SetParent(LicensePage);
  Image2 = new TTransparentImage(this);
  Image2->SetName(L"Image2");
  Image2->SetBounds(0, 200, 16, 16);
  Image2->SetParent(LicensePage);
  CBLicense = new TCheckBox(this);
  CBLicense->SetName(L"CBLicense");
  CBLicense->SetBounds(20, 200, 17, 17);
  CBLicense->SetParent(LicensePage);
  CBLicense->OnClick = [this](TObject*) { AcceptanceClick(CBLicense->Checked()); };
  AgreementFrase1 = NewLabel(LicensePage, L"AgreementFrase1", 40, 201, 10, 14, false);
  // The check box has no caption of its own on this face, so a click on the first part of the
  // sentence toggles it as a caption would.
  AgreementFrase1->OnClick = [this](TObject*) { CBLicense->SetChecked(!CBLicense->Checked()); };
  EULALink2 = NewLabel(LicensePage, L"EULALink2", 40, 201, 10, 14, false);
  MakeLink(EULALink2);
  EULALink2->OnClick = [this](TObject*) { ShowAgreementWindow(); };
  AgreementFrase2 = NewLabel(LicensePage, L"AgreementFrase2", 40, 201, 10, 14, false);
  SECLink2 = NewLabel(LicensePage, L"SECLink2", 40, 201, 10, 14, false);
  MakeLink(SECLink2);
  SECLink2->OnClick = [](TObject*) { vxUrls::OpenUrl(vxUrls::PrivacyUrl()); };
  AgreementFrase3 = NewLabel(LicensePage, L"AgreementFrase3", 40, 201, 10, 14, false);
  for (TControl* c : std::initializer_list<TControl*>{LangSelLabel, ComboBox1, Image1, Image2, CBLicense,
                                                      AgreementFrase1, EULALink2, AgreementFrase2, SECLink2,
                                                      AgreementFrase3})
    c->SetVisible(false);

  // A description line with an inline privacy link; both faces keep it hidden.
  LicenseLabel1 = NewLabel(LicensePage, L"LicenseLabel1", 0, 0, 200, 14, false);
  LicenseLabel1b = NewLabel(LicensePage, L"LicenseLabel1b", 0, 0, 200, 14, false);
  LicenseLabel1c = NewLabel(LicensePage, L"LicenseLabel1c", 0, 0, 200, 14, false);
  PrivacyLink2 = NewLabel(LicensePage, L"PrivacyLink2", 0, 0, 200, 14, false);
  MakeLink(PrivacyLink2);
  PrivacyLink2->OnClick = [](TObject*) { vxUrls::OpenUrl(vxUrls::PrivacyUrl()); };
  for (TControl* c : std::initializer_list<TControl*>{LicenseLabel1, LicenseLabel1b, LicenseLabel1c, PrivacyLink2})
    c->SetVisible(false);

  // The update face.
  PanelNewFeatures = new TPanel(this);
  PanelNewFeatures->SetName(L"PanelNewFeatures");
  PanelNewFeatures->SetBevelOuter(bvNone);
  PanelNewFeatures->SetColor(clWhite);
  PanelNewFeatures->SetBounds(0, 0, 420, 240);
  PanelNewFeatures->SetVisible(false);
  // The rest of the update face sits on this panel, directly or through PanelCBLicense, so showing
  // or hiding the panel switches the whole face.
  PanelNewFeatures->SetParent(LicensePage);
  ImageUpg = new TBitmapImage(this);
  ImageUpg->SetName(L"ImageUpg");
  ImageUpg->SetBounds(8, 24, 64, 64);
  ImageUpg->SetParent(PanelNewFeatures);
  UpgradeLabel = NewLabel(PanelNewFeatures, L"UpgradeLabel", 8, 0, 382, 20, true);
  UpgradeFeatures = NewLabel(PanelNewFeatures, L"UpgradeFeatures", 73, 24, 300, 64, true);
  UpgradeFeatures->SetParentFont(false);
  UpgradeFeatures->Font().SetName(L"Tahoma");
  UpgradeFeatures->Font().SetSize(10);
  UpgradeFeatures->Font().SetStyle(fsBold);
  UpgradeLink = NewLabel(PanelNewFeatures, L"UpgradeLink", 8, 93, 200, 14, false);
  UpgradeLink->SetAutoSize(true);
  MakeLink(UpgradeLink);
  UpgradeLink->OnClick = [](TObject*) { vxUrls::OpenUrl(vxUrls::ChangeLogUrl()); };
  UpgradeSeparator = new TShape(this);
  UpgradeSeparator->SetName(L"UpgradeSeparator");
  UpgradeSeparator->SetPenColor(0xC0C0C0);
  UpgradeSeparator->SetBounds(8, 194, 404, 1);
  UpgradeSeparator->SetParent(PanelNewFeatures);
  PanelCBLicense = new TPanel(this);
  PanelCBLicense->SetName(L"PanelCBLicense");
  PanelCBLicense->SetBevelOuter(bvNone);
  PanelCBLicense->SetColor(clWhite);
  PanelCBLicense->SetBounds(0, 195, 420, 45);
  PanelCBLicense->SetParent(PanelNewFeatures);
  CBLicense2 = new TCheckBox(this);
  CBLicense2->SetName(L"CBLicense2");
  CBLicense2->SetBounds(8, 4, 100, 17);
  CBLicense2->SetParent(PanelCBLicense);
  // The check boxes of both faces report to AcceptanceClick, so the rest of the page need not know
  // which face is showing.
  CBLicense2->OnClick = [this](TObject*) { AcceptanceClick(CBLicense2->Checked()); };
  EulaLink = NewLabel(PanelCBLicense, L"EulaLink", 110, 6, 10, 14, false);
  MakeLink(EulaLink);
  EulaLink->OnClick = [this](TObject*) { ShowAgreementWindow(); };
  LinkLabel = NewLabel(PanelCBLicense, L"LinkLabel", 8, 24, 10, 14, false);
  PrivacyLink = NewLabel(PanelCBLicense, L"PrivacyLink", 20, 24, 10, 14, false);
  MakeLink(PrivacyLink);
  PrivacyLink->OnClick = [](TObject*) { vxUrls::OpenUrl(vxUrls::PrivacyUrl()); };
  EulaAddon = NewLabel(PanelCBLicense, L"EulaAddon", 40, 24, 10, 14, false);

  // The brand picture is large: it lies under the chooser and the acceptance
  // line (last in the page's z-order), which would be hidden under it.
  BrandImage->SetTabOrder(LicensePage->ControlCount() - 1);
}

// The width and height of `label`'s text in its own font, through the hidden
// measuring label.
void TWizardForm::SizeToText(TNewStaticText* label) {
  // A copy of the label's font goes to the measuring label, whose own parent font must be switched
  // off first so that the copy takes effect.
  TFont f = label->Font();
  TstLbl->SetParentFont(false);
  TstLbl->SetFont(&f);
  TstLbl->SetCaption(label->Caption());
  const SIZE s = TstLbl->MeasureCaption();
  // An empty caption gets width 0, so that the pieces placed after it move up. The height is at
  // least 13, which keeps an empty piece usable as an anchor for the next row.
  label->SetBounds(label->Left(), label->Top(), label->Caption().empty() ? 0 : s.cx, std::max<int>(s.cy, 13));
}

// Puts the active language's texts into the page and arranges the update face's acceptance line.
// The texts come first, then the measuring, then the positions, since each position depends on the
// width of the piece before it.
void TWizardForm::InitializeLicenseTexts() {
  const TLicenseMode mode = LicenseMode();
  const std::wstring caption = mode == lmFresh ? ExpandedMessage(msgWizardLicense)
                                               : VendorFormatted("UpdateCaption", "Update %1 in a few seconds!");
  RegisterBuiltInPage(wpLicense, InnerPage, ExpandedMessage(msgLicenseLabel), caption, LicensePage);
  LicenseLabel1->SetCaption(ExpandedMessage(msgLicenseLabelEula));
  PrivacyLink2->SetCaption(VendorNamed("PrivacyLink", "Vexil Privacy Statement"));

  // The update face's texts.
  UpgradeLabel->SetCaption(VendorFormatted("UpdateLabel", "An updated version of %1 is ready to be installed"));
  // Any mode other than lmUpdate gets the hotfix text. That includes the fresh mode, where
  // LayoutUpdateFace returns early and the panel stays hidden.
  const std::wstring news = mode == lmUpdate
                                ? VendorFormatted("UpdateFeatures", "|Best ever call quality|||Personalise %1|||Forward your calls|")
                                : VendorFormatted("HotfixFeatures", "|- Several bugs smashed!|");
  // Each bar becomes a line break, so "|A|||B|" gives an empty line, A, two empty lines and then
  // B.
  UpgradeFeatures->SetCaption(Replace(news, L"|", L"\r\n"));
  UpgradeLink->SetCaption(Vendor("UpdateLinkText", "Learn more about this update"));
  // The sentence comes apart around its two link places, so translators can move the words freely.
  // Without both places HasLinks is false, and the link captions are then emptied and shrink to
  // width 0.
  const TAcceptanceSentence s =
      SplitAcceptanceSentence(Vendor("LicenseAccepted2", "Yes, I have read and accept the %s1 and the %s2"));
  CBLicense2->SetCaption(s.Before);
  EulaLink->SetCaption(s.HasLinks ? VendorNamed("EulaLink", "Vexil End User Agreement") : L"");
  LinkLabel->SetCaption(s.Between);
  PrivacyLink->SetCaption(s.HasLinks ? VendorNamed("PrivacyLink", "Vexil Privacy Statement") : L"");
  EulaAddon->SetCaption(s.After);
  for (TNewStaticText* l : {EulaLink, LinkLabel, PrivacyLink, EulaAddon}) SizeToText(l);
  {
    TFont f = CBLicense2->Font();
    TstLbl->SetParentFont(false);
    TstLbl->SetFont(&f);
    TstLbl->SetCaption(s.Before);
    // The measured text width plus 15 for the box itself.
    CBLicense2->SetWidth(static_cast<int>(TstLbl->MeasureCaption().cx) + 15);
  }
  // Places the first link right behind the check box: at left 8 with a text 150 wide, the box is
  // 165 wide and the link starts at 8 + 165 + 2 = 175.
  EulaLink->SetLeft(CBLicense2->Left() + CBLicense2->Width() + 2);
  EulaLink->SetTop(CBLicense2->Top() + 2);
  LinkLabel->SetLeft(CBLicense2->Left());
  // Starts the second row under the check box, at 4 + 17 + 3 = 24 with the sizes set on creation.
  LinkLabel->SetTop(CBLicense2->Top() + CBLicense2->Height() + 3);
  PrivacyLink->SetLeft(LinkLabel->Left() + LinkLabel->Width() + 2);
  PrivacyLink->SetTop(LinkLabel->Top());
  EulaAddon->SetLeft(PrivacyLink->Left() + PrivacyLink->Width() + 3);
  EulaAddon->SetTop(LinkLabel->Top());

  if (SetupData.Header.LanguageOnWelcomePage) BuildLanguageLists();
}

// Fills both language choosers from the same entries. The welcome chooser is destroyed and created
// anew each time, while ComboBox1 is kept and only emptied, so pointers to the welcome controls
// must not be held across this call.
void TWizardForm::BuildLanguageLists() {
  // 1. The welcome chooser, built anew below the welcome text.
  delete WelcomeLangPanel;
  WelcomeLangPanel = nullptr;
  WelcomeLangCombo = nullptr;
  // The panel hangs below this label, so the label's height has to fit its present text before the
  // panel's top is computed.
  AdjustLabelHeight(WelcomeLabel2);
  WelcomeLangPanel = new TPanel(this);
  WelcomeLangPanel->SetName(L"WelcomeLangPanel");
  WelcomeLangPanel->SetBevelOuter(bvNone);
  WelcomeLangPanel->SetParentColor(true);
  WelcomeLangPanel->SetBounds(WelcomeLabel2->Left(), WelcomeLabel2->Top() + WelcomeLabel2->Height() + 20,
                              WelcomeLabel2->Width(), 70);
  WelcomeLangPanel->SetParent(WelcomePage);
  auto* label = new TNewStaticText(this);
  label->SetName(L"WelcomeLangLabel");
  label->SetAutoSize(true);
  label->SetBounds(5, 5, 100, 14);
  label->SetParent(WelcomeLangPanel);
  label->SetCaption(Msg(kMsgSelectLanguageLabel));
  WelcomeLangCombo = new TComboBox(this);
  WelcomeLangCombo->SetName(L"WelcomeLangCombo");
  WelcomeLangCombo->SetStyle(csDropDownList);
  WelcomeLangCombo->SetSorted(true);
  // The list stands at the bottom of the 70-pixel panel: top 44, height 21, which leaves a margin
  // of 5.
  WelcomeLangCombo->SetBounds(5, 70 - 5 - 21, WelcomeLabel2->Width() - 10, 21);
  WelcomeLangCombo->SetParent(WelcomeLangPanel);

  // 2. The languages any system can show, and the active one.
  ComboBox1->ClearItems();
  for (int i = 0; i < static_cast<int>(SetupData.LanguageEntries.size()); ++i) {
    const TSetupLanguageEntry& e = SetupData.LanguageEntries[i];
    // The active language is listed whatever its code page, so that there is an item to select;
    // the others need code page 0.
    if (i != ActiveLanguage && e.LanguageCodePage != 0) continue;
    ComboBox1->AddItem(LicenseComboName(e), i);
    WelcomeLangCombo->AddItem(WelcomeComboName(e), i);
  }
  // 3. Both select the active language.
  for (TComboBox* combo : {WelcomeLangCombo, ComboBox1})
    for (int i = 0; i < combo->ItemCount(); ++i)
      if (combo->ItemData(i) == ActiveLanguage) combo->SetItemIndex(i);
  // With a single language there is nothing to choose, so the panel stays hidden.
  WelcomeLangPanel->SetVisible(WelcomeLangCombo->ItemCount() > 1);
  LangSelLabel->SetCaption(Msg(kMsgSelectLanguageLabel));
  // Uses the label's width after its new caption, so the list does not overlap a longer
  // translation.
  ComboBox1->SetLeft(LangSelLabel->Left() + LangSelLabel->Width() + 5);
}

// Switches the wizard to another language. The language must be active before the texts are read
// again, and the page's caption and description are copied into the header labels only after
// InitializeTexts has renewed them. Activating the page last lets it refresh itself with
// everything else in place.
void TWizardForm::ChangeLanguage(int index) {
  ActivateLanguage(index);
  InitializeTexts();
  // The current page again under its new title.
  TWizardPage* page = PageFromID(curPageID_);
  PageNameLabel->SetCaption(page->Caption());
  PageDescriptionLabel->SetCaption(page->Description());
  UpdateButtons();
  page->Activate();
}

// Applies the choice made on the welcome page. It does nothing when the chooser was never built,
// when no item is selected, or when the choice is already the active language, which spares a
// needless rebuild of the texts.
void TWizardForm::WelcomeLanguageTakesEffect() {
  if (!WelcomeLangCombo) return;
  const int i = WelcomeLangCombo->ItemIndex();
  if (i < 0) return;
  const int index = static_cast<int>(WelcomeLangCombo->ItemData(i));
  if (index == ActiveLanguage) return;
  ChangeLanguage(index);
  // Read after the switch, because VendorTextAnsi is asked for no particular language and the text
  // wanted is that of the new one.
  WizardScript::SetEULALang(VendorTextAnsi("EulaLang", ""));
}

void TWizardForm::ComboBox1Change() {
  const int i = ComboBox1->ItemIndex();
  if (i < 0) return;
  // Disabled so that the user cannot pick another language while this one is still being applied.
  ComboBox1->SetEnabled(false);
  HCURSOR before = ::SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  // Undoes the disabling and the wait cursor in its destructor, so both are restored even when the
  // language change throws.
  struct TRestore {
    TComboBox* combo;
    HCURSOR cursor;
    ~TRestore() {
      combo->SetEnabled(true);
      ::SetCursor(cursor);
    }
  } restore{ComboBox1, before};
  ChangeLanguage(static_cast<int>(ComboBox1->ItemData(i)));
  WizardScript::SetEULALang(VendorTextAnsi("EulaLang", ""));
  // The new texts have other widths, so the acceptance line must be measured and wrapped again.
  RebuildFaceWithGoogle();
  TApplication::Instance().ProcessMessages();
  if (Visible_() && ComboBox1->CanFocus()) ComboBox1->SetFocus();
}

// Lays out and shows the fresh face; in the other modes it leaves the page alone. It can be called
// repeatedly, since it computes positions from fixed values and current text sizes, not from an
// earlier layout.
void TWizardForm::RebuildFaceWithGoogle() {
  if (LicenseMode() != lmFresh) return;
  // 1.
  for (TControl* c : std::initializer_list<TControl*>{LicenseMemo, LicenseLabel1, LicenseLabel1b, LicenseLabel1c,
                                                      PrivacyLink2})
    c->SetVisible(false);
  SizeToText(LangSelLabel);
  // 2.
  const TAcceptanceSentence s =
      SplitAcceptanceSentence(Vendor("LicenseAccepted2", "Yes, I have read and accept the %s1 and the %s2"));
  AgreementFrase1->SetCaption(s.Before);
  AgreementFrase2->SetCaption(s.Between);
  AgreementFrase3->SetCaption(s.After);
  EULALink2->SetCaption(s.HasLinks ? VendorNamed("SI_EULA_Link", "Vexil End User License Agreement") : L"");
  SECLink2->SetCaption(s.HasLinks ? VendorNamed("PrivacyLink", "Vexil Privacy Statement") : L"");
  // The sentence stands in separate labels so that its links can be clicked; the box itself stays
  // bare.
  CBLicense->SetCaption(L"");
  for (TNewStaticText* l : {AgreementFrase1, EULALink2, AgreementFrase2, SECLink2, AgreementFrase3}) SizeToText(l);
  // 3. Relative to the page.
  const int acceptTop = 200;
  BrandImage->SetAutoSize(true);
  BrandImage->SetBounds(0, 0, BrandImage->Width(), BrandImage->Height());
  Image2->SetTop(acceptTop);
  CBLicense->SetTop(acceptTop);
  Image1->SetTop(acceptTop - 50);
  ComboBox1->SetTop(acceptTop - 50);
  LangSelLabel->SetTop(acceptTop - 48);
  ComboBox1->SetLeft(LangSelLabel->Left() + LangSelLabel->Width() + 5);
  AgreementFrase1->SetLeft(CBLicense->Left() + 20);
  // Centres the text on the box: heights of 17 and 13 put the label 2 pixels lower.
  AgreementFrase1->SetTop(CBLicense->Top() + (CBLicense->Height() - AgreementFrase1->Height()) / 2);
  const int limit = LicensePage->Width() - 20;
  TNewStaticText* prev = AgreementFrase1;
  const std::pair<TNewStaticText*, int> flow[] = {{EULALink2, 3}, {AgreementFrase2, 5}, {SECLink2, 5},
                                                  {AgreementFrase3, 3}};
  // Sets the pieces one after another like words in a line. A piece is never split: if it would
  // end beyond the limit it starts a new row, 3 pixels below the previous piece and aligned with
  // the first. With a limit of 400, a piece 120 wide that would start at 300 wraps. Later pieces
  // continue from wherever the last one landed.
  for (const auto& [piece, gap] : flow) {
    const int left = prev->Left() + prev->Width() + gap;
    if (left + piece->Width() <= limit) piece->SetBounds(left, prev->Top(), piece->Width(), piece->Height());
    else piece->SetBounds(AgreementFrase1->Left(), prev->Top() + prev->Height() + 3, piece->Width(), piece->Height());
    prev = piece;
  }
  // 4.
  for (TControl* c : std::initializer_list<TControl*>{BrandImage, LangSelLabel, ComboBox1, CBLicense, Image1, Image2,
                                                      AgreementFrase1, AgreementFrase2, AgreementFrase3})
    c->SetVisible(true);
  // Without link places the link labels are empty, so they stay hidden and cannot be clicked.
  EULALink2->SetVisible(s.HasLinks);
  SECLink2->SetVisible(s.HasLinks);
  Image3->SetVisible(true);
}

// The counterpart of RebuildFaceWithGoogle for the update and hotfix modes: it hides the fresh
// face's controls, fits the panel to the page and shows it. The picture must be set before the
// texts are placed, because they are positioned from its final size.
void TWizardForm::LayoutUpdateFace() {
  const TLicenseMode mode = LicenseMode();
  if (mode == lmFresh) return;
  for (TControl* c : std::initializer_list<TControl*>{ComboBox1, LangSelLabel, Image1, Image2, Image3, CBLicense,
                                                      AgreementFrase1, AgreementFrase2, AgreementFrase3,
                                                      EULALink2, SECLink2, BrandImage, LicenseMemo})
    c->SetVisible(false);
  PanelNewFeatures->SetBounds(0, 0, LicensePage->Width(), LicensePage->Height());
  // The acceptance strip keeps its height of 45 at the bottom edge, and the separator is set from
  // its top.
  PanelCBLicense->SetBounds(0, PanelNewFeatures->Height() - 45, PanelNewFeatures->Width(), 45);
  UpgradeSeparator->SetBounds(8, PanelCBLicense->Top() - 2, PanelNewFeatures->Width() - 16, 1);
  UpgradeLabel->SetBounds(8, 0, PanelNewFeatures->Width() - 38, UpgradeLabel->Height());
  // If the package has no such picture, the image keeps its present size and the layout below
  // still works from that.
  if (HBITMAP picture = PackageBitmap(mode == lmHotfix ? 4 : 5)) {
    ImageUpg->SetBitmap(picture);
    ImageUpg->SetAutoSize(true);
  }
  // With a picture 64 wide at left 8 on a panel of 420, the text starts at 73 and is 339 wide,
  // ending at 412 and so leaving 8 at the right.
  UpgradeFeatures->SetBounds(ImageUpg->Left() + ImageUpg->Width() + 1, ImageUpg->Top(),
                             PanelNewFeatures->Width() - ImageUpg->Width() - 17, ImageUpg->Height());
  UpgradeLink->SetLeft(8);
  UpgradeLink->SetTop(ImageUpg->Top() + ImageUpg->Height() + 5);
  PanelNewFeatures->SetVisible(true);
}

// Carries a check box's state over to the hidden radio buttons. One of the pair is set explicitly
// in either case, and LicenseChoiceClick then runs so that the page reacts to the new state.
void TWizardForm::AcceptanceClick(bool accepted) {
  if (accepted) LicenseAcceptedRadio->SetChecked(true);
  else LicenseNotAcceptedRadio->SetChecked(true);
  LicenseChoiceClick();
}

// Keeps the order of ComboBox1, so that its ItemIndex is also valid as a position in this list.
std::vector<TLicenseLanguageItem> TWizardForm::LicenseLanguageItems() const {
  std::vector<TLicenseLanguageItem> items;
  for (int i = 0; i < ComboBox1->ItemCount(); ++i)
    items.push_back({ComboBox1->Item(i), static_cast<int>(ComboBox1->ItemData(i))});
  return items;
}

// Opens the agreement in its own window. Its language callback passes the chosen language's
// agreement text to the script only; the wizard's own language and ComboBox1 are not changed by
// it.
void TWizardForm::ShowAgreementWindow() {
  auto* form = new TLicenseForm(
      this, *LicenseMemo, [](int languageIndex) { WizardScript::SetEULALang(EulaLangFor(languageIndex)); });
  // Deletes the form on every way out, including an exception while it is prepared or shown.
  struct TFree {
    TLicenseForm* f;
    ~TFree() { delete f; }
  } free{form};
  {
    // A missing or damaged package picture is replaced by the small built-in one.
    THBitmap icon(WizardImageSection(SetupData.WizardImages[1], false));
    form->DrawTitle(icon.Get(), Vendor("SI_LicAgreement", "License Agreement"));
  }
  form->Prepare(LicenseLanguageItems(), ComboBox1->ItemIndex(),
                {Utf8ToWide(FmtSetupMessage1(msgSetupWindowTitle, ExpandedAppName)),
                 Vendor("SI_ReadLicense", "Read this license agreement in:"), Vendor("SI_Close", "Close")});
  if (AgreementWindowFunction) AgreementWindowFunction(*form);
  else form->ShowModal();
}

}  // namespace orvo
