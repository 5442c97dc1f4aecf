/*
 * Asks which language to use when at least two entries can be offered, and reports the answer as
 * an index into the caller's list. AskForLanguage filters the entries, builds the form and fills
 * the combo box, storing each entry's list index as item data because the box is sorted and its
 * positions differ from the list's. The form itself only lays out its controls, sets the captions
 * and draws the icon.
 */
#include "wizard/SelectLanguageForm.h"

#include "win/Application.h"

namespace orvo {

// Message numbers of the dialog's texts.
constexpr int kMsgButtonOK = 19, kMsgButtonCancel = 12, kMsgSelectLanguageLabel = 138, kMsgSelectLanguageTitle = 139;

std::vector<int> LanguagesToOffer(const std::vector<TLanguageChoice>& langs, int activeIndex, unsigned systemCodePage) {
  std::vector<int> out;
  // With system code page 1252, active index 2 and code pages 1252, 932, 932, 0 the result is 0,
  // 2, 3: entry 1 is dropped, while entry 2 stays because it is active.
  for (int i = 0; i < static_cast<int>(langs.size()); ++i)
    if (i == activeIndex || langs[i].CodePage == 0 || langs[i].CodePage == systemCodePage) out.push_back(i);
  return out;
}

const TClassInfo& TSelectLanguageForm::StaticClass() {
  static const TClassInfo info("TSelectLanguageForm", &TSetupForm::StaticClass());
  return info;
}

TSelectLanguageForm::TSelectLanguageForm(TComponent* owner, const TMessageLookup& msg) : TSetupForm(owner) {
  SetName(L"SelectLanguageForm");
  SetClientSize(297, 125);
  IconBitmapImage = new TBitmapImage(this);
  IconBitmapImage->SetName(L"IconBitmapImage");
  IconBitmapImage->SetBounds(8, 8, 32, 32);
  IconBitmapImage->SetParent(this);
  SelectLabel = new TNewStaticText(this);
  SelectLabel->SetName(L"SelectLabel");
  SelectLabel->SetAutoSize(false);
  SelectLabel->SetWordWrap(true);
  SelectLabel->SetBounds(56, 8, 233, 39);
  SelectLabel->SetParent(this);
  LangCombo = new TComboBox(this);
  LangCombo->SetName(L"LangCombo");
  LangCombo->SetStyle(csDropDownList);
  LangCombo->SetSorted(true);
  LangCombo->SetDropDownCount(16);
  LangCombo->SetBounds(56, 56, 233, 21);
  LangCombo->SetParent(this);
  OKButton = new TButton(this);
  OKButton->SetName(L"OKButton");
  OKButton->SetDefault(true);
  OKButton->SetModalResult(mrOk);
  OKButton->SetBounds(133, 93, 75, 23);
  OKButton->SetParent(this);
  CancelButton = new TButton(this);
  CancelButton->SetName(L"CancelButton");
  CancelButton->SetCancel(true);
  CancelButton->SetModalResult(mrCancel);
  CancelButton->SetBounds(214, 93, 75, 23);
  CancelButton->SetParent(this);

  InitializeFont();
  Center();
  SetCaption(msg(kMsgSelectLanguageTitle));
  SelectLabel->SetCaption(msg(kMsgSelectLanguageLabel));
  OKButton->SetCaption(msg(kMsgButtonOK));
  CancelButton->SetCaption(msg(kMsgButtonCancel));

  // The application icon at its own size on the form colour.
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
  // A program without an icon of that name shows the system's application icon.
  if (!icon) icon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  TWindowDC screen;
  HBITMAP bmp = CreateCompatibleBitmap(screen.Get(), 32, 32);
  {
    TMemoryDC mem(screen.Get());
    TSelectObject sel(mem.Get(), bmp);
    RECT r{0, 0, 32, 32};
    THBrush b(CreateSolidBrush(ColorToRGB(Color())));
    // The background is painted first, since the transparent parts of the icon leave it as it is.
    FillRect(mem.Get(), &r, b.Get());
    DrawIconEx(mem.Get(), 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
  }
  IconBitmapImage->SetBitmap(bmp);
  IconBitmapImage->SetAutoSize(true);
}

bool AskForLanguage(const std::vector<TLanguageChoice>& langs, int activeIndex, const TMessageLookup& msg,
                    int& chosenIndex) {
  // Set before the first return, so the active language also stands when no dialog is shown or the
  // user cancels.
  chosenIndex = activeIndex;
  std::vector<int> offer = LanguagesToOffer(langs, activeIndex, GetACP());
  if (offer.size() < 2) return true;
  TApplication::Instance().Initialize();
  TSelectLanguageForm form(nullptr, msg);
  form.Handle();
  for (int i : offer) {
    int pos = form.LangCombo->AddItem(langs[i].Name, i);
    (void)pos;
  }
  // Searched only once all items are in, because an insertion into a sorted list can shift the
  // earlier ones.
  for (int j = 0; j < form.LangCombo->ItemCount(); ++j)
    if (form.LangCombo->ItemData(j) == activeIndex) form.LangCombo->SetItemIndex(j);
  if (form.ShowModal() != mrOk) return false;
  int sel = form.LangCombo->ItemIndex();
  // The item data leads back from the sorted position to the list index.
  if (sel >= 0) chosenIndex = static_cast<int>(form.LangCombo->ItemData(sel));
  return true;
}

}  // namespace orvo
