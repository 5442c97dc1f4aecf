// The toolbar offer page with the wizard form in this process: reached after
// the license page, its texts in the default and an East Asian language, its
// layout top to bottom, the fonts that shrink until a long translation fits,
// the check box from and to "GTDefault", and the two links' addresses.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "ChoiceLock.h"
#include "formats/MessagesBlock.h"
#include "formats/SetupMessages.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/SetupSession.h"
#include "win/Application.h"
#include "wizard/WizardForm.h"

namespace orvo {
namespace {

// Builds a TWizardForm inside the test process from session globals that the fixture fills by
// hand. SetUp prepares SetupData, four languages and a fake script runner; MakeOnLicense and
// MakeOnOffer then press Next through the real pages, and the cases read control properties, the
// log or the registry. The globals and the registry key outlive a single case, so SetUp and
// TearDown both reset them. A case that needs a second wizard must delete the first one before it
// calls a MakeOn helper again.
struct TFakeHost : TWizardHost {
  bool Install() override { return false; }
  void Finish() override {}
  void CloseQuery() override {}
  bool PreviousInstallNotCompleted() override { return false; }
  bool PostInstallReached() const override { return false; }
  void ShowAbout() override {}
};

// Mostly hands back the default its caller passes in, so the form acts as if the script had
// nothing to say. Two string functions get fixed answers, and these do not follow the language
// chosen in the combo.
struct TFakeScript : TSetupCodeRunner {
  bool FunctionExists(const std::string&) override { return false; }
  bool RunBooleanFunction(const std::string&, const std::vector<std::string>&, bool, bool d) override { return d; }
  std::string RunStringFunction(const std::string& name, const std::vector<std::string>&, bool,
                                const std::string& d) override {
    if (name == "GetDetailedVersion") return "7.1";
    if (name == "ReturnInstallerLanguage") return "en";
    return d;
  }
  int RunIntegerFunction(const std::string&, const std::vector<std::string>&, bool, int d) override { return d; }
  void RunProcedure(const std::string&, const std::vector<std::string>&, bool) override {}
  bool RunCheckFunction(const std::string&, const TExprParams&) override { return false; }
  void RunCheckProcedure(const std::string&, const TExprParams&) override {}
};

// Answers OK at once, so a message box raised by the form cannot stop the run waiting for a user.
int QuietBox(const std::wstring&, const std::wstring&, UINT) { return IDOK; }

constexpr char kChoiceKey[] = "Software\\Vexil\\Toolbars\\Installer";

// Packs each UTF-16 unit into two chars, low byte first, since LanguageName keeps wide text in a
// byte string. L"E" (0x0045) becomes the bytes 45 00, so a name of 7 characters gives a string of
// 14 bytes with zeros inside it.
std::string Utf16Bytes(const std::wstring& s) {
  std::string b;
  for (wchar_t c : s) {
    b.push_back(static_cast<char>(c & 0xFF));
    b.push_back(static_cast<char>(c >> 8));
  }
  return b;
}

// Gives every message a text that names its index and language: message 5 with the tag " ja" reads
// "#5 ja". The block can then stand in for the language data of a package.
std::string MessagesFor(const std::string& tag) {
  TSetupMessageTable t;
  for (int i = 0; i < kSetupMessageCount; ++i) t[i] = "#" + std::to_string(i) + tag;
  return BuildMessagesBlock(t);
}

// The type is a parameter so that a case can also store a value that is no number. The function
// has to return void because ASSERT_EQ returns from it on failure; that ends this helper, not the
// calling test.
void SetChoice(const BYTE* data, DWORD size, DWORD type) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kChoiceKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), 0);
  RegSetValueExA(key, "GTDefault", 0, type, data, size);
  RegCloseKey(key);
}

// The stored choice: -1 when there is none (or it is no number).
int StoredChoice() {
  DWORD v = 0, size = sizeof v, type = 0;
  // RRF_RT_ANY lets a value of any type through, so the type is checked afterwards. The text "0"
  // takes two bytes and fits into v, and only the REG_DWORD test turns it into -1. A longer value
  // fails the call itself and gives -1 too.
  if (RegGetValueA(HKEY_CURRENT_USER, kChoiceKey, "GTDefault", RRF_RT_ANY, &type, &v, &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return -1;
  return static_cast<int>(v);
}

using test::TChoiceLock;

class OfferPage : public ::testing::Test {
protected:
  // As a member it is taken before SetUp and released after TearDown, so the key deletions in both
  // run while the lock is held.
  TChoiceLock lock_;
  void SetUp() override {
    TApplication::Instance().Initialize();
    ResetSetupSessionForTest();
    SetMessageBoxFunction(&QuietBox);
    RegDeleteKeyA(HKEY_CURRENT_USER, kChoiceKey);
    auto& h = SetupData.Header;
    h.AppName = ExpandedAppName = "Test App";
    h.AppVerName = ExpandedAppVerName = "Test App 1.0";
    h.DefaultDirName = "C:\\Test App";
    h.Options.SetBit(static_cast<unsigned>(TSetupHeaderOption::CreateAppDir), true);
    h.ToolbarOfferEnabled = true;
    h.LanguageOnWelcomePage = true;  // the license page's language combo
    // "pt" has no exact entry here, only "pt-BR", and "ru" has none at all; the link case depends
    // on both gaps.
    h.ToolbarDownloadLanguages = "en;de;ja;pt-BR";
    WinDir = "C:\\windows";
    SetupParams = {"setup.exe"};
    // The order counts: the entries get the indexes 0 to 3, and the lang argument of Custom and
    // ActiveLanguage refer to them.
    AddLanguage("en", L"English", " en");
    AddLanguage("ja", L"Japanese", " ja");
    AddLanguage("pt", L"Portugues", " pt");
    AddLanguage("ru", L"Russkij", " ru");
    ActiveLanguage = 0;
    // The texts of entry 0 must be in place before they are decoded, and ActiveLanguage, the
    // messages and ActiveLanguageEntry have to name the same language.
    AssignSetupMessages(SetupData.LanguageEntries[0].Data);
    DecodeMessagesToUnicode();
    ActiveLanguageEntry = SetupData.LanguageEntries[0];
    ActiveLicenseText = h.LicenseText = "The agreement.";
    ToolbarOffer.Offered = true;
    CodeRunner = std::make_unique<TFakeScript>();
  }
  void TearDown() override {
    // The form goes first, while the session data, the script runner and the message box function
    // it was built with still exist. Cases that delete the wizard themselves set the pointer to
    // null, which makes this delete do nothing.
    delete wizard;
    wizard = nullptr;
    CodeRunner.reset();
    SetMessageBoxFunction(nullptr);
    RegDeleteKeyA(HKEY_CURRENT_USER, kChoiceKey);
    ResetSetupSessionForTest();
  }
  void AddLanguage(const char* name, const std::wstring& shown, const std::string& tag) {
    TSetupLanguageEntry e;
    e.Name = name;
    e.LanguageName = Utf16Bytes(shown);
    e.Data = MessagesFor(tag);
    e.LanguageCodePage = 0;  // shown on every system: listed by the license page's combo
    SetupData.LanguageEntries.push_back(e);
  }
  // Adds a custom message for one language; lang is the index in LanguageEntries, so 0 is "en" and
  // 1 is "ja".
  void Custom(const char* name, const std::string& value, int lang) {
    SetupData.CustomMessageEntries.push_back({name, value, lang});
  }
  // The wizard shown, on the license page.
  void MakeOnLicense() {
    // Overwrites the pointer without deleting an earlier form, so wizard must be null here.
    wizard = new TWizardForm(nullptr, host);
    wizard->StartWizard();
    wizard->NextButtonClick();
    ASSERT_EQ(wizard->CurPageID(), wpLicense);
    wizard->LicenseAcceptedRadio->SetChecked(true);
    // The handler is called by hand, as a user's click would, so that the form takes note of the
    // acceptance before Next is pressed.
    wizard->LicenseAcceptedRadio->OnClick(wizard->LicenseAcceptedRadio);
  }
  // ... and on from there to the offer page, in the license combo's language.
  void MakeOnOffer(const char* language = "en") {
    MakeOnLicense();
    // The language has to be picked before Next, because the combo belongs to the license page.
    SelectLanguage(language);
    wizard->NextButtonClick();
    ASSERT_EQ(wizard->CurPageID(), wpCustomInfo);
  }
  void SelectLanguage(const char* name) {
    // The combo's order need not be that of LanguageEntries: ItemData holds the entry's index, and
    // the name is compared through it. The change handler runs only when the selection really
    // moves; an unknown name leaves the language as it is.
    TComboBox* combo = wizard->ComboBox1;
    for (int i = 0; i < combo->ItemCount(); ++i)
      if (SetupData.LanguageEntries[combo->ItemData(i)].Name == name && combo->ItemIndex() != i) {
        combo->SetItemIndex(i);
        wizard->ComboBox1Change();
      }
  }
  static int Bottom(const TControl* c) { return c->Top() + c->Height(); }
  static int Right(const TControl* c) { return c->Left() + c->Width(); }
  TFakeHost host;
  TWizardForm* wizard = nullptr;
};

// No GT_ message is added here, so the captions are the form's own fallback texts. The license
// sentence is spread over four controls, which is why the note and "and " end in a blank.
TEST_F(OfferPage, FollowsTheLicensePageWithItsButtonsAndDefaultTexts) {
  MakeOnOffer();
  TWizardForm& w = *wizard;
  EXPECT_EQ(w.PageNameLabel->Caption(), L"Free! Google Toolbar for Internet Explorer!");
  EXPECT_EQ(w.NextButton->Caption(), L"Next >");
  EXPECT_TRUE(w.NextButton->Visible());
  EXPECT_TRUE(w.CancelButton->Visible());
  EXPECT_FALSE(w.BackButton->Visible());
  EXPECT_EQ(w.FeaturesLbl->Caption(), L"Google Toolbar makes web browsing more convenient:");
  EXPECT_EQ(w.FeatureLbl1->Caption(), L"Search the Web with Google from any site");
  EXPECT_EQ(w.FeatureLbl2->Caption(), L"Block annoying pop-up ads");
  EXPECT_EQ(w.FeatureLbl3->Caption(), L"Autofill web forms with a single click");
  EXPECT_EQ(w.InstallGoogleRBtn->Caption(), L"Install the free Google Toolbar");
  EXPECT_EQ(w.HintLbl->Caption(), L"You can remove it easily at any time");
  EXPECT_EQ(w.NoteLbl->Caption(), L"By installing the Google Toolbar, you agree to the Google Toolbar ");
  EXPECT_EQ(w.AndLbl->Caption(), L"and ");
  EXPECT_EQ(w.GoogleTermsLink->Caption(), L"terms of use");
  EXPECT_EQ(w.GooglePrivacyLink->Caption(), L"privacy policy");
  EXPECT_EQ(w.FeaturesLbl->Font().Size(), 8);
  EXPECT_TRUE(w.FeaturesLbl->Font().Style() & fsBold);
  EXPECT_TRUE(w.InstallGoogleRBtn->Font().Style() & fsBold);
  EXPECT_TRUE(w.GoogleTermsLink->Font().Style() & fsUnderline);
  EXPECT_EQ(w.GooglePrivacyLink->Font().Color(), clBlue);
}

TEST_F(OfferPage, LaysItsControlsOutTopToBottom) {
  MakeOnOffer();
  TWizardForm& w = *wizard;
  EXPECT_EQ(w.FeatureLbl1->Top(), Bottom(w.FeaturesLbl) + 4);
  EXPECT_EQ(w.DotShape1->Top(), w.FeatureLbl1->Top() + 5);
  EXPECT_EQ(w.FeatureLbl2->Top(), Bottom(w.FeatureLbl1) + 2);
  EXPECT_EQ(w.DotShape2->Top(), w.FeatureLbl2->Top() + 3);
  EXPECT_EQ(w.FeatureLbl3->Top(), Bottom(w.FeatureLbl2) + 2);
  EXPECT_EQ(w.DotShape3->Top(), w.FeatureLbl3->Top() + 3);
  EXPECT_EQ(w.InstallGoogleRBtn->Top(), Bottom(w.FeatureLbl3) + 20);
  EXPECT_EQ(w.HintLbl->Top(), Bottom(w.InstallGoogleRBtn) + 2);
  EXPECT_EQ(w.NoteLbl->Top(), Bottom(w.HintLbl) + 20);
  // The note's pieces follow on its line, 2 pixels apart, while they fit,
  // else start a new line at the note's left, 2 pixels down.
  const int limit = w.OfferPageWidth() - 15;
  // In reading order, so that each piece can be checked against the one before it.
  TControl* line[] = {w.NoteLbl, w.GoogleTermsLink, w.AndLbl, w.GooglePrivacyLink};
  for (int i = 1; i < 4; ++i) {
    EXPECT_GT(line[i]->Width(), 0) << i;
    // With a previous right edge of 200, a width of 60 and a limit of 300, the piece would end at
    // 262 and stays on the line; with a limit of 250 it has to wrap.
    const bool fits = Right(line[i - 1]) + 2 + line[i]->Width() <= limit;
    if (fits) {
      EXPECT_EQ(line[i]->Top(), line[i - 1]->Top()) << i;
      EXPECT_EQ(line[i]->Left(), Right(line[i - 1]) + 2) << i;
    } else {
      EXPECT_EQ(line[i]->Top(), Bottom(line[i - 1]) + 2) << i;
      EXPECT_EQ(line[i]->Left(), w.NoteLbl->Left()) << i;
    }
    EXPECT_LE(Right(line[i]), limit) << i;
  }
  EXPECT_LE(Bottom(w.GooglePrivacyLink), w.OfferPageHeight());
  EXPECT_EQ(w.FeaturesLbl->Font().Size(), 8);
}

TEST_F(OfferPage, AnEastAsianLanguageShowsTheNoteWhole) {
  const std::string note = "\xE3\x83\x84\xE3\x83\xBC\xE3\x83\xAB\xE3\x83\x90\xE3\x83\xBC %s / %s";
  // Index 1 is "ja". The caption must keep both %s marks, and AndLbl must stay empty: the note is
  // not cut into pieces here as it is in the default language.
  Custom("GT_LicenseFr", note, 1);
  MakeOnOffer("ja");
  TWizardForm& w = *wizard;
  EXPECT_EQ(w.ToolbarLanguage(false), "ja");
  EXPECT_EQ(w.NoteLbl->Caption(), Utf8ToWide(note));
  EXPECT_EQ(w.AndLbl->Caption(), L"");
}

TEST_F(OfferPage, LongTextsShrinkTheFontsUntilTheLastLinkFits) {
  const std::string longText(40, 'W');
  std::string words;
  // Each of these texts is 140 characters long, and the note holds that run twice, so the page
  // cannot hold them at 8 points.
  for (int i = 0; i < 14; ++i) words += "Wortreich ";
  for (const char* key : {"GT_Features", "GT_Feature1", "GT_Feature2", "GT_Feature3", "GT_InstallDescr"})
    Custom(key, words, 0);
  Custom("GT_LicenseFr", words + "%s " + words + "%s.", 0);
  MakeOnOffer();
  TWizardForm& w = *wizard;
  const int size = w.FeaturesLbl->Font().Size();
  EXPECT_LT(size, 8);
  EXPECT_GT(size, 1);
  // One size is shared by the whole page; a control left out of the shrinking would show up here
  // by its name.
  for (TControl* c : std::initializer_list<TControl*>{w.FeatureLbl1, w.FeatureLbl2, w.FeatureLbl3,
                                                      w.InstallGoogleRBtn, w.HintLbl, w.NoteLbl, w.GoogleTermsLink,
                                                      w.AndLbl, w.GooglePrivacyLink})
    EXPECT_EQ(c->Font().Size(), size) << WideToUtf8(c->Name());
  EXPECT_LE(Bottom(w.GooglePrivacyLink), w.OfferPageHeight());
  // One point larger would not have fitted: the shrinking stops at the first size that fits.
  EXPECT_GT(w.FeatureLbl1->Height(), 13 * size / 8);
  // Entering again starts from 8 points, and lands on the same size.
  w.CustomInfoPageEnter();
  EXPECT_EQ(w.FeaturesLbl->Font().Size(), size);
}

TEST_F(OfferPage, TheCheckBoxStartsFromTheStoredChoice) {
  const DWORD zero = 0, one = 1;
  const char text[] = "0";
  // A missing value and one of the wrong type both leave the box checked. The text is "0" on
  // purpose: if it were read as a number, the box would be unchecked.
  const struct { const char* what; const BYTE* data; DWORD size; DWORD type; bool checked; } cases[] = {
      {"no key", nullptr, 0, 0, true},
      {"0", reinterpret_cast<const BYTE*>(&zero), sizeof zero, REG_DWORD, false},
      {"1", reinterpret_cast<const BYTE*>(&one), sizeof one, REG_DWORD, true},
      {"a text", reinterpret_cast<const BYTE*>(text), sizeof text, REG_SZ, true},
  };
  for (const auto& c : cases) {
    // Each round starts without a value, so "no key" and the later rows do not see what an earlier
    // one stored.
    RegDeleteKeyA(HKEY_CURRENT_USER, kChoiceKey);
    if (c.data) SetChoice(c.data, c.size, c.type);
    MakeOnOffer();
    EXPECT_EQ(wizard->InstallGoogleRBtn->Checked(), c.checked) << c.what;
    delete wizard;
    wizard = nullptr;
  }
}

TEST_F(OfferPage, LeavingThePageStoresTheChoice) {
  MakeOnOffer();
  EXPECT_EQ(StoredChoice(), -1);  // nothing before the page is left
  wizard->InstallGoogleRBtn->SetChecked(false);
  wizard->NextButtonClick();
  EXPECT_NE(wizard->CurPageID(), wpCustomInfo);
  EXPECT_EQ(StoredChoice(), 0);
  // A new form is needed so that the unchecked box can only come from the registry, not from the
  // state of the old control.
  delete wizard;
  wizard = nullptr;
  MakeOnOffer();
  EXPECT_FALSE(wizard->InstallGoogleRBtn->Checked());
  wizard->InstallGoogleRBtn->SetChecked(true);
  wizard->NextButtonClick();
  EXPECT_EQ(StoredChoice(), 1);
}

TEST_F(OfferPage, TheLinksUseTheLanguageCodeWithFallback) {
  auto& h = SetupData.Header;
  // The placeholder is written in lower case here and in upper case below, and both must be
  // replaced; {win} expands to the WinDir set in SetUp.
  h.ToolbarTermsURL = "http://toolbar.test/<lang_name>/terms.html";
  h.ToolbarPrivacyURL = "http://toolbar.test/privacy?hl=<LANG_NAME>&w={win}";
  const struct { const char* language; const wchar_t* terms; const wchar_t* privacy; } cases[] = {
      {"en", L"http://toolbar.test/en/terms.html", L"http://toolbar.test/privacy?hl=en&w=C:\\windows"},
      {"pt", L"http://toolbar.test/pt-BR/terms.html", L"http://toolbar.test/privacy?hl=pt-BR&w=C:\\windows"},
      {"ru", L"http://toolbar.test/en/terms.html", L"http://toolbar.test/privacy?hl=en&w=C:\\windows"},
  };
  MakeOnLicense();
  // One form serves all rows: the addresses follow the combo of the license page, so the offer
  // page need not be entered. "pt" finds "pt-BR" in the download list, while "ru" falls back to
  // "en".
  for (const auto& c : cases) {
    SelectLanguage(c.language);
    EXPECT_EQ(wizard->GoogleTermsUrl(), c.terms) << c.language;
    EXPECT_EQ(wizard->GooglePrivacyUrl(), c.privacy) << c.language;
  }
}

TEST_F(OfferPage, ALinkThatIsNoWebAddressIsNotOpened) {
  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  // GetTempPathA returns the folder with its closing backslash, so the name is appended directly.
  const std::string log = std::string(tmp) + "orvo-offer-links.log";
  ResetLogForTest();
  StartLoggingWithFixedName(log);
  SetupData.Header.ToolbarTermsURL = "file:///c:/windows/<lang_name>.exe";
  SetupData.Header.ToolbarPrivacyURL = "c:\\windows\\notepad.exe";
  MakeOnOffer();
  wizard->GoogleTermsLink->OnClick(wizard->GoogleTermsLink);
  wizard->GooglePrivacyLink->OnClick(wizard->GooglePrivacyLink);
  // The log is closed before it is read, so that its lines are in the file. The stream in turn is
  // closed before DeleteFileA, since an open file would keep Windows from deleting it.
  CloseLog();
  ResetLogForTest();
  std::ifstream f(log);
  std::stringstream s;
  s << f.rdbuf();
  f.close();
  DeleteFileA(log.c_str());
  // The log names "en.exe", which shows that the placeholder is replaced before the address is
  // judged.
  EXPECT_NE(s.str().find("Not opening the link \"file:///c:/windows/en.exe\""), std::string::npos) << s.str();
  EXPECT_NE(s.str().find("Not opening the link \"c:\\windows\\notepad.exe\""), std::string::npos) << s.str();
}

}  // namespace
}  // namespace orvo
