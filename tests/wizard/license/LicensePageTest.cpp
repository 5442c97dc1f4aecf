// The license page with the wizard form in this process: the fresh face's
// acceptance line from the sentence and its links, the update face, the
// acceptance enabling Next, the language list and its change, and the
// agreement window in two languages. A stand-in script answers SetEULALang by
// putting "Agreement <value>" into the wizard's viewer, as a package does (or
// the same as rich text with "bold" in bold).
#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "formats/MessagesBlock.h"
#include "formats/SetupMessages.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/SetupSession.h"
#include "vendor/LicenseForm.h"
#include "vendor/SkinPixels.h"
#include "vendor/TitleLayout.h"
#include "vendor/TransparentBitmap.h"
#include "vendor/VxBackground.h"
#include "win/Application.h"
#include "wizard/WizardForm.h"

namespace orvo {
namespace {

// Drives the real wizard form inside the test process and reads the license page, the agreement
// window and the skinned background back from its controls. The fixture fills the global session
// data, a test adds its own messages, parameters or pictures, and only then is the wizard created,
// because it takes its texts and pictures from that data. The script runner answers through the
// global wizard pointer and records its calls, while the agreement window is inspected by a
// callback that copies what it sees into globals. The wizard is deleted before the session is
// reset. This host refuses to install, so no test gets past the wizard itself.
struct TFakeHost : TWizardHost {
  bool Install() override { return false; }
  void Finish() override {}
  void CloseQuery() override {}
  bool PreviousInstallNotCompleted() override { return false; }
  bool PostInstallReached() const override { return false; }
  void ShowAbout() override {}
};

// Global because the script runner has no other way to the form. It is still null while the
// constructor runs, since the assignment happens after new returns.
TWizardForm* gWizard = nullptr;
// Every value passed to SetEULALang, in order. Tests clear it just before a language change, so
// that an exact comparison covers that change alone.
std::vector<std::string> gEulaCalls;
bool gRichAgreement = false;  // the stand-in script answers with rich text

struct TFakeScript : TSetupCodeRunner {
  bool FunctionExists(const std::string&) override { return false; }
  bool RunBooleanFunction(const std::string&, const std::vector<std::string>&, bool, bool d) override { return d; }
  // The two fixed answers, 7.1 and en, are also the parts of the request path that
  // NewestVersionRequests searches for; change them together.
  std::string RunStringFunction(const std::string& name, const std::vector<std::string>&, bool,
                                const std::string& d) override {
    if (name == "GetDetailedVersion") return "7.1";
    if (name == "ReturnInstallerLanguage") return "en";
    return d;
  }
  int RunIntegerFunction(const std::string&, const std::vector<std::string>&, bool, int d) override { return d; }
  void RunProcedure(const std::string& name, const std::vector<std::string>& params, bool) override {
    if (name != "SetEULALang") return;
    // Recorded before the null check, so a call made while the wizard is being constructed still
    // counts even though there is no viewer to write to.
    gEulaCalls.push_back(params.at(0));
    if (!gWizard) return;
    // The inner braces end the bold run after "bold", so the value that follows is plain. It goes
    // into the rich text unescaped and must therefore hold no backslash or brace.
    if (gRichAgreement)
      gWizard->LicenseMemo->SetRTFText("{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0 Agreement {\\b bold} " + params.at(0) +
                                       "}");
    else
      gWizard->LicenseMemo->SetCaption(L"Agreement " + Utf8ToWide(params.at(0)));
  }
  bool RunCheckFunction(const std::string&, const TExprParams&) override { return false; }
  void RunCheckProcedure(const std::string&, const TExprParams&) override {}
};

// Answers at once, so a message box cannot halt the run waiting for a click.
int QuietBox(const std::wstring&, const std::wstring&, UINT) { return IDOK; }

// Low byte first, two bytes for each character: L"E" becomes 45 00 in hex. The string therefore
// contains zero bytes and must be handled by its length.
std::string Utf16Bytes(const std::wstring& s) {
  std::string b;
  for (wchar_t c : s) {
    b.push_back(static_cast<char>(c & 0xFF));
    b.push_back(static_cast<char>(c >> 8));
  }
  return b;
}

// Each text is its own index plus the language's tag, so a caption tells both which message was
// used and from which language: index 138 with " de" reads "#138 de".
std::string MessagesFor(const std::string& tag) {
  TSetupMessageTable t;
  for (int i = 0; i < kSetupMessageCount; ++i) t[i] = "#" + std::to_string(i) + tag;
  return BuildMessagesBlock(t);
}

class LicensePage : public ::testing::Test {
protected:
  void SetUp() override {
    TApplication::Instance().Initialize();
    // Must come first, as everything below writes into the session that this call resets.
    ResetSetupSessionForTest();
    SetMessageBoxFunction(&QuietBox);
    gEulaCalls.clear();
    gRichAgreement = false;
    auto& h = SetupData.Header;
    h.AppName = ExpandedAppName = "Test App";
    h.AppVerName = ExpandedAppVerName = "Test App 1.0";
    h.DefaultDirName = "C:\\Test App";
    h.Options.SetBit(static_cast<unsigned>(TSetupHeaderOption::CreateAppDir), true);
    WinDir = "C:\\windows";
    SetupParams = {"setup.exe"};
    // The order fixes the entry numbers used throughout: 0 English, 1 German, 2 Russian.
    // ActiveLanguage and the last argument of Custom both refer to them.
    AddLanguage("english", L"English", " en", 0);
    AddLanguage("german", L"Deutsch", " de", 0);
    AddLanguage("russian", L"Russkij", " ru", 1251);
    // Decoding takes no argument and works on the messages just assigned, so the two calls belong
    // together in this order whenever the language is set by hand.
    AssignSetupMessages(SetupData.LanguageEntries[0].Data);
    DecodeMessagesToUnicode();
    ActiveLanguage = 0;
    ActiveLanguageEntry = SetupData.LanguageEntries[0];
    ActiveLicenseText = SetupData.Header.LicenseText = "The agreement.";
    Custom("EulaLang", "en.rtf", 0);
    Custom("EulaLang", "de.rtf", 1);
    CodeRunner = std::make_unique<TFakeScript>();
  }
  void TearDown() override {
    // Goes first, while the script runner and the session data that the form uses still exist.
    // Tests that delete the wizard themselves leave the pointer null, and deleting null does
    // nothing.
    delete gWizard;
    gWizard = nullptr;
    // A static hook outlives the test, so it is cleared here to keep the next test from running
    // this one's callback.
    TWizardForm::AgreementWindowFunction = nullptr;
    CodeRunner.reset();
    SetMessageBoxFunction(nullptr);
    ResetSetupSessionForTest();
  }
  // A code page of 0 leaves the entry unbound, so it is listed under any active language. The name
  // is stored as UTF-16 bytes, the messages as a built block.
  void AddLanguage(const char* name, const std::wstring& shown, const std::string& tag, unsigned codePage) {
    TSetupLanguageEntry e;
    e.Name = name;
    e.LanguageName = Utf16Bytes(shown);
    e.Data = MessagesFor(tag);
    e.LanguageCodePage = codePage;
    SetupData.LanguageEntries.push_back(e);
  }
  void Custom(const char* name, const char* value, int lang) {
    SetupData.CustomMessageEntries.push_back({name, value, lang});
  }
  // The wizard on the license page (the welcome page skipped by its Next).
  void Make() {
    gWizard = new TWizardForm(nullptr, host);
    gWizard->StartWizard();
    gWizard->NextButtonClick();
    // A fatal assertion needs a void function and leaves only this one; the calling test goes on.
    ASSERT_EQ(gWizard->CurPageID(), wpLicense);
  }
  // The first pixel column past the control, so Left() == Right(previous) + 3 means a gap of
  // exactly three pixels.
  static int Right(TControl* c) { return c->Left() + c->Width(); }
  TFakeHost host;
};

TEST_F(LicensePage, TheFreshFaceSplitsTheSentenceAroundItsLinks) {
  // The sentence is cut at its two markers into text, link, text, link, text. [name] becomes the
  // application's name, and the second link shows its default wording because no custom message is
  // set for it.
  Custom("LicenseAccepted2", "I accept the %s1 and the %s2.", 0);
  Custom("SI_EULA_Link", "[name] License", 0);
  Make();
  TWizardForm& w = *gWizard;
  EXPECT_EQ(w.AgreementFrase1->Caption(), L"I accept the ");
  EXPECT_EQ(w.EULALink2->Caption(), L"Test App License");
  EXPECT_EQ(w.AgreementFrase2->Caption(), L" and the ");
  EXPECT_EQ(w.SECLink2->Caption(), L"Vexil Privacy Statement");
  EXPECT_EQ(w.AgreementFrase3->Caption(), L".");
  // The box has no text of its own; the phrases stand beside it, which is why the first one starts
  // 20 pixels from the box's left edge.
  EXPECT_EQ(w.CBLicense->Caption(), L"");
  // The list type is spelled out because the controls have different pointer types and a plain
  // braced list could not deduce a common one.
  for (TControl* c : std::initializer_list<TControl*>{w.CBLicense, w.AgreementFrase1, w.EULALink2, w.AgreementFrase2,
                                                      w.SECLink2, w.AgreementFrase3, w.ComboBox1, w.LangSelLabel})
    EXPECT_TRUE(c->Visible()) << WideToUtf8(c->Name());
  EXPECT_FALSE(w.LicenseMemo->Visible());
  EXPECT_FALSE(w.PanelNewFeatures->Visible());
  // The line: the check box 200 pixels down, the pieces one after another.
  EXPECT_EQ(w.CBLicense->Top(), 200);
  EXPECT_EQ(w.ComboBox1->Top(), 150);
  EXPECT_EQ(w.AgreementFrase1->Left(), w.CBLicense->Left() + 20);
  EXPECT_GT(w.EULALink2->Width(), 0);
  EXPECT_EQ(w.EULALink2->Left(), Right(w.AgreementFrase1) + 3);
  const int breakAt = w.LicensePage->Width() - 20;
  // Whatever fits continues the line; what does not starts the next one.
  TNewStaticText* pieces[] = {w.AgreementFrase1, w.EULALink2, w.AgreementFrase2, w.SECLink2, w.AgreementFrase3};
  for (TNewStaticText* p : pieces) EXPECT_LE(Right(p), breakAt) << WideToUtf8(p->Name());
  // The script was asked for the agreement of the active language.
  ASSERT_FALSE(gEulaCalls.empty());
  // Only the first call is compared, since showing the page may ask the script more than once.
  EXPECT_EQ(gEulaCalls.front(), "en.rtf");
}

// The brand picture shows at the page's top left, under the chooser and the
// acceptance line (it is large enough to cover them).
TEST_F(LicensePage, TheBrandPictureLiesUnderTheChooserAndTheAcceptanceLine) {
  Make();
  TWizardForm& w = *gWizard;
  EXPECT_TRUE(w.BrandImage->Visible());
  EXPECT_EQ(w.BrandImage->Left(), 0);
  EXPECT_EQ(w.BrandImage->Top(), 0);
  // Makes sure the picture reaches below the top of the check box; otherwise the stacking order
  // checked next would not matter.
  ASSERT_GT(w.BrandImage->Height(), w.CBLicense->Top());
  std::vector<HWND> fromTop;
  // GW_CHILD gives the topmost child and GW_HWNDNEXT the one beneath it, so a smaller index in
  // fromTop is nearer the viewer.
  for (HWND h = GetWindow(w.LicensePage->Handle(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) fromTop.push_back(h);
  // A control that is not a direct child of the page gets the list's size as its depth. The
  // assertion below rules that out for the picture, and any other such control fails its
  // comparison.
  const auto depth = [&](TControl* c) { return std::find(fromTop.begin(), fromTop.end(), c->Handle()) - fromTop.begin(); };
  ASSERT_LT(depth(w.BrandImage), static_cast<ptrdiff_t>(fromTop.size()));
  for (TControl* c : std::initializer_list<TControl*>{w.LangSelLabel, w.ComboBox1, w.Image1, w.Image2, w.CBLicense,
                                                      w.AgreementFrase1, w.EULALink2, w.AgreementFrase2, w.SECLink2})
    EXPECT_LT(depth(c), depth(w.BrandImage)) << WideToUtf8(c->Name());
}

TEST_F(LicensePage, PiecesThatDoNotFitStartANewLine) {
  Custom("LicenseAccepted2",
         "A long acceptance sentence that fills most of the line before %s1 and then continues with some more "
         "words %s2 and ends here",
         0);
  Make();
  TWizardForm& w = *gWizard;
  const int breakAt = w.LicensePage->Width() - 20;
  TNewStaticText* pieces[] = {w.AgreementFrase1, w.EULALink2, w.AgreementFrase2, w.SECLink2, w.AgreementFrase3};
  int lines = 1;
  // Each piece is compared with the one before it: a different top means a wrap, which must return
  // to the first phrase's left edge and sit three pixels below the previous piece.
  for (int i = 1; i < 5; ++i) {
    if (pieces[i]->Top() != pieces[i - 1]->Top()) {
      ++lines;
      EXPECT_EQ(pieces[i]->Left(), w.AgreementFrase1->Left());
      EXPECT_EQ(pieces[i]->Top(), pieces[i - 1]->Top() + pieces[i - 1]->Height() + 3);
    }
  }
  EXPECT_GE(lines, 2);
  // Only pieces that follow another on their line are held to the break. One that starts a line
  // may be wider than the line, and moving it down again would not help.
  for (int i = 1; i < 5; ++i)
    if (pieces[i]->Left() != w.AgreementFrase1->Left()) EXPECT_LE(Right(pieces[i]), breakAt);
}

TEST_F(LicensePage, ASentenceWithMarkersOutOfOrderShowsWholeWithoutLinks) {
  // With %s2 ahead of %s1 the sentence cannot be cut in link order, so it goes whole into the
  // first phrase, markers included, and both links are hidden.
  Custom("LicenseAccepted2", "Accept %s2 before %s1", 0);
  Make();
  EXPECT_EQ(gWizard->AgreementFrase1->Caption(), L"Accept %s2 before %s1");
  EXPECT_EQ(gWizard->AgreementFrase3->Caption(), L"");
  EXPECT_FALSE(gWizard->EULALink2->Visible());
  EXPECT_FALSE(gWizard->SECLink2->Visible());
}

TEST_F(LicensePage, NextAndOptionsFollowTheAcceptance) {
  Make();
  TWizardForm& w = *gWizard;
  EXPECT_FALSE(w.NextButton->Enabled());
  EXPECT_TRUE(w.OptionsButton->Visible());
  EXPECT_FALSE(w.OptionsButton->Enabled());
  // The check box drives the radio pair, and Next and Options change with it: Options is visible
  // from the start but stays disabled until acceptance.
  w.CBLicense->SetChecked(true);
  EXPECT_TRUE(w.LicenseAcceptedRadio->Checked());
  EXPECT_TRUE(w.NextButton->Enabled());
  EXPECT_TRUE(w.OptionsButton->Enabled());
  // The first phrase toggles the box.
  w.AgreementFrase1->OnClick(w.AgreementFrase1);
  EXPECT_FALSE(w.CBLicense->Checked());
  EXPECT_TRUE(w.LicenseNotAcceptedRadio->Checked());
  EXPECT_FALSE(w.NextButton->Enabled());
  w.AgreementFrase1->OnClick(w.AgreementFrase1);
  EXPECT_TRUE(w.NextButton->Enabled());
  // The target page is left open here; the point is that an accepted license lets Next leave the
  // page.
  w.NextButtonClick();
  EXPECT_NE(w.CurPageID(), wpLicense);
}

TEST_F(LicensePage, TheUpdateFaceShowsTheNewsAndItsOwnAcceptance) {
  // The first element is the program's own name, as on a command line. /UPGRADE=2 selects the
  // update face.
  SetupParams = {"setup.exe", "/SILENTX", "/UPGRADE=2"};
  // Each bar becomes a line break and %1 the application's name, so the bars at both ends give the
  // caption its leading and trailing \r\n.
  Custom("UpdateFeatures", "|Line one %1|Line two|", 0);
  Make();
  TWizardForm& w = *gWizard;
  EXPECT_EQ(w.PageNameLabel->Caption(), L"Update Test App in a few seconds!");
  EXPECT_TRUE(w.PanelNewFeatures->Visible());
  EXPECT_FALSE(w.ComboBox1->Visible());
  EXPECT_FALSE(w.CBLicense->Visible());
  EXPECT_FALSE(w.Image3->Visible());
  EXPECT_FALSE(w.OptionsButton->Visible());
  EXPECT_EQ(w.UpgradeLabel->Caption(), L"An updated version of Test App is ready to be installed");
  EXPECT_EQ(w.UpgradeFeatures->Caption(), L"\r\nLine one Test App\r\nLine two\r\n");
  EXPECT_EQ(w.UpgradeLink->Caption(), L"Learn more about this update");
  // The same cut at the markers as on the fresh face, but here the check box itself carries the
  // first phrase, so the first link is placed from the box's right edge.
  EXPECT_EQ(w.CBLicense2->Caption(), L"Yes, I have read and accept the ");
  EXPECT_EQ(w.EulaLink->Caption(), L"Vexil End User Agreement");
  EXPECT_EQ(w.LinkLabel->Caption(), L" and the ");
  EXPECT_EQ(w.PrivacyLink->Caption(), L"Vexil Privacy Statement");
  EXPECT_EQ(w.EulaLink->Left(), Right(w.CBLicense2) + 2);
  EXPECT_EQ(w.EulaAddon->Left(), Right(w.PrivacyLink) + 3);
  EXPECT_FALSE(w.NextButton->Enabled());
  w.CBLicense2->SetChecked(true);
  EXPECT_TRUE(w.NextButton->Enabled());
}

TEST_F(LicensePage, AnUpdateSentenceWithoutMarkersIsTheCheckBoxCaptionAlone) {
  // The switch is read without regard to case, and without a value it counts as mode 1.
  SetupParams = {"setup.exe", "/upgrade"};
  Custom("LicenseAccepted2", "I agree to everything", 0);
  Make();
  TWizardForm& w = *gWizard;
  // Without markers there is nothing to cut: the whole sentence lands in the check box and the
  // other four pieces are emptied, so none keeps its default text.
  EXPECT_EQ(w.CBLicense2->Caption(), L"I agree to everything");
  EXPECT_EQ(w.EulaLink->Caption(), L"");
  EXPECT_EQ(w.LinkLabel->Caption(), L"");
  EXPECT_EQ(w.PrivacyLink->Caption(), L"");
  EXPECT_EQ(w.EulaAddon->Caption(), L"");
  // Mode 1: the hotfix news.
  EXPECT_EQ(w.UpgradeFeatures->Caption(), L"\r\n- Several bugs smashed!\r\n");
}

TEST_F(LicensePage, TheLanguageListAndItsChange) {
  SetupData.Header.LanguageOnWelcomePage = true;
  // Given for German only, so the split sentence below can appear only after the language change.
  Custom("LicenseAccepted2", "Ich akzeptiere %s1 und %s2", 1);
  Make();
  TWizardForm& w = *gWizard;
  // Sorted; the entry bound to a code page is left out while not active.
  ASSERT_EQ(w.ComboBox1->ItemCount(), 2);
  EXPECT_EQ(w.ComboBox1->Item(0), L"Deutsch");
  EXPECT_EQ(w.ComboBox1->Item(1), L"English");
  // List positions are not entry numbers: sorting puts Deutsch (entry 1) at 0 and English (entry
  // 0) at 1. Code that maps between the two must not assume they match.
  EXPECT_EQ(w.ComboBox1->ItemIndex(), 1);
  EXPECT_EQ(w.LangSelLabel->Caption(), L"#138 en");
  EXPECT_EQ(w.ComboBox1->Left(), Right(w.LangSelLabel) + 5);
  ASSERT_NE(w.WelcomeLangCombo, nullptr);
  EXPECT_EQ(w.WelcomeLangCombo->ItemCount(), 2);
  // Creating the page has already asked for the English text; clearing leaves just the calls made
  // by the change.
  gEulaCalls.clear();
  w.ComboBox1->SetItemIndex(0);
  // The test calls the handler itself after moving the selection. One call must switch the active
  // language, ask the script exactly once and rebuild the page's texts without leaving the page.
  w.ComboBox1Change();
  EXPECT_EQ(ActiveLanguage, 1);
  EXPECT_EQ(gEulaCalls, std::vector<std::string>{"de.rtf"});
  EXPECT_EQ(w.LicenseMemo->Text(), L"Agreement de.rtf");
  EXPECT_EQ(w.PageDescriptionLabel->Caption().substr(0, 4), L"#100");
  EXPECT_EQ(w.LangSelLabel->Caption(), L"#138 de");
  EXPECT_EQ(w.AgreementFrase1->Caption(), L"Ich akzeptiere ");
  EXPECT_TRUE(w.ComboBox1->Enabled());
  EXPECT_EQ(w.CurPageID(), wpLicense);
}

TEST_F(LicensePage, TheWelcomeChooserTakesEffectWithNext) {
  SetupData.Header.LanguageOnWelcomePage = true;
  gWizard = new TWizardForm(nullptr, host);
  gWizard->StartWizard();
  ASSERT_EQ(gWizard->CurPageID(), wpWelcome);
  ASSERT_NE(gWizard->WelcomeLangCombo, nullptr);
  EXPECT_TRUE(gWizard->WelcomeLangPanel->Visible());
  EXPECT_EQ(gWizard->WelcomeLangCombo->Item(gWizard->WelcomeLangCombo->ItemIndex()), L"English");
  gWizard->WelcomeLangCombo->SetItemIndex(0);
  EXPECT_EQ(ActiveLanguage, 0);  // only Next makes it count
  gEulaCalls.clear();
  // Next applies the pending choice before the license page is shown, so the script is asked once,
  // for the German text, and the page's own chooser and the button captions already agree with it.
  gWizard->NextButtonClick();
  EXPECT_EQ(ActiveLanguage, 1);
  EXPECT_EQ(gEulaCalls, std::vector<std::string>{"de.rtf"});
  ASSERT_EQ(gWizard->CurPageID(), wpLicense);
  EXPECT_EQ(gWizard->NextButton->Caption(), L"#16 de");
  EXPECT_EQ(gWizard->ComboBox1->Item(gWizard->ComboBox1->ItemIndex()), L"Deutsch");
}

TEST_F(LicensePage, ACodePageEntryIsListedWhileItIsActive) {
  SetupData.Header.LanguageOnWelcomePage = true;
  // Repeats the fixture's steps for entry 2. Messages, number and entry copy must all change
  // before the wizard is created, or its texts and its list would disagree.
  AssignSetupMessages(SetupData.LanguageEntries[2].Data);
  DecodeMessagesToUnicode();
  ActiveLanguage = 2;
  ActiveLanguageEntry = SetupData.LanguageEntries[2];
  Make();
  // All three entries are listed now, because the one bound to code page 1251 is the active one.
  // Russkij sorts last, at position 2.
  ASSERT_EQ(gWizard->ComboBox1->ItemCount(), 3);
  EXPECT_EQ(gWizard->ComboBox1->Item(2), L"Russkij");
  EXPECT_EQ(gWizard->ComboBox1->ItemIndex(), 2);
}

// Plain copies, so a test can compare them after the window callback has returned. -1 is neither a
// list position nor an entry number and so marks a value that was not filled in.
struct TWindowSeen {
  std::vector<std::wstring> items;
  int selected = -1;
  std::wstring title, label, close, textBefore, textAfter;
  int activeAfter = -1;
};
TWindowSeen gSeen;

// Runs as the window's callback. Everything about the opening state is copied before the selection
// moves, since the change replaces the viewer's text; the active language is read afterwards to
// show whether the window altered it.
void LookAtAgreementWindow(TLicenseForm& f) {
  gSeen = {};
  for (int i = 0; i < f.LangSelectCombo->ItemCount(); ++i) gSeen.items.push_back(f.LangSelectCombo->Item(i));
  gSeen.selected = f.LangSelectCombo->ItemIndex();
  gSeen.title = f.Caption();
  gSeen.label = f.SelLangLbl->Caption();
  gSeen.close = f.CloseTntBtn->Caption();
  gSeen.textBefore = f.LicenseMemo->Text();
  // German: entry 1, which sorts first.
  f.LangSelectCombo->SetItemIndex(0);
  f.LangSelectComboChange();
  gSeen.textAfter = f.LicenseMemo->Text();
  gSeen.activeAfter = ActiveLanguage;
}

TEST_F(LicensePage, TheAgreementWindowShowsTheTextInTheChosenLanguageOnly) {
  SetupData.Header.LanguageOnWelcomePage = true;
  Custom("SI_ReadLicense", "Read it in:", 0);
  TWizardForm::AgreementWindowFunction = &LookAtAgreementWindow;
  Make();
  // The handler gets the link as its own sender. The callback has finished by the time it returns,
  // so gSeen can be read straight away.
  gWizard->EULALink2->OnClick(gWizard->EULALink2);
  EXPECT_EQ(gSeen.items, (std::vector<std::wstring>{L"Deutsch", L"English"}));
  EXPECT_EQ(gSeen.selected, 1);
  EXPECT_EQ(gSeen.title, L"#152 en");
  EXPECT_EQ(gSeen.label, L"Read it in:");
  EXPECT_EQ(gSeen.close, L"Close");
  EXPECT_EQ(gSeen.textBefore, L"Agreement en.rtf");
  EXPECT_EQ(gSeen.textAfter, L"Agreement de.rtf");
  // The viewer went to German while the active language stayed at entry 0, both inside the window
  // and after it: this chooser affects the displayed text only.
  EXPECT_EQ(gSeen.activeAfter, 0);
  EXPECT_EQ(ActiveLanguage, 0);
  EXPECT_EQ(gWizard->LangSelLabel->Caption(), L"#138 en");
}

TEST_F(LicensePage, TheAgreementWindowSaysSoWhenALanguageHasNoText) {
  SetupData.Header.LanguageOnWelcomePage = true;
  // The fixture adds the English entry first, so position 1 is the German one. This relies on that
  // order and must run before anything is inserted ahead of it.
  SetupData.CustomMessageEntries.erase(SetupData.CustomMessageEntries.begin() + 1);  // German's EulaLang
  TWizardForm::AgreementWindowFunction = &LookAtAgreementWindow;
  Make();
  gWizard->EULALink2->OnClick(gWizard->EULALink2);
  // The fallback sentence is handed to the script in place of a file name, which is why the
  // script's "Agreement " stands in front of it.
  EXPECT_EQ(gSeen.textAfter, L"Agreement Licence file not found.");
}

std::vector<std::string> gLog;
void KeepLog(const std::string& line) { gLog.push_back(line); }

// The requests this build makes: with no vendor server it logs each one it
// would send instead.
int NewestVersionRequests() {
  // Counts log lines, not replies. The path contains the script runner's answers 7.1 and en, so it
  // matches only while those stay the same.
  int n = 0;
  for (const auto& line : gLog)
    if (line.find("/ui/0/7.1/en/getnewestversion") != std::string::npos) ++n;
  return n;
}

TEST_F(LicensePage, EachAcceptedNextAsksForTheNewestVersionOnce) {
  // Logging is set up before the wizard exists, so that requests made while it is created or first
  // shown would be counted too; the first check expects none.
  Debugging = true;
  SetDebugLogSink(&KeepLog);
  gLog.clear();
  Make();
  TWizardForm& w = *gWizard;
  EXPECT_EQ(NewestVersionRequests(), 0);
  w.CBLicense->SetChecked(true);
  w.NextButtonClick();
  ASSERT_EQ(w.CurPageID(), wpSelectDir);
  EXPECT_EQ(NewestVersionRequests(), 1);
  w.BackButtonClick();
  ASSERT_EQ(w.CurPageID(), wpLicense);
  // No new click on the box is needed: the acceptance survives going back, and leaving the page
  // again sends a second request.
  w.NextButtonClick();
  EXPECT_EQ(NewestVersionRequests(), 2);
  // The sink and the flag are process-wide, so the test puts both back itself.
  SetDebugLogSink(nullptr);
  Debugging = false;
}

TEST_F(LicensePage, AVerySilentRunAsksForTheNewestVersionToo) {
  Debugging = true;
  SetDebugLogSink(&KeepLog);
  gLog.clear();
  // Set before creation, and Make is not used, because in this mode StartWizard walks through the
  // pages by itself and accepts the license without a click on Next.
  InstallMode = TSetupInstallMode::VerySilent;
  SuppressMsgBoxes = true;
  gWizard = new TWizardForm(nullptr, host);
  gWizard->StartWizard();
  EXPECT_TRUE(gWizard->CBLicense->Checked());
  EXPECT_EQ(NewestVersionRequests(), 1);
  SetDebugLogSink(nullptr);
  Debugging = false;
}

// ---- the agreement window's text and title

// Whether the viewer's characters [from, to) are all bold.
bool Bold(TRichEditViewer* v, int from, int to) {
  // Reads the format by selecting the range, so the viewer's selection is moved. If the range is
  // only partly bold, the control clears CFM_BOLD in dwMask; testing mask and effect together
  // therefore demands that all of it is bold. cbSize has to be set first, since it tells the
  // control which structure it was given.
  HWND h = v->Handle();
  SendMessageW(h, EM_SETSEL, from, to);
  CHARFORMAT2W cf{};
  cf.cbSize = sizeof cf;
  SendMessageW(h, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  return (cf.dwMask & CFM_BOLD) && (cf.dwEffects & CFE_BOLD);
}

struct TAgreementSeen {
  std::wstring textBefore, textAfter;
  bool boldBefore = false, boldAfter = false, plainBefore = false;
  bool titleCovers = false;
  int titleTextPixels = 0;
};
TAgreementSeen gAgreement;

// The right and bottom edges are excluded, and the top byte is masked off so that alpha does not
// matter. Coordinates are not checked here, so callers keep them inside the picture.
int CountBlack(const TDibSection32& d, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += (d.Pixel(x, y) & 0xFFFFFF) == 0;
  return n;
}

void LookAtAgreementText(TLicenseForm& f) {
  gAgreement = {};
  TRichEditViewer* v = f.LicenseMemo;
  gAgreement.textBefore = v->Text();
  // "Agreement bold ...": characters 10 to 14 are the word "bold".
  gAgreement.boldBefore = Bold(v, 10, 14);
  gAgreement.plainBefore = !Bold(v, 0, 9);
  f.LangSelectCombo->SetItemIndex(0);
  f.LangSelectComboChange();
  gAgreement.textAfter = v->Text();
  gAgreement.boldAfter = Bold(v, 10, 14);
  // The skinned title over the whole window, its heading in the band.
  gAgreement.titleCovers = f.ImageBG->Left() == 0 && f.ImageBG->Top() == 0 &&
                           f.ImageBG->Width() == f.ClientWidth() && f.ImageBG->Height() == f.ClientHeight();
  if (f.ImageBG->Bitmap()) {
    const TDibSection32 d = TDibSection32::CopyOf(f.ImageBG->Bitmap());
    // Only a picture of the client area's size is measured. Otherwise the count stays 0 and the
    // test's lower bound of 20 fails.
    if (d.Width() == f.ClientWidth() && d.Height() == f.ClientHeight())
      gAgreement.titleTextPixels = CountBlack(d, kTitleBoxLeft, 10, d.Width() - kTitleBoxRightMargin, 60);
  }
}

// Rich text shows as rich text (also after a language change in the window);
// plain text as plain text. Either way under the skinned title.
TEST_F(LicensePage, TheAgreementWindowShowsRichTextAsRichText) {
  SetupData.Header.LanguageOnWelcomePage = true;
  struct Case {
    bool rich;
    const wchar_t* before;
    const wchar_t* after;
  } cases[] = {{true, L"Agreement bold en.rtf", L"Agreement bold de.rtf"},
               {false, L"Agreement en.rtf", L"Agreement de.rtf"}};
  TWizardForm::AgreementWindowFunction = &LookAtAgreementText;
  for (const Case& c : cases) {
    // Set before Make, because the agreement is already written into the viewer while the page is
    // being shown.
    gRichAgreement = c.rich;
    Make();
    gWizard->EULALink2->OnClick(gWizard->EULALink2);
    EXPECT_EQ(gAgreement.textBefore, c.before);
    EXPECT_EQ(gAgreement.textAfter, c.after);
    // In the plain case positions 10 to 14 hold "en.r", which must not be bold.
    EXPECT_EQ(gAgreement.boldBefore, c.rich) << c.rich;
    EXPECT_EQ(gAgreement.boldAfter, c.rich) << c.rich;
    EXPECT_TRUE(gAgreement.plainBefore) << c.rich;
    EXPECT_TRUE(gAgreement.titleCovers);
    EXPECT_GT(gAgreement.titleTextPixels, 20);
    // The next round overwrites the pointer, so this wizard is deleted here. Setting it to null
    // matters as well: the script runner would otherwise write into the deleted form while the
    // next one is being constructed.
    delete gWizard;
    gWizard = nullptr;
  }
}

// ---- the wizard's skinned background

// A 16 x 16 32-bit BMP file image: `argb` on the right half, transparent left.
std::string SmallPictureFile(uint32_t argb) {
  const int w = 16, h = 16;
  // A 14-byte file header, a 40-byte info header and 16 * 16 * 4 = 1024 bytes of pixels, 1078 in
  // all. The zero fill supplies the remaining header fields, including "no compression", and the
  // transparent pixels.
  std::string f(14 + 40 + w * h * 4, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    // BMP fields are little-endian, so the lowest byte goes first.
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, static_cast<uint32_t>(f.size()));
  // The pixel data starts at 14 + 40 = 54; the next field is the info header's own size.
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  f[26] = 1;
  f[28] = 32;
  // Fills columns 8 to 15 of each row. All rows are alike, so the bottom-up row order of a BMP
  // makes no difference to the tests.
  for (int y = 0; y < h; ++y)
    for (int x = w / 2; x < w; ++x) put32(54 + (y * w + x) * 4, argb);
  return f;
}

// Returns a separate copy, so a picture taken earlier can be compared with one taken after a
// redraw.
TDibSection32 TitleOf(TWizardForm& w) { return TDibSection32::CopyOf(w.ImageBG->Bitmap()); }

// The title drawn into the background picture that covers the client area:
// the frame, the band and the page's caption; the inner pages cut to the body.
TEST_F(LicensePage, TheSkinnedTitleCoversTheClientAreaAndFollowsThePage) {
  Make();
  TWizardForm& w = *gWizard;
  ASSERT_NE(w.ImageBG->Bitmap(), nullptr);
  EXPECT_EQ(w.ImageBG->Left(), 0);
  EXPECT_EQ(w.ImageBG->Top(), 0);
  EXPECT_EQ(w.ImageBG->Width(), w.ClientWidth());
  EXPECT_EQ(w.ImageBG->Height(), w.ClientHeight());
  const TDibSection32 d = TitleOf(w);
  ASSERT_EQ(d.Width(), w.ClientWidth());
  ASSERT_EQ(d.Height(), w.ClientHeight());
  const uint32_t rgb = 0xFFFFFF;
  // TColor keeps red in its lowest byte, so the channels are taken apart and rebuilt in the
  // bitmap's order before comparing.
  const auto colour = [](TColor c) { return MakePixel(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 0); };
  EXPECT_EQ(d.Pixel(3, 3) & rgb, colour(kSkinBackColor));
  EXPECT_EQ(d.Pixel(d.Width() - 3, d.Height() - 3) & rgb, colour(kSkinBackColor));
  const std::vector<uint32_t> t = BuiltInTemplatePixels();
  // The expected band colour is worked out from the template's pixel at row 20, column 30, so it
  // follows the template instead of being a fixed number.
  EXPECT_EQ(d.Pixel(d.Width() - 40, 30) & rgb, RecolorPixel(t[20 * kSkinTemplateWidth + 30], rpYellow, kSkinFrameColor) & rgb);
  EXPECT_EQ(d.Pixel(d.Width() / 2, d.Height() / 2) & rgb, colour(kSkinGreyColor));
  const int textBefore = CountBlack(d, kTitleBoxLeft, 10, d.Width() - kTitleBoxRightMargin, 60);
  EXPECT_GT(textBefore, 20);

  // The outer notebook shows the body only, below the band.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  // GetWindowRgn copies into a region that must already exist, and returns ERROR when the window
  // has none.
  ASSERT_NE(GetWindowRgn(w.OuterNotebook->Handle(), rgn), ERROR);
  RECT box{};
  GetRgnBox(rgn, &box);
  // The region is measured from the notebook's own corner; adding its position gives form
  // coordinates: 60 down, and 12 in from either side.
  EXPECT_EQ(box.top + w.OuterNotebook->Top(), 60);
  EXPECT_EQ(box.left + w.OuterNotebook->Left(), 12);
  EXPECT_EQ(box.right + w.OuterNotebook->Left(), w.ClientWidth() - 12);

  // A new caption of the current page is drawn at once.
  w.PageFromID(wpLicense)->SetCaption(L"A much longer caption than the one before it");
  EXPECT_GT(CountBlack(TitleOf(w), kTitleBoxLeft, 10, d.Width() - kTitleBoxRightMargin, 60), textBefore);

  // The welcome page keeps its whole rectangle, under the finished heading.
  w.ShowPage(wpWelcome);
  // Here ERROR is the wanted answer: the window has no region and so shows its whole rectangle.
  EXPECT_EQ(GetWindowRgn(w.OuterNotebook->Handle(), rgn), ERROR);
  // The test owns this region, as GetWindowRgn only filled it in.
  DeleteObject(rgn);
  EXPECT_GT(CountBlack(TitleOf(w), kTitleBoxLeft, 10, d.Width() - kTitleBoxRightMargin, 60), 20);
}

// The title's icon: the small wizard picture, or in an update run the update
// picture (the package's bitmap 3), at 18,18 at its own size.
TEST_F(LicensePage, TheTitleIconIsTheSmallPictureOrTheUpdatePicture) {
  SetupData.WizardImages[1] = SmallPictureFile(0xFF0000C0u);
  SetupData.WizardImages[2] = SmallPictureFile(0xFFC00000u);
  struct Case {
    std::vector<std::string> params;
    uint32_t rgb;
  } cases[] = {{{"setup.exe"}, 0x0000C0u}, {{"setup.exe", "/upgrade=2"}, 0xC00000u}};
  for (const Case& c : cases) {
    SetupParams = c.params;
    Make();
    const TDibSection32 d = TitleOf(*gWizard);
    // With the icon at 18,18 this is its pixel 12,5, in the coloured right half; the second probe,
    // 3,5, falls in the transparent left half.
    EXPECT_EQ(d.Pixel(18 + 12, 18 + 5) & 0xFFFFFF, c.rgb) << c.params.size();
    // Its transparent half shows the band.
    EXPECT_NE(d.Pixel(18 + 3, 18 + 5) & 0xFFFFFF, c.rgb) << c.params.size();
    delete gWizard;
    gWizard = nullptr;
  }
}

// The package's bitmaps 6, 7 and 8 become the three small pictures, kept with
// their transparency; Image3 shows on the license page only.
TEST_F(LicensePage, TheSmallPicturesAreThePackagesBitmapsWithTheirAlpha) {
  const uint32_t colours[3] = {0xFF2040C0u, 0x80FF0000u, 0xFF10A010u};
  // The list counts from 0, so bitmaps 6, 7 and 8 are at 5, 6 and 7.
  for (int i = 0; i < 3; ++i) SetupData.WizardImages[5 + i] = SmallPictureFile(colours[i]);
  Make();
  TWizardForm& w = *gWizard;
  TTransparentImage* images[] = {w.Image1, w.Image2, w.Image3};
  for (int i = 0; i < 3; ++i) {
    const TTransparentBitmap* p = images[i]->Picture();
    ASSERT_NE(p, nullptr) << i;
    EXPECT_EQ(p->Width(), 16);
    EXPECT_EQ(p->Height(), 16);
    // Stored colours are already multiplied by alpha: the half-transparent red 0x80FF0000 keeps
    // only about half its red. A fully transparent pixel is therefore 0 in all four bytes.
    EXPECT_EQ(p->Dib().Pixel(12, 5), PremultiplyPixel(colours[i])) << i;
    EXPECT_EQ(p->Dib().Pixel(3, 5), 0u) << i;
  }
  EXPECT_TRUE(w.Image1->Visible());
  EXPECT_TRUE(w.Image2->Visible());
  EXPECT_TRUE(w.Image3->Visible());
  w.ShowPage(wpWelcome);
  EXPECT_FALSE(w.Image3->Visible());
}

// Without such bitmaps the pictures hold nothing (and draw nothing).
TEST_F(LicensePage, WithoutTheBitmapsTheSmallPicturesStayEmpty) {
  Make();
  // A null picture, not an empty one, so code that uses Picture() has to check it first.
  EXPECT_EQ(gWizard->Image1->Picture(), nullptr);
  EXPECT_EQ(gWizard->Image2->Picture(), nullptr);
  EXPECT_EQ(gWizard->Image3->Picture(), nullptr);
}

}  // namespace
}  // namespace orvo
