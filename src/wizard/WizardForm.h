// The setup wizard: one dialog whose pages show one at a time. It owns the
// page list and the navigation rules, the checks run when a page is left, the
// texts of the built-in pages, the selection of types, components and tasks,
// the ready memo and the values remembered from an earlier installation. The
// run sequence that creates it is its host (WizardHost.h).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/SimpleStringList.h"
#include "formats/SetupEntries.h"
#include "vendor/LicenseForm.h"
#include "vendor/LicenseSentence.h"
#include "vendor/VxBackground.h"
#include "wizard/BitmapImage.h"
#include "wizard/NewCheckListBox.h"
#include "wizard/NewNotebook.h"
#include "wizard/NewProgressBar.h"
#include "wizard/NewStaticText.h"
#include "wizard/PasswordEdit.h"
#include "wizard/RichEditViewer.h"
#include "wizard/SetupForm.h"
#include "wizard/WizardFormChoices.h"
#include "wizard/WizardHost.h"
#include "wizard/WizardPage.h"
#include "win/StdControls.h"

namespace orvo {

// Built-in page IDs, in list order (15 stands after 14 and is reached only by
// the offer redirects).
enum TWizardPageID : int {
  wpWelcome = 1, wpLicense, wpPassword, wpInfoBefore, wpUserInfo, wpSelectDir, wpSelectComponents,
  wpSelectProgramGroup, wpSelectTasks, wpReady, wpPreparing, wpInstalling, wpInfoAfter, wpFinished,
  wpCustomInfo,
};
constexpr int kFirstScriptPageID = 100;

// The values read back from an earlier installation's uninstall key.
struct TPreviousData {
  std::string AppDir, Group, SetupType, UserName, UserOrg;
  bool NoIcons = false;
  std::vector<std::string> SelectedComponents, DeselectedComponents, SelectedTasks, DeselectedTasks;
  bool ComponentsRead = false;  // "Selected Components" was present
};

class TWizardForm : public TSetupForm {
  ORVO_CLASS_INFO
public:
  TWizardForm(TComponent* owner, TWizardHost& host);
  ~TWizardForm() override;

  // ---- frame
  TBitmapImage* WizardSmallBitmapImage;
  TBevel* Bevel;
  TBevel* Bevel1;
  TBitmapImage* ImageBG;
  TBitmapImage* ImageBGTemplate;
  TTransparentImage* Image3;
  TButton* BackButton;
  TButton* NextButton;
  TButton* CancelButton;
  TButton* OptionsButton;
  TButton* SkipButton;
  TNewStaticText* BeveledLabel;
  TNewStaticText* PageNameLabel;
  TNewStaticText* PageDescriptionLabel;
  TNewNotebook* OuterNotebook;
  TNewNotebook* InnerNotebook;
  TNewStaticText* TstLbl;
  TPanel* MainPanel;
  TNewNotebookPage* WelcomePage;
  TNewNotebookPage* InnerPage;
  TNewNotebookPage* FinishedPage;
  // ---- welcome
  TBitmapImage* WizardBitmapImage;
  TNewStaticText* WelcomeLabel1;
  TNewStaticText* WelcomeLabel2;
  // ---- license (WizardLicensePage.cpp): the hidden viewer and radio buttons
  // hold the text and the acceptance; the faces show them
  TNewNotebookPage* LicensePage;
  TBitmapImage* BrandImage;
  TRichEditViewer* LicenseMemo;
  TRadioButton* LicenseAcceptedRadio;
  TRadioButton* LicenseNotAcceptedRadio;
  TNewStaticText* LangSelLabel;
  TComboBox* ComboBox1;
  TTransparentImage* Image1;
  TTransparentImage* Image2;
  TCheckBox* CBLicense;
  TNewStaticText* AgreementFrase1;
  TNewStaticText* AgreementFrase2;
  TNewStaticText* AgreementFrase3;
  TNewStaticText* EULALink2;
  TNewStaticText* SECLink2;
  TNewStaticText* LicenseLabel1;
  TNewStaticText* LicenseLabel1b;
  TNewStaticText* LicenseLabel1c;
  TNewStaticText* PrivacyLink2;
  TPanel* PanelNewFeatures;
  TBitmapImage* ImageUpg;
  TNewStaticText* UpgradeLabel;
  TNewStaticText* UpgradeFeatures;
  TNewStaticText* UpgradeLink;
  TShape* UpgradeSeparator;
  TPanel* PanelCBLicense;
  TCheckBox* CBLicense2;
  TNewStaticText* EulaLink;
  TNewStaticText* LinkLabel;
  TNewStaticText* PrivacyLink;
  TNewStaticText* EulaAddon;
  // the welcome page's language chooser (built by InitializeTexts)
  TPanel* WelcomeLangPanel = nullptr;
  TComboBox* WelcomeLangCombo = nullptr;
  // ---- password
  TNewNotebookPage* PasswordPage;
  TNewStaticText* PasswordLabel;
  TNewStaticText* PasswordEditLabel;
  TPasswordEdit* PasswordEdit;
  // ---- information before
  TNewNotebookPage* InfoBeforePage;
  TNewStaticText* InfoBeforeClickLabel;
  TRichEditViewer* InfoBeforeMemo;
  // ---- user information
  TNewNotebookPage* UserInfoPage;
  TNewStaticText* UserInfoNameLabel;
  TEdit* UserInfoNameEdit;
  TNewStaticText* UserInfoOrgLabel;
  TEdit* UserInfoOrgEdit;
  // ---- options (directory and tasks)
  TNewNotebookPage* SelectDirPage;
  TNewStaticText* SelectDirLabel;
  TEdit* DirEdit;
  TButton* DirBrowseButton;
  TNewStaticText* SelectDirBrowseLabel;
  TBitmapImage* SelectDirBitmapImage;
  TNewStaticText* DiskSpaceLabel;
  TNewCheckListBox* TasksList;
  TNewCheckListBox* TasksListUTF;
  // ---- components
  TNewNotebookPage* SelectComponentsPage;
  TNewStaticText* SelectComponentsLabel;
  TComboBox* TypesCombo;
  TNewCheckListBox* ComponentsList;
  TNewStaticText* ComponentsDiskSpaceLabel;
  // ---- program group
  TNewNotebookPage* SelectProgramGroupPage;
  TBitmapImage* SelectGroupBitmapImage;
  TNewStaticText* SelectStartMenuFolderLabel;
  TNewStaticText* SelectStartMenuFolderBrowseLabel;
  TEdit* GroupEdit;
  TButton* GroupBrowseButton;
  TCheckBox* NoIconsCheck;
  // ---- tasks
  TNewNotebookPage* SelectTasksPage;
  TNewStaticText* SelectTasksLabel;
  // ---- ready
  TNewNotebookPage* ReadyPage;
  TNewStaticText* ReadyLabel;
  TMemo* ReadyMemo;
  // ---- preparing
  TNewNotebookPage* PreparingPage;
  TBitmapImage* PreparingErrorBitmapImage;
  TNewStaticText* PreparingLabel;
  // ---- installing
  TNewNotebookPage* InstallingPage;
  TNewStaticText* InstallingLabel;
  TNewStaticText* StatusLabel;
  TNewStaticText* FilenameLabel;
  TNewProgressBar* ProgressGauge;
  TNewStaticText* GoogleLbl1;
  TNewStaticText* GoogleLbl2;
  TNewStaticText* GoogleNewStaticText;
  // ---- information after
  TNewNotebookPage* InfoAfterPage;
  TNewStaticText* InfoAfterClickLabel;
  TRichEditViewer* InfoAfterMemo;
  // ---- the offer (its face: WizardToolbarOffer.cpp)
  TNewNotebookPage* CustomInfoPage;
  TBitmapImage* CustomInfoImage;
  TNewStaticText* FeaturesLbl;
  TNewStaticText* FeatureLbl1;
  TNewStaticText* FeatureLbl2;
  TNewStaticText* FeatureLbl3;
  TShape* DotShape1;
  TShape* DotShape2;
  TShape* DotShape3;
  TCheckBox* InstallGoogleRBtn;
  TNewStaticText* HintLbl;
  TNewStaticText* NoteLbl;
  TNewStaticText* GoogleTermsLink;
  TNewStaticText* GooglePrivacyLink;
  TNewStaticText* AndLbl;
  // ---- finished
  TBitmapImage* WizardBitmapImage2;
  TNewStaticText* FinishedHeadingLabel;
  TNewStaticText* FinishedLabel;
  TRadioButton* YesRadio;
  TRadioButton* NoRadio;
  TNewCheckListBox* RunList;

  // ---- pages and navigation (WizardNavigation.cpp)
  int CurPageID() const { return curPageID_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TWizardPage* Pages(int i) const { return pages_.at(i); }
  void RegisterBuiltInPage(int id, TNewNotebookPage* outer, const std::wstring& description,
                           const std::wstring& caption, TNewNotebookPage* inner);
  // Inserts a script page after AfterID (-1: at the end) with the next custom ID
  // and a new inner notebook page.
  void InsertScriptPage(TWizardPage* page, int afterID);
  int FindPageIndex(int id) const;
  TWizardPage* PageFromID(int id) const;
  void ShowPage(int id);
  bool ShouldSkipPage(int id);
  void NextButtonClick();
  void BackButtonClick();
  void AskCancel(bool& cancel, bool& confirm);
  // The first page and, in silent runs, the walk without a user.
  void StartWizard();
  void AdvanceSilently();
  bool Finished() const { return finished_; }
  void SetFinishedText(const std::wstring& text);
  int AdjustLabelHeight(TNewStaticText* label);
  // The directory page's name rules for a script page's edit (shows the
  // problem; false when the name is refused).
  bool CheckDirectoryName(const std::wstring& text);
  // The folder dialog with the wizard's texts and checks; true when confirmed.
  bool BrowseForDirectory(std::wstring& path, bool appendName, const std::wstring& newFolderName);
  // The wizard of this process (null before it is created and after it is freed).
  static TWizardForm* Current();
  void IncTopDecHeight(TControl* control, int amount);
  void InitializeTexts();

  // ---- license page (WizardLicensePage.cpp)
  TLicenseMode LicenseMode() const;  // from "/upgrade", asked each time
  void RebuildFaceWithGoogle();      // the fresh face's layout
  void ComboBox1Change();
  void ShowAgreementWindow();
  // "EulaLang" of one language (entries bound to exactly it), else "Licence file not found.".
  static std::string EulaLangFor(int languageIndex);
  // Tests take the agreement window instead of its modal loop.
  using TAgreementWindowFn = void (*)(TLicenseForm& form);
  static TAgreementWindowFn AgreementWindowFunction;

  // ---- skinned background (WizardSkin.cpp)
  // Draws the current page's title into ImageBG, which covers the client area
  // under every control, and cuts the inner pages to the frame's body so the
  // title band shows above them. Run each time a page is activated.
  void DrawPageTitle();
  // Whether this run makes the wizard's windows only on request: a very
  // silent run never shows the wizard unless a page cannot be left after the
  // installation. Every control exists either way.
  static bool WindowsOnRequest();

  // ---- the toolbar offer (WizardToolbarOffer.cpp)
  // The offer's language code from the license page's language combo (the
  // active language while nothing is chosen there); with fallback for URLs
  // and file names.
  std::string ToolbarLanguage(bool withFallback) const;
  // The offer page's texts, layout and banner, run each time it shows.
  void CustomInfoPageEnter();
  // Remembers the check box as the user's choice ("GTDefault").
  void CustomInfoPageExit();
  // The addresses behind the two links.
  std::wstring GoogleTermsUrl() const;
  std::wstring GooglePrivacyUrl() const;
  // The offer page's visible size, which its layout keeps to.
  int OfferPageWidth() const;
  int OfferPageHeight() const;
  // ---- the toolbar installer (WizardGoogleInstaller.cpp)
  // The local path of the toolbar installer, taken from the package (NT, a
  // packaged language) or downloaded into the temporary directory with the
  // installing page's progress and Skip button; empty when there is none (a
  // failed or skipped download has shown the failure dialog).
  std::string GetGoogleInstaller();
  // The last path came from a download: it must pass the signature check.
  bool GoogleInstallerDownloaded() const { return googleDownloaded_; }
  void SkipButtonClick();
  // The failure dialog (not in runs without message boxes: logged there).
  void ShowGoogleFailedDialog();

  // ---- selection (WizardSelection.cpp)
  const TSetupTypeEntry* SelectedSetupType() const;
  // Names (or descriptions, indented by level) of the checked components.
  std::vector<std::string> ListSelectedComponents(bool descriptions, bool indent) const;
  std::vector<std::string> ListSelectedTasks(bool descriptions, bool groupLines, bool indent);
  TSimpleStringList SelectedComponentsList() const;
  TSimpleStringList SelectedTasksList();
  int64_t CurrentComponentsSpace() const { return componentsSpace_; }
  bool NoIcons() const { return NoIconsCheck->Checked(); }

  // ---- checks and memo (WizardChecks.cpp)
  bool CheckDirEdit();
  bool CheckGroupEdit();
  void FillRunList(const TSimpleStringList& components, const TSimpleStringList& tasks);
  void UpdateReadyMemo();
  bool CheckPendingOperations();
  const TPreviousData& PreviousData() const { return prev_; }

  // "[name]", "[name/ver]", "[kb]", "[mb]" in a message of the active language.
  std::wstring ExpandedMessage(int id, int64_t space = -1) const;
  static std::wstring Msg(int id);
  // Kilobytes and megabytes as the wizard writes them (rounded up, grouped).
  static std::string FormatKB(int64_t bytes);
  static std::string FormatMB(int64_t bytes);

  // The browse buttons' dialog (tests replace it; the default is the folder dialog).
  using TBrowseFn = bool (*)(TWizardForm& wizard, bool startMenu, bool appendName, std::wstring& path,
                             const std::wstring& newFolderName);
  static TBrowseFn BrowseFunction;

protected:
  bool CloseQuery() override;
  void DoShow() override;  // the offer's check box from the user's last choice
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void CreateWnd() override;

private:
  // Answers the script's wizard functions while the form exists.
  std::unique_ptr<TWizardFormChoices> choices_;
  void CreateControls();
  void CreateFrame();
  void CreateInnerPages();
  void LoadImages();
  void LoadShellIcons();
  void LoadSkinImages();
  // The package's picture numbered from 1 (1 the large wizard image, 2 the
  // small one); null when the package has none there.
  static HBITMAP PackageBitmap(int number);
  void ApplyPlacement();
  TNewStaticText* NewLabel(TControl* parent, const wchar_t* name, int l, int t, int w, int h, bool wrap = true);
  TNewNotebookPage* NewInnerPage(const wchar_t* name);
  void AppendSystemMenu();
  // The system menu's Close item follows the Cancel button.
  void UpdateCloseMenuItem();
  // Cuts the outer notebook's window to the skin's body while an inner page shows.
  void ApplyNotebookRegion();

  // navigation
  bool CheckPage(int id);
  void StoreLeavingPage(int id, bool& stop);
  void PreparePage(int id);
  void WalkForward(int from);
  void UpdateButtons();
  void FocusFor(int id);
  void RunInstall();

  // selection
  void FillTypesCombo();
  void FillComponentsList();
  void InitialComponentSelection();
  void SelectComponentsFromType(const std::string& typeName, bool isCustom);
  void SelectComponentsByNames(const std::vector<std::string>& check, const std::vector<std::string>& uncheck);
  void UpdateComponentSizes();
  void TypesComboChange();
  void ComponentsListClickCheck();
  bool ComponentsMatchLastType() const;
  void RememberTypeChoice();
  bool TaskApplies(const TSetupTaskEntry& task, const TSimpleStringList& components) const;
  bool IsExclusiveGroup(const std::string& group, const TSimpleStringList& components) const;
  void BuildTaskLists();
  void RefreshTaskTexts();
  void CopyVisibleTaskStates();
  void ApplyLaunchTaskRule();
  void TasksListUTFClickCheck();
  void TasksListUTFClick();
  void SelectTasksByNames(const std::vector<std::string>& check, const std::vector<std::string>& uncheck);
  void UpdateTaskList();  // builds, or after a component change rebuilds, keeping choices by name

  // checks
  void ReadPreviousData();
  bool CheckPasswordPage();
  bool CheckUserInfoPage();
  bool CheckDirPage();
  bool CheckComponentsPage();
  bool AskDiskSpace(int64_t required);
  void DirBrowseButtonClick();
  void GroupBrowseButtonClick();
  void NoIconsCheckClick();
  void LicenseChoiceClick();
  void CreateLicenseFaces();
  void CreateOfferFace();
  void LayoutOfferFace();
  void InitializeLicenseTexts();
  void BuildLanguageLists();
  void ChangeLanguage(int index);
  void WelcomeLanguageTakesEffect();
  void LayoutUpdateFace();
  void AcceptanceClick(bool accepted);
  void SizeToText(TNewStaticText* label);
  std::vector<TLicenseLanguageItem> LicenseLanguageItems() const;
  void OptionsButtonClick();
  bool Visible_() const;  // the wizard is shown to the user

  TWizardHost& host_;
  std::vector<TWizardPage*> pages_;
  int curPageID_ = 0;
  int nextCustomID_ = 0;
  bool finished_ = false;
  bool offerStep_ = false;        // the current Next step started on the offer page
  int offerCameAfter_ = wpLicense;  // the page whose leaving brought the offer
  bool tasksOutdated_ = false;
  bool tasksBuilt_ = false;
  bool firstOptionsVisit_ = true;
  bool ignoreNextClick_ = false;
  bool inInitializeTexts_ = false;
  bool shellIconsLoaded_ = false;
  int lastTypeIndex_ = -1;
  bool typeMatched_ = false;  // a type was named by "/Type=" or the previous data
  std::vector<std::string> componentsAtTypeChoice_;
  int64_t componentsSpace_ = 0;
  TPreviousData prev_;
  std::wstring defaultDir_, defaultGroup_;
  std::vector<int> visibleTaskRow_;  // for each visible row, its model row
  bool toolbarSkip_ = false;       // the Skip dialog's answer, read by the download loop
  bool googleDownloaded_ = false;
  friend class TWizardPage;
};

}  // namespace orvo
