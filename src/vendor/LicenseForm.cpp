#include "vendor/LicenseForm.h"

namespace orvo {

const TClassInfo& TLicenseForm::StaticClass() {
  static const TClassInfo info("TLicenseForm", &TSetupForm::StaticClass());
  return info;
}

TLicenseForm::TLicenseForm(TComponent* owner, std::function<std::wstring()> currentText,
                           std::function<void(int)> languageChosen)
    : TSetupForm(owner), currentText_(std::move(currentText)), languageChosen_(std::move(languageChosen)) {
  SetName(L"LicenseForm");
  SetClientSize(554, 400);
  ImageBG = new TBitmapImage(this);
  ImageBG->SetName(L"ImageBG");
  ImageBG->SetBounds(0, 0, 554, 58);
  ImageBG->SetParent(this);
  ImageBGTemplate = new TBitmapImage(this);
  ImageBGTemplate->SetName(L"ImageBGTemplate");
  ImageBGTemplate->SetBounds(0, 0, 0, 0);
  ImageBGTemplate->SetVisible(false);
  ImageBGTemplate->SetParent(this);
  SelLangLbl = new TNewStaticText(this);
  SelLangLbl->SetName(L"SelLangLbl");
  SelLangLbl->SetAutoSize(true);
  SelLangLbl->SetWordWrap(false);
  SelLangLbl->SetBounds(80, 364, 100, 14);
  SelLangLbl->Font().SetColor(clWhite);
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
  InitializeFont();
  Center();
}

void TLicenseForm::Prepare(const std::vector<TLicenseLanguageItem>& items, int selectedItem,
                           const TLicenseFormTexts& texts) {
  LangSelectCombo->ClearItems();
  for (const auto& item : items) LangSelectCombo->AddItem(item.Text, item.LanguageIndex);
  LangSelectCombo->SetItemIndex(selectedItem);
  LicenseMemo->SetCaption(currentText_());
  SetCaption(texts.Title);
  CloseTntBtn->SetCaption(texts.Close);
  SelLangLbl->SetCaption(texts.ReadLicense);
  LangSelectCombo->SetLeft(SelLangLbl->Left() + SelLangLbl->Width() + 10);
}

void TLicenseForm::LangSelectComboChange() {
  const int i = LangSelectCombo->ItemIndex();
  if (i < 0) return;
  languageChosen_(static_cast<int>(LangSelectCombo->ItemData(i)));
  LicenseMemo->SetCaption(currentText_());
}

}  // namespace orvo
