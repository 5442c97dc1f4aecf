// The classes scripts see. The UI layer's classes list their published
// properties (the same names and types as the UI layer's property tables, which
// a Win32 test compares); the wizard's classes and the custom pages list the
// members the engine registers itself.
#include "scriptapi/ScriptDeclarations.h"

#include "pascal/Runtime.h"
#include "scriptapi/ScriptBinding.h"
#include "scriptapi/ScriptFunctionTable.h"

namespace orvo::scriptapi {
namespace {

using pascal::TClassDecl;
using pascal::TPropertyDecl;

// The first two flags are readable and writable, as the variants below show; the empty braces mean
// that the property takes no index.
TPropertyDecl Rw(const char* name, const char* type) { return TPropertyDecl{name, type, {}, true, true, false}; }
TPropertyDecl Ro(const char* name, const char* type) { return TPropertyDecl{name, type, {}, true, false, false}; }
// For a property a script may set but not read back.
TPropertyDecl Wo(const char* name, const char* type) { return TPropertyDecl{name, type, {}, false, true, false}; }
// The indexed variants take one Integer, so a script writes Name[I].
TPropertyDecl IdxRw(const char* name, const char* type) { return TPropertyDecl{name, type, {"Integer"}, true, true, false}; }
TPropertyDecl IdxRo(const char* name, const char* type) { return TPropertyDecl{name, type, {"Integer"}, true, false, false}; }

// Builds the list with each parent ahead of its descendants. Keep that order when adding a class,
// because BindScriptFunctions registers the classes in the order of this list. TPersistent is
// named as a parent but not added here, so the runtime has to know it already.
std::vector<TClassDecl> Build() {
  std::vector<TClassDecl> c;
  // Appends one class. Constructors are not a parameter; a class that declares one gets it through
  // c.back() straight after its own add.
  auto add = [&](const char* name, const char* parent, std::vector<TPropertyDecl> props,
                 std::vector<std::string> methods = {}) {
    c.push_back(TClassDecl{name, parent, std::move(props), std::move(methods), {}});
  };
  // The UI layer's classes with their published properties.
  add("TFont", "TPersistent", {Rw("Name", "String"), Rw("Size", "Integer"), Rw("Height", "Integer"), Rw("Style", "TFontStyles"),
                    Rw("Color", "TColor"), Rw("Charset", "Integer")});
  // Root of the controls, the timer and the wizard pages below, which all inherit Name, Tag and
  // Owner from it.
  add("TComponent", "TPersistent", {Rw("Name", "String"), Rw("Tag", "Integer"), Ro("Owner", "TComponent"),
                         Ro("ComponentCount", "Integer")});
  // Has to follow the add of TComponent directly, since c.back() is whichever class was added
  // last. No other class in this table declares a constructor.
  c.back().constructors = {"constructor Create(AOwner: TComponent);"};
  // Holds what the controls have in common, so the classes below list only what they add.
  // ClientWidth and ClientHeight are read-only at this level.
  add("TControl", "TComponent",
      {Rw("Left", "Integer"), Rw("Top", "Integer"), Rw("Width", "Integer"), Rw("Height", "Integer"),
       Ro("ClientWidth", "Integer"), Ro("ClientHeight", "Integer"), Rw("Anchors", "TAnchors"),
       Rw("Visible", "Boolean"), Rw("Enabled", "Boolean"), Rw("Caption", "String"), Rw("Text", "String"),
       Rw("Hint", "String"), Rw("Cursor", "Integer"), Rw("Font", "TFont"), Rw("ParentFont", "Boolean"),
       Rw("Color", "TColor"), Rw("ParentColor", "Boolean"), Rw("TabOrder", "Integer"), Rw("TabStop", "Boolean"),
       Rw("Parent", "TControl"), Rw("OnClick", "TNotifyEvent"), Rw("OnDblClick", "TNotifyEvent"),
       Rw("OnEnter", "TNotifyEvent"), Rw("OnExit", "TNotifyEvent"), Rw("OnResize", "TNotifyEvent"),
       Rw("OnKeyDown", "TKeyEvent"), Rw("OnKeyUp", "TKeyEvent"), Rw("OnKeyPress", "TKeyPressEvent"),
       Rw("OnMouseDown", "TMouseEvent"), Rw("OnMouseUp", "TMouseEvent"), Rw("OnMouseMove", "TMouseMoveEvent")});
  // Declares ClientWidth and ClientHeight again, this time writable: a script can size a form by
  // its client area, but not an ordinary control.
  add("TForm", "TControl",
      {Rw("BorderStyle", "TFormBorderStyle"), Rw("BorderIcons", "TBorderIcons"), Rw("ClientWidth", "Integer"),
       Rw("ClientHeight", "Integer"), Rw("ModalResult", "TModalResult"), Rw("ActiveControl", "TControl"),
       Rw("OnShow", "TNotifyEvent"), Rw("OnHide", "TNotifyEvent"), Rw("OnActivate", "TNotifyEvent"),
       Rw("OnDeactivate", "TNotifyEvent"), Rw("OnCloseQuery", "TCloseQueryEvent"), Rw("OnClose", "TCloseEvent")},
      {"function ShowModal: Integer;", "procedure Close;", "procedure Show;", "procedure Hide;"});
  add("TButton", "TControl", {Rw("Default", "Boolean"), Rw("Cancel", "Boolean"), Rw("ModalResult", "TModalResult")});
  add("TLabel", "TControl", {Rw("AutoSize", "Boolean"), Rw("WordWrap", "Boolean"), Rw("Alignment", "TAlignment"),
                             Rw("ShowAccelChar", "Boolean"), Rw("FocusControl", "TControl")});
  add("TEdit", "TControl", {Rw("ReadOnly", "Boolean"), Rw("MaxLength", "Integer"), Rw("OnChange", "TNotifyEvent")});
  // Derives from TEdit and so already has ReadOnly, MaxLength and OnChange; only the multi-line
  // members are added.
  add("TMemo", "TEdit", {Rw("ScrollBars", "TScrollStyle"), Rw("WantReturns", "Boolean"), Rw("WordWrap", "Boolean")});
  add("TCheckBox", "TControl", {Rw("Checked", "Boolean"), Rw("State", "TCheckBoxState"), Rw("AllowGrayed", "Boolean")});
  add("TRadioButton", "TControl", {Rw("Checked", "Boolean")});
  // ItemIndex can be set while ItemCount can only be read, as in the list box below.
  add("TComboBox", "TControl", {Rw("Style", "TComboBoxStyle"), Rw("ItemIndex", "Integer"), Rw("Sorted", "Boolean"),
                                Rw("DropDownCount", "Integer"), Ro("ItemCount", "Integer"),
                                Rw("OnChange", "TNotifyEvent")});
  add("TListBox", "TControl", {Rw("ItemIndex", "Integer"), Rw("Sorted", "Boolean"), Ro("ItemCount", "Integer"),
                               Rw("OnChange", "TNotifyEvent")});
  add("TPanel", "TControl", {Rw("BevelOuter", "TBevelCut")});
  add("TBevel", "TControl", {Rw("Shape", "TBevelShape"), Rw("Style", "TBevelStyle")});
  add("TImage", "TControl", {Rw("Stretch", "Boolean"), Rw("Center", "Boolean")});
  add("TShape", "TControl", {Rw("Shape", "TShapeType"), Rw("BrushColor", "TColor"), Rw("PenColor", "TColor")});
  // Derives from TComponent, not TControl, so it has no position, Parent or Visible and must
  // declare Enabled itself.
  add("TTimer", "TComponent", {Rw("Enabled", "Boolean"), Rw("Interval", "Integer"), Rw("OnTimer", "TNotifyEvent")});

  // The engine's controls (their members beyond the published properties are
  // registered by the engine).
  add("TNewStaticText", "TControl", {Rw("AutoSize", "Boolean"), Rw("WordWrap", "Boolean"), Rw("ShowAccelChar", "Boolean")});
  // The plain properties concern the whole list, the indexed ones a single item. State and
  // ItemLevel can only be read: the level is given as ALevel when an item is added, while Checked,
  // ItemEnabled, ItemObject and ItemSubItem can still be changed afterwards.
  add("TNewCheckListBox", "TControl",
      {Rw("Flat", "Boolean"), Rw("MinItemHeight", "Integer"), Rw("Offset", "Integer"), Rw("ShowLines", "Boolean"),
       Rw("WantTabs", "Boolean"), Rw("ItemIndex", "Integer"), Ro("ItemCount", "Integer"),
       Rw("OnClickCheck", "TNotifyEvent"), IdxRw("Checked", "Boolean"), IdxRo("State", "TCheckBoxState"),
       IdxRw("ItemEnabled", "Boolean"), IdxRo("ItemLevel", "Byte"), IdxRw("ItemObject", "TObject"),
       IdxRw("ItemSubItem", "String")},
      {"function AddCheckBox(const ACaption, ASubItem: String; ALevel: Byte; AChecked, AEnabled, AHasInternalChildren, ACheckWhenParentChecked: Boolean; AObject: TObject): Integer;",
       "function AddGroup(const ACaption, ASubItem: String; ALevel: Byte; AObject: TObject): Integer;",
       "function AddRadioButton(const ACaption, ASubItem: String; ALevel: Byte; AChecked, AEnabled: Boolean; AObject: TObject): Integer;"});
  add("TNewProgressBar", "TControl", {Rw("Min", "Integer"), Rw("Max", "Integer"), Rw("Position", "Integer")});
  // RTFText is the one write-only property of the table. Everything else comes from TMemo and,
  // through it, from TEdit and TControl.
  add("TRichEditViewer", "TMemo", {Rw("UseRichEdit", "Boolean"), Wo("RTFText", "String")});
  add("TPasswordEdit", "TEdit", {Rw("Password", "Boolean")});
  // Common base of the two tree views that follow. The first adds nothing to it, the second only
  // SetPaths.
  add("TCustomFolderTreeView", "TControl",
      {Rw("Directory", "String"), Rw("OnChange", "TNotifyEvent"), Rw("OnRename", "TFolderRenameEvent")},
      {"procedure ChangeDirectory(const Value: String; const CreateNewItems: Boolean);",
       "procedure CreateNewDirectory(const ADefaultName: String);"});
  add("TFolderTreeView", "TCustomFolderTreeView", {});
  add("TStartMenuFolderTreeView", "TCustomFolderTreeView", {},
      {"procedure SetPaths(const AUserPrograms, ACommonPrograms, AUserStartup, ACommonStartup: String);"});
  add("TBitmapImage", "TControl",
      {Rw("AutoSize", "Boolean"), Rw("BackColor", "TColor"), Rw("Center", "Boolean"), Rw("Stretch", "Boolean"),
       Rw("ReplaceColor", "TColor"), Rw("ReplaceWithColor", "TColor"), Rw("Bitmap", "TBitmap")});
  // Notebook has the type of the class added next. The two classes refer to each other, so
  // whichever came first would name a class that is not in the list yet; types are given as text
  // here, which allows that.
  add("TNewNotebookPage", "TControl", {Rw("Notebook", "TNewNotebook"), Rw("PageIndex", "Integer")});
  // The set of pages is fixed for a script, as PageCount and Pages are read-only; it can only
  // choose the ActivePage.
  add("TNewNotebook", "TControl", {Ro("PageCount", "Integer"), Rw("ActivePage", "TNewNotebookPage"),
                                   IdxRo("Pages", "TNewNotebookPage")},
      {"function FindNextPage(CurPage: TNewNotebookPage; GoForward: Boolean): TNewNotebookPage;"});
  // Adds no members, but has to stay as the link between TForm and TSetupForm, from which the main
  // and wizard forms descend.
  add("TUIStateForm", "TForm", {});
  add("TSetupForm", "TUIStateForm", {}, {"procedure Center;", "procedure CenterInsideControl(const Ctl: TControl; const InsideClientArea: Boolean);"});
  add("TMainForm", "TSetupForm", {}, {"procedure ShowAboutBox;"});

  // The wizard and its pages.
  add("TWizardPage", "TComponent",
      {Ro("ID", "Integer"), Rw("Caption", "String"), Rw("Description", "String"), Ro("Surface", "TNewNotebookPage"),
       Ro("SurfaceHeight", "Integer"), Ro("SurfaceWidth", "Integer"), Rw("OnActivate", "TWizardPageNotifyEvent"),
       Rw("OnBackButtonClick", "TWizardPageButtonEvent"), Rw("OnCancelButtonClick", "TWizardPageCancelEvent"),
       Rw("OnNextButtonClick", "TWizardPageButtonEvent"), Rw("OnShouldSkipPage", "TWizardPageShouldSkipEvent")});
  // Collected in a separate vector because the list is filled by many statements before the class
  // itself is added.
  std::vector<TPropertyDecl> wizard = {Ro("CurPageID", "Integer")};
  // Read-only applies to the reference, not to the control: a script cannot replace NextButton,
  // but it can set NextButton.Caption, which TControl declares as writable.
  auto ctl = [&](const char* name, const char* type) { wizard.push_back(Ro(name, type)); };
  ctl("CancelButton", "TButton"); ctl("NextButton", "TButton"); ctl("BackButton", "TButton");
  ctl("OuterNotebook", "TNewNotebook"); ctl("InnerNotebook", "TNewNotebook");
  // These pages differ only in name, so a loop gives them their common type.
  for (const char* page : {"WelcomePage", "InnerPage", "FinishedPage", "LicensePage", "PasswordPage",
                           "InfoBeforePage", "UserInfoPage", "SelectDirPage", "SelectComponentsPage",
                           "SelectProgramGroupPage", "SelectTasksPage", "ReadyPage", "PreparingPage",
                           "InstallingPage", "InfoAfterPage"})
    ctl(page, "TNewNotebookPage");
  ctl("DiskSpaceLabel", "TNewStaticText"); ctl("DirEdit", "TEdit"); ctl("GroupEdit", "TEdit");
  // PasswordEdit has the more specific type so that its Password property can be reached; DirEdit
  // and GroupEdit are plain edits.
  ctl("NoIconsCheck", "TCheckBox"); ctl("PasswordLabel", "TNewStaticText"); ctl("PasswordEdit", "TPasswordEdit");
  ctl("PasswordEditLabel", "TNewStaticText"); ctl("ReadyMemo", "TMemo"); ctl("TypesCombo", "TComboBox");
  ctl("Bevel", "TBevel"); ctl("WizardBitmapImage", "TBitmapImage"); ctl("WelcomeLabel1", "TNewStaticText");
  // This memo, LicenseMemo and InfoAfterMemo are rich edit viewers and accept RTFText. ReadyMemo
  // is a plain TMemo and does not.
  ctl("InfoBeforeMemo", "TRichEditViewer"); ctl("InfoBeforeClickLabel", "TNewStaticText"); ctl("MainPanel", "TPanel");
  ctl("Bevel1", "TBevel"); ctl("PageNameLabel", "TNewStaticText"); ctl("PageDescriptionLabel", "TNewStaticText");
  ctl("WizardSmallBitmapImage", "TBitmapImage"); ctl("ReadyLabel", "TNewStaticText");
  ctl("FinishedLabel", "TNewStaticText"); ctl("YesRadio", "TRadioButton"); ctl("NoRadio", "TRadioButton");
  ctl("WizardBitmapImage2", "TBitmapImage"); ctl("WelcomeLabel2", "TNewStaticText");
  ctl("LicenseLabel1", "TNewStaticText"); ctl("LicenseMemo", "TRichEditViewer"); ctl("InfoAfterMemo", "TRichEditViewer");
  // Typed as TNewCheckListBox, like TasksList and RunList below, so the same indexed members, such
  // as Checked[I], work on all three.
  ctl("InfoAfterClickLabel", "TNewStaticText"); ctl("ComponentsList", "TNewCheckListBox");
  ctl("ComponentsDiskSpaceLabel", "TNewStaticText"); ctl("BeveledLabel", "TNewStaticText");
  // The gauge cannot be replaced, but its Min, Max and Position can be written.
  ctl("StatusLabel", "TNewStaticText"); ctl("FilenameLabel", "TNewStaticText"); ctl("ProgressGauge", "TNewProgressBar");
  ctl("SelectDirLabel", "TNewStaticText"); ctl("SelectStartMenuFolderLabel", "TNewStaticText");
  ctl("SelectComponentsLabel", "TNewStaticText"); ctl("SelectTasksLabel", "TNewStaticText");
  ctl("LicenseAcceptedRadio", "TRadioButton"); ctl("LicenseNotAcceptedRadio", "TRadioButton");
  ctl("UserInfoNameLabel", "TNewStaticText"); ctl("UserInfoNameEdit", "TEdit"); ctl("UserInfoOrgLabel", "TNewStaticText");
  ctl("UserInfoOrgEdit", "TEdit"); ctl("PreparingErrorBitmapImage", "TBitmapImage"); ctl("PreparingLabel", "TNewStaticText");
  ctl("FinishedHeadingLabel", "TNewStaticText"); ctl("TasksList", "TNewCheckListBox"); ctl("RunList", "TNewCheckListBox");
  ctl("DirBrowseButton", "TButton"); ctl("GroupBrowseButton", "TButton"); ctl("SelectDirBitmapImage", "TBitmapImage");
  ctl("SelectGroupBitmapImage", "TBitmapImage"); ctl("SelectDirBrowseLabel", "TNewStaticText");
  ctl("SelectStartMenuFolderBrowseLabel", "TNewStaticText");
  // Must stay after the last ctl call: `wizard` is copied into the class here, and a property
  // pushed later would be lost.
  add("TWizardForm", "TSetupForm", wizard,
      {"function AdjustLabelHeight(ALabel: TNewStaticText): Integer;",
       "procedure IncTopDecHeight(AControl: TControl; Amount: Integer);"});

  // Edits has the type TPasswordEdit for every entry, which fits the choice Add offers through
  // APassword. Values are strings.
  add("TInputQueryWizardPage", "TWizardPage",
      {IdxRo("Edits", "TPasswordEdit"), IdxRo("PromptLabels", "TNewStaticText"), Ro("SubCaptionLabel", "TNewStaticText"),
       IdxRw("Values", "String")},
      {"function Add(const APrompt: String; const APassword: Boolean): Integer;"});
  // Here Values are Boolean, unlike the strings of the other input pages, and SelectedValueIndex
  // gives access to the choice as a number. AddEx takes the level and exclusivity that Add leaves
  // out.
  add("TInputOptionWizardPage", "TWizardPage",
      {Ro("CheckListBox", "TNewCheckListBox"), Rw("SelectedValueIndex", "Integer"),
       Ro("SubCaptionLabel", "TNewStaticText"), IdxRw("Values", "Boolean")},
      {"function Add(const ACaption: String): Integer;",
       "function AddEx(const ACaption: String; const ALevel: Byte; const AExclusive: Boolean): Integer;"});
  add("TInputDirWizardPage", "TWizardPage",
      {IdxRo("Buttons", "TButton"), IdxRo("Edits", "TEdit"), IdxRo("PromptLabels", "TNewStaticText"),
       Ro("SubCaptionLabel", "TNewStaticText"), IdxRw("Values", "String")},
      {"function Add(const APrompt: String): Integer;"});
  // Has the same properties as the directory page above; only Add differs, taking a filter and a
  // default extension as well.
  add("TInputFileWizardPage", "TWizardPage",
      {IdxRo("Buttons", "TButton"), IdxRo("Edits", "TEdit"), IdxRo("PromptLabels", "TNewStaticText"),
       Ro("SubCaptionLabel", "TNewStaticText"), IdxRw("Values", "String")},
      {"function Add(const APrompt, AFilter, ADefaultExtension: String): Integer;"});
  add("TOutputMsgWizardPage", "TWizardPage", {Ro("MsgLabel", "TNewStaticText")});
  add("TOutputMsgMemoWizardPage", "TWizardPage",
      {Ro("RichEditViewer", "TRichEditViewer"), Ro("SubCaptionLabel", "TNewStaticText")});
  // Declares Show and Hide itself, because a wizard page descends from TComponent and inherits
  // neither from TForm.
  add("TOutputProgressWizardPage", "TWizardPage",
      {Ro("Msg1Label", "TNewStaticText"), Ro("Msg2Label", "TNewStaticText"), Ro("ProgressBar", "TNewProgressBar")},
      {"procedure Hide;", "procedure Show;", "procedure SetProgress(const Position, Max: Longint);",
       "procedure SetText(const Msg1, Msg2: String);"});
  return c;
}

}  // namespace

// Builds the list at the first call and keeps it for the rest of the program, so callers may hold
// on to the reference. C++ guarantees that the static is initialised only once, even with several
// threads.
const std::vector<pascal::TClassDecl>& ScriptClassDeclarations() {
  static const std::vector<pascal::TClassDecl> classes = Build();
  return classes;
}

// Binds a temporary runtime in the normal way and returns what it has declared. A function or
// class added to the tables therefore shows up here without a second list to maintain.
pascal::TNativeDeclarations ScriptDeclarations() {
  // Exactly what a bound runtime declares (the runtime's own classes, the
  // prelude, the classes, the events and every function), so the compiler
  // and the engine can never disagree.
  pascal::TScriptRuntime rt;
  TScriptBindOptions options;
  // Needed because no implementations are passed below: without this callback the binding would
  // throw, naming the functions it could not bind. The empty handlers do no harm, as no script
  // runs on this runtime.
  options.missing = [](const TScriptFunction&, const std::string&) { return pascal::TNativeHandler(); };
  // classHandler is left null as well, so the classes are registered with empty member handlers;
  // their declarations are all that is wanted.
  BindScriptFunctions(rt, {}, options);
  // Returned by value, because the runtime is destroyed at the end of this function.
  return rt.Declarations();
}

}  // namespace orvo::scriptapi
