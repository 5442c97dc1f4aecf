/*
 * Builds the agreement window in code and keeps its text in step with a viewer owned elsewhere.
 * The constructor creates the controls; Prepare then fills the list, text and captions, and
 * DrawTitle paints the background. A change in the list goes out through the callback, after which
 * the text is copied again from the source viewer.
 */
#include "vendor/LicenseForm.h"

#include "vendor/VxBackground.h"

namespace orvo {

const TClassInfo& TLicenseForm::StaticClass() {
  static const TClassInfo info("TLicenseForm", &TSetupForm::StaticClass());
  return info;
}

// `source` is kept by reference and must outlive the form. `languageChosen` is called without a
// check, so it must not be empty.
TLicenseForm::TLicenseForm(TComponent* owner, TRichEditViewer& source, std::function<void(int)> languageChosen)
    : TSetupForm(owner), source_(source), languageChosen_(std::move(languageChosen)) {
  SetName(L"LicenseForm");
  SetClientSize(554, 400);
  SelLangLbl = new TNewStaticText(this);
  SelLangLbl->SetName(L"SelLangLbl");
  SelLangLbl->SetAutoSize(true);
  SelLangLbl->SetWordWrap(false);
  SelLangLbl->SetBounds(80, 364, 100, 14);
  SelLangLbl->SetColor(clWhite);  // on the skin's white body
  SelLangLbl->SetParent(this);
  LangSelectCombo = new TComboBox(this);
  LangSelectCombo->SetName(L"LangSelectCombo");
  LangSelectCombo->SetStyle(csDropDownList);
  LangSelectCombo->SetBounds(190, 360, 180, 21);
  LangSelectCombo->Font().SetName(L"Tahoma");
  LangSelectCombo->SetParent(this);
  LangSelectCombo->OnChange = [this](TObject*) { LangSelectComboChange(); };
  LicenseMemo = new TRichEditViewer(this);
  LicenseMemo->SetName(L"LicenseMemo");
  LicenseMemo->SetBounds(80, 72, 449, 233);
  LicenseMemo->SetReadOnly(true);
  LicenseMemo->SetScrollBars(ssVertical);
  LicenseMemo->Font().SetName(L"Tahoma");
  LicenseMemo->SetParent(this);
  CloseTntBtn = new TButton(this);
  CloseTntBtn->SetName(L"CloseTntBtn");
  CloseTntBtn->SetBounds(448, 358, 81, 25);
  CloseTntBtn->SetCancel(true);
  CloseTntBtn->SetModalResult(mrCancel);
  CloseTntBtn->SetParent(this);
  // The skinned background covers the client area under every other control:
  // last in the z-order.
  ImageBG = new TBitmapImage(this);
  ImageBG->SetName(L"ImageBG");
  ImageBG->SetBounds(0, 0, 554, 400);
  ImageBG->SetBackColor(clWhite);
  ImageBG->SetParent(this);
  ImageBGTemplate = new TBitmapImage(this);
  ImageBGTemplate->SetName(L"ImageBGTemplate");
  ImageBGTemplate->SetBounds(0, 0, 0, 0);
  ImageBGTemplate->SetVisible(false);
  ImageBGTemplate->SetParent(this);
  InitializeFont();
  Center();
}

void TLicenseForm::DrawTitle(HBITMAP icon, const std::wstring& heading) {
  // Fits the background to the current client area before drawing, since the size may differ from
  // the constructor's.
  ImageBG->SetBounds(0, 0, ClientWidth(), ClientHeight());
  DrawSkinnedTitle(ImageBG, ImageBGTemplate, icon, heading);
}

void TLicenseForm::Prepare(const std::vector<TLicenseLanguageItem>& items, int selectedItem,
                           const TLicenseFormTexts& texts) {
  LangSelectCombo->ClearItems();
  // The language index travels as item data, because it need not equal the item's position in the
  // list.
  for (const auto& item : items) LangSelectCombo->AddItem(item.Text, item.LanguageIndex);
  LangSelectCombo->SetItemIndex(selectedItem);
  LicenseMemo->LoadFrom(source_);
  SetCaption(texts.Title);
  CloseTntBtn->SetCaption(texts.Close);
  SelLangLbl->SetCaption(texts.ReadLicense);
  // The label sizes itself to its caption, so this has to come after the caption is set: a label
  // 120 wide at 80 puts the list at 210.
  LangSelectCombo->SetLeft(SelLangLbl->Left() + SelLangLbl->Width() + 10);
}

void TLicenseForm::LangSelectComboChange() {
  const int i = LangSelectCombo->ItemIndex();
  // Nothing is selected, so there is no item data to read.
  if (i < 0) return;
  // The callback must have refreshed the source viewer by the time it returns, because the next
  // line copies from it at once.
  languageChosen_(static_cast<int>(LangSelectCombo->ItemData(i)));
  LicenseMemo->LoadFrom(source_);
}

}  // namespace orvo
