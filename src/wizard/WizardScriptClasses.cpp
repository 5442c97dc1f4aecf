// Script access to engine objects: a published property is reached through
// its class's property table; the members the engine registers itself (the
// wizard's controls and pages, the script pages, the check list's items, the
// forms' methods) are listed here by class. Objects are handed to the runtime
// as TObject pointers, under the nearest class the script knows.
#include <windows.h>

#include "script/ScriptFunctions.h"  // before the script library's headers: it undoes windows.h's "pascal"

#include <map>
#include <set>

#include "base/Exception.h"
#include "base/StrFormat.h"
#include "base/Utf.h"
#include "pascal/StandardClasses.h"
#include "script/ScriptClassBinding.h"
#include "scriptapi/ScriptDeclarations.h"
#include "win/Graphics.h"
#include "win/StdControls.h"
#include "wizard/BitmapImage.h"
#include "wizard/FolderTreeView.h"
#include "wizard/UIStateForm.h"
#include "wizard/NewCheckListBox.h"
#include "wizard/NewNotebook.h"
#include "wizard/NewProgressBar.h"
#include "wizard/NewStaticText.h"
#include "wizard/PasswordEdit.h"
#include "wizard/RichEditViewer.h"
#include "wizard/WizardForm.h"
#include "wizard/WizardScriptClasses.h"
#include "wizard/WizardScriptPages.h"
#include "wizard/WizardImages.h"
#include "wizard/WizardText.h"

namespace orvo {
namespace {

using pascal::TMemberKind;
using pascal::TNativeCall;

// Raises ASCII letters only; bytes outside a to z pass through unchanged. The member table's keys
// and the class lookups both go through it, so the spelling used in a declaration or a class name
// does not matter: "TBitmapImage" and "TBITMAPIMAGE" give one key.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Engine objects enter the runtime as TObject pointers, so they must leave it as TObject pointers
// too. Casting straight to a derived class here would check nothing; SelfAs does that step with
// dynamic_cast.
TObject* Self(TNativeCall& c) { return static_cast<TObject*>(c.Self()); }

// The object the member is called on, checked against the class the handler needs. A nil object
// fails the dynamic_cast as well, so it ends in the same "Type mismatch" and handlers never see a
// null reference.
template <class T>
T& SelfAs(TNativeCall& c) {
  auto* t = dynamic_cast<T*>(Self(c));
  if (!t) throw Exception("Type mismatch");
  return *t;
}

// Only for arguments that are engine objects, because the cast itself checks nothing. A script's
// TBitmap is a TScriptBitmap and is fetched with c.Object directly, as the Bitmap member does.
TObject* ObjectArg(TNativeCall& c, size_t i) { return static_cast<TObject*>(c.Object(i)); }

// Tells nil apart from a wrong class: nil comes back as nullptr, while an object of another class
// raises an exception. A caller that cannot work without the object has to test for null itself,
// as AdjustLabelHeight does; FindNextPage and the constructor pass the null on.
template <class T>
T* ObjectArgAs(TNativeCall& c, size_t i) {
  TObject* o = ObjectArg(c, i);
  if (!o) return nullptr;
  auto* t = dynamic_cast<T*>(o);
  if (!t) throw Exception("Type mismatch");
  return t;
}

// The result is an engine object under the nearest class the script knows.
void ResultObject(TNativeCall& c, TObject* o) {
  // Nil still needs a class for the result, and TObject serves for it. Getters can therefore
  // return a null pointer without a test of their own.
  if (!o) {
    c.SetResultObject(nullptr, "TObject");
    return;
  }
  // Starts at the object's real class and climbs until the runtime knows a name. If the script
  // declares the parent but not the class itself, the object is handed over as the parent; if
  // nothing up to the root is declared, the call fails rather than return an object without a
  // class.
  for (const TClassInfo* k = &o->ClassType(); k; k = k->Parent()) {
    if (c.Runtime().ClassIndex(Upper(k->Name())) >= 0) {
      c.SetResultObject(o, k->Name());
      return;
    }
  }
  throw Exception("Type mismatch");
}

// The runtime's strings are byte strings while the UI layer's are wide, so text arguments are
// converted here and text results take the opposite way through WideToAnsi.
std::wstring WideArg(TNativeCall& c, size_t i) { return AnsiToWide(c.Str(i)); }

// How an event type's arguments (after Sender) travel between the UI layer
// and the script, one letter each: i integer or enumeration, s set (the shift
// state's bits), upper case a var parameter the script may change: I integer,
// C character, B Boolean, S string.
const char* EventSignature(const std::string& type) {
  // The number of letters must equal the number of arguments the UI layer passes for that event,
  // since ScriptEvent compares the two on each call. For example "Is" for TKeyEvent means an
  // integer the script may change, followed by a shift set it can only read.
  static const std::map<std::string, const char*> kinds = {
      {"TNotifyEvent", ""},       {"TKeyEvent", "Is"},         {"TKeyPressEvent", "C"},
      {"TMouseEvent", "isii"},    {"TMouseMoveEvent", "sii"},  {"TCloseQueryEvent", "B"},
      {"TCloseEvent", "I"},       {"TFolderRenameEvent", "SB"},
  };
  // Null means an unknown event type, while an empty string is a valid signature without further
  // arguments. Callers must test the pointer and not the length.
  auto it = kinds.find(type);
  return it == kinds.end() ? nullptr : it->second;
}

// Turns one event argument into a runtime value according to its letter. The case matters only to
// the caller: 'i' and 'I' both end in the default branch, and ScriptEvent decides whether the slot
// is passed by value or by reference.
pascal::TVar ScriptSlot(const TValue& v, char kind) {
  switch (kind) {
    case 's': {
      // set bit n is the enumeration's ordinal n: ssShift, ssAlt, ssCtrl
      pascal::TValue r = pascal::MakeNil();
      r.tag = pascal::TTag::Set;
      auto* bits = new pascal::TSetValue;
      // The shift state already has one bit for each ordinal, so it can be copied whole into the
      // set's first word. Shift together with Ctrl, for instance, is bits 0 and 2, which is 5.
      bits->bits[0] = static_cast<uint64_t>(v.AsInt());
      r.o = bits;
      return pascal::TVar(r, true);
    }
    case 'C': {
      // A character travels as its byte value, and an empty string becomes 0. The cast to uint8_t
      // keeps bytes from 128 up positive: byte 0xE9 arrives as 233 and not as -23 where char is
      // signed.
      const std::string ch = WideToAnsi(v.AsString());
      return pascal::TVar(pascal::MakeInt(ch.empty() ? 0 : static_cast<uint8_t>(ch[0])));
    }
    case 'B': return pascal::TVar(pascal::MakeInt(v.AsBool() ? 1 : 0));
    case 'S': return pascal::TVar(pascal::MakeStr(WideToAnsi(v.AsString())), true);
    default: return pascal::TVar(pascal::MakeInt(v.AsInt()));
  }
}

// What the script left in a var parameter's slot, back in the UI layer's terms.
TValue FromSlot(const pascal::TValue& v, char kind) {
  // A slot that does not hold an integer counts as 0, so for the integer, character and Boolean
  // kinds the UI layer gets 0, an empty string or false instead of a misread union or pointer.
  const int64_t i = v.tag == pascal::TTag::Int ? v.i : 0;
  switch (kind) {
    // The counterpart of ScriptSlot's rule for characters: 0 becomes an empty string and not a
    // string holding a zero character. A script that sets Key to #0 thus hands back an empty
    // string.
    case 'C': return i ? TValue(AnsiToWide(std::string(1, static_cast<char>(i)))) : TValue(std::wstring());
    case 'B': return TValue(i != 0);
    case 'S': {
      std::string str;
      // A string value may carry no object at all; both that and a value of another type yield the
      // empty string, and StrOf is called only when there is something to read.
      if (v.tag == pascal::TTag::Str && v.o) str = pascal::StrOf(v);
      return TValue(AnsiToWide(str));
    }
    default: return TValue(i);
  }
}

// A script procedure value as the UI layer's event handler of the event type
// `type`: called with the sender and the event's arguments, only while its
// runtime exists; var arguments come back with what the script set.
TEventHandler ScriptEvent(TNativeCall& c, size_t i, const std::string& type) {
  const pascal::TValue& v = c.Arg(i);
  // Assigning nil clears the event: the empty handler returned here is what the property then
  // stores.
  if (v.tag == pascal::TTag::Nil) return {};
  if (v.tag != pascal::TTag::Proc) throw Exception("Type mismatch");
  const char* signature = EventSignature(type);
  // Refused when the script assigns the handler, so an unsupported event type shows up at that
  // statement and not later when the event is raised.
  if (!signature) throw Exception("Events of type " + type + " cannot be handled by a script");
  pascal::TScriptRuntime* rt = &c.Runtime();
  // v refers to an argument of the current call, but the handler outlives that call. The procedure
  // value is therefore held in a TVar which the lambda copies, as it does the signature string.
  pascal::TVar proc(v);
  const std::string sig = signature;
  return [rt, proc, sig](TObject* sender, std::vector<TValue>& args) {
    // The runtime is captured as a bare pointer and may be gone by the time a control raises the
    // event. This test has to come before the first use of rt; when it fails, the arguments stay
    // as the caller set them.
    if (!IsAttachedScriptRuntime(rt)) return;
    if (args.size() != sig.size()) throw Exception("Internal error: the event's arguments do not match its type");
    // The sender is wrapped under the nearest class the script knows, by the same climb as in
    // ResultObject. Here a failed search is no error: cls stays -1, as it also does for a null
    // sender, and the event is still delivered.
    int cls = -1;
    if (sender)
      for (const TClassInfo* k = &sender->ClassType(); k && cls < 0; k = k->Parent()) cls = rt->ClassIndex(Upper(k->Name()));
    // The slots hold the values that references point to. All of them are added before the first
    // address is taken, because a vector that grew afterwards would move its elements and leave
    // those references dangling. They must also live past CallValue, since the results are read
    // from them.
    std::vector<pascal::TVar> slots;
    slots.reserve(sig.size());
    for (size_t n = 0; n < sig.size(); ++n) slots.push_back(ScriptSlot(args[n], sig[n]));
    // The script procedure's first parameter is Sender, and the event's own arguments follow in
    // signature order. A TKeyEvent call thus has three entries: the sender, a reference to slot 0
    // and the value of slot 1.
    std::vector<pascal::TVar> call{pascal::TVar(rt->WrapObject(sender, cls), true)};
    for (size_t n = 0; n < sig.size(); ++n) {
      // Lower-case letters have higher character codes than upper-case ones, so this single
      // comparison separates value parameters from var parameters.
      if (sig[n] >= 'a') {
        call.push_back(slots[n]);
        continue;
      }
      pascal::TValue ref = pascal::MakeNil();
      ref.tag = pascal::TTag::RefS;
      ref.aux = 0;
      // The reference addresses the raw value inside the slot, so an assignment in the script
      // lands there directly. Passing the slot itself would give the script a copy, and its change
      // would be lost.
      ref.p = &slots[n].Raw();
      call.push_back(pascal::TVar(ref));
    }
    rt->CallValue(proc.Get(), call);
    // Only var parameters are written back. If the script raises an exception, CallValue does not
    // return and the caller's arguments keep their old values.
    for (size_t n = 0; n < sig.size(); ++n)
      if (sig[n] < 'a') args[n] = FromSlot(slots[n].Get(), sig[n]);
  };
}

// A page event returning Boolean (Next, Back, ShouldSkipPage): the script's result.
template <class Setter>
void PageBoolEvent(TNativeCall& c, size_t i, Setter set) {
  const pascal::TValue& v = c.Arg(i);
  // Nil removes the handler through the same setter that would otherwise install one, so the
  // caller needs no separate path for clearing.
  if (v.tag == pascal::TTag::Nil) {
    set(nullptr);
    return;
  }
  if (v.tag != pascal::TTag::Proc) throw Exception("Type mismatch");
  pascal::TScriptRuntime* rt = &c.Runtime();
  pascal::TVar proc(v);
  set([rt, proc](TWizardPage* page, bool& result) {
    // With the runtime gone, result is left alone, so the value the caller put into it before
    // raising the event stands as the answer.
    if (!IsAttachedScriptRuntime(rt)) return;
    int cls = -1;
    for (const TClassInfo* k = &page->ClassType(); k && cls < 0; k = k->Parent()) cls = rt->ClassIndex(Upper(k->Name()));
    pascal::TVar r = rt->CallValue(proc.Get(), {pascal::TVar(rt->WrapObject(static_cast<TObject*>(page), cls), true)});
    // Anything that is not a nonzero integer counts as false, including a call that leaves no
    // integer result.
    result = r.Get().tag == pascal::TTag::Int && r.Get().i != 0;
  });
}

// Property values between the runtime and the property tables.
TValue FromScript(TNativeCall& c, size_t i, const TPropInfo& p) {
  // The table's property kind decides how the argument is read. For an event, p.Type names the
  // event type, which ScriptEvent needs to find the signature.
  switch (p.Kind) {
    case TPropKind::pkBool: return TValue(c.Bool(i));
    case TPropKind::pkInt: return TValue(c.Int(i));
    case TPropKind::pkString: return TValue(WideArg(c, i));
    case TPropKind::pkObject: return TValue(ObjectArg(c, i));
    case TPropKind::pkEvent: return TValue(ScriptEvent(c, i, p.Type));
  }
  return TValue();
}

// The way back from FromScript. Events are the one kind that cannot make the round trip: what the
// property holds is a native handler wrapped around the script's procedure, not a procedure value
// the script could receive.
void ToScript(TNativeCall& c, const TValue& v, const TPropInfo& p) {
  switch (p.Kind) {
    case TPropKind::pkBool: c.SetResultBool(v.AsBool()); break;
    case TPropKind::pkInt: c.SetResultInt(v.AsInt()); break;
    case TPropKind::pkString: c.SetResultStr(WideToAnsi(v.AsString())); break;
    case TPropKind::pkObject: ResultObject(c, v.AsObject()); break;
    case TPropKind::pkEvent: throw Exception("An event property cannot be read");
  }
}

using TMember = std::function<void(TNativeCall&, TMemberKind)>;
using TMembers = std::map<std::string, TMember>;  // "CLASS.MEMBER", upper-case

// A read-only object member.
template <class C, class F>
TMember Get(F f) {
  // Wraps a plain getter as a table entry. Writing to the member is refused before the object is
  // even looked at; for a read, ResultObject picks the class and turns a null pointer into nil.
  return [f](TNativeCall& c, TMemberKind k) {
    if (k != TMemberKind::GetProperty) throw Exception("Could not call proc");
    ResultObject(c, f(SelfAs<C>(c)));
  };
}

// Addresses of the objects scripts have stored through ItemObject. The list box keeps untyped item
// pointers, and this set is how a read tells a script's object from an entry of the engine. The
// hook set in InstallWizardScriptClasses removes a component when it is freed, so that its address
// cannot be taken for a stored object later.
std::set<TObject*>& ScriptItemObjects() {
  static std::set<TObject*> s;
  return s;
}

// The table behind ClassHandler. As a static inside a function it is built on first use, so code
// that registers members need not care about the order in which source files are initialised.
TMembers& Members() {
  static TMembers m;
  return m;
}

// Global script functions registered through AddScriptClassFunction, keyed by upper-case name.
// They wait here until AddFactories copies them into a runtime's table, so a function added after
// that copy does not reach that table.
std::map<std::string, pascal::TNativeHandler>& ExtraFunctions() {
  static std::map<std::string, pascal::TNativeHandler> f;
  return f;
}

// The picture of a bitmap image as the script's TBitmap: one per image, kept
// while the image lives; changing it from the script shows the new picture.
std::map<TBitmapImage*, std::unique_ptr<pascal::TScriptBitmap>>& ImagePictures() {
  static std::map<TBitmapImage*, std::unique_ptr<pascal::TScriptBitmap>> m;
  return m;
}

// Puts the script's picture on the control. Without file data there may still be a size, for
// example a 100 by 50 bitmap that was sized but not loaded, and the control then gets a blank
// bitmap of that size. Data that cannot be decoded raises an exception before the control's
// current bitmap is touched.
void ShowPicture(TBitmapImage& image, const pascal::TScriptBitmap& pic) {
  if (pic.data.empty()) {
    image.SetBitmap(BlankBitmap(pic.width, pic.height));
    return;
  }
  HBITMAP bmp = BitmapFromFileImage(pic.data);
  if (!bmp) throw Exception("Bitmap image is not valid");
  image.SetBitmap(bmp);
}

// Returns the one TScriptBitmap that stands for this image and first brings it in line with what
// the control shows. The reference stays valid until the image is freed, because the map owns the
// object through a unique_ptr and further entries do not move it.
pascal::TScriptBitmap& PictureOf(TBitmapImage& image) {
  auto& slot = ImagePictures()[&image];
  if (!slot) {
    slot = std::make_unique<pascal::TScriptBitmap>();
    TBitmapImage* img = &image;
    pascal::TScriptBitmap* pic = slot.get();
    // Both captured pointers are bare. That holds because the callback belongs to the picture, and
    // the picture's map entry is removed when its image is freed.
    pic->changed = [img, pic] { ShowPicture(*img, *pic); };
  }
  // the image's current picture (the engine may have given it another one)
  pascal::TScriptBitmap& pic = *slot;
  // GetObjectW returns 0 for a handle that is not a graphics object, and such an image is treated
  // like one without a bitmap. On success it supplies the width and height stored below.
  BITMAP info{};
  if (image.Bitmap() && GetObjectW(image.Bitmap(), sizeof info, &info)) {
    const std::string bytes = FileImageOfBitmap(image.Bitmap());
    // The fields are replaced only when the bytes differ, and changed is not called, because the
    // control already shows this bitmap. If no file image could be made, the previous picture is
    // kept.
    if (!bytes.empty() && bytes != pic.data) {
      pic.data = bytes;
      pic.width = info.bmWidth;
      pic.height = info.bmHeight;
    }
  } else if (!pic.data.empty()) {
    // The control has no bitmap any more, so the stale data must go too; otherwise the script
    // would read a picture that is no longer shown.
    pic.data.clear();
    pic.width = pic.height = 0;
  }
  return pic;
}

// A second entry under the same key replaces the first. Code that registers a member after the
// built-in ones can therefore override one of them.
void Add(const char* cls, const char* member, TMember f) { Members()[Upper(cls) + "." + Upper(member)] = std::move(f); }

void AddWizardMembers() {
// The one name serves both as the script's member name and as the TWizardForm field, so renaming a
// field also renames what scripts must write. The conversion to TObject* needs each control's
// complete class, which is why the headers of all these controls are included.
#define ORVO_WIZARD_CONTROL(name) \
  Add("TWizardForm", #name, Get<TWizardForm>([](TWizardForm& w) -> TObject* { return w.name; }));
  ORVO_WIZARD_CONTROL(CancelButton) ORVO_WIZARD_CONTROL(NextButton) ORVO_WIZARD_CONTROL(BackButton)
  ORVO_WIZARD_CONTROL(OuterNotebook) ORVO_WIZARD_CONTROL(InnerNotebook) ORVO_WIZARD_CONTROL(WelcomePage)
  ORVO_WIZARD_CONTROL(InnerPage) ORVO_WIZARD_CONTROL(FinishedPage) ORVO_WIZARD_CONTROL(LicensePage)
  ORVO_WIZARD_CONTROL(PasswordPage) ORVO_WIZARD_CONTROL(InfoBeforePage) ORVO_WIZARD_CONTROL(UserInfoPage)
  ORVO_WIZARD_CONTROL(SelectDirPage) ORVO_WIZARD_CONTROL(SelectComponentsPage)
  ORVO_WIZARD_CONTROL(SelectProgramGroupPage) ORVO_WIZARD_CONTROL(SelectTasksPage) ORVO_WIZARD_CONTROL(ReadyPage)
  ORVO_WIZARD_CONTROL(PreparingPage) ORVO_WIZARD_CONTROL(InstallingPage) ORVO_WIZARD_CONTROL(InfoAfterPage)
  ORVO_WIZARD_CONTROL(DiskSpaceLabel) ORVO_WIZARD_CONTROL(DirEdit) ORVO_WIZARD_CONTROL(GroupEdit)
  ORVO_WIZARD_CONTROL(NoIconsCheck) ORVO_WIZARD_CONTROL(PasswordLabel) ORVO_WIZARD_CONTROL(PasswordEdit)
  ORVO_WIZARD_CONTROL(PasswordEditLabel) ORVO_WIZARD_CONTROL(ReadyMemo) ORVO_WIZARD_CONTROL(TypesCombo)
  ORVO_WIZARD_CONTROL(Bevel) ORVO_WIZARD_CONTROL(WizardBitmapImage) ORVO_WIZARD_CONTROL(WelcomeLabel1)
  ORVO_WIZARD_CONTROL(InfoBeforeMemo) ORVO_WIZARD_CONTROL(InfoBeforeClickLabel) ORVO_WIZARD_CONTROL(MainPanel)
  ORVO_WIZARD_CONTROL(Bevel1) ORVO_WIZARD_CONTROL(PageNameLabel) ORVO_WIZARD_CONTROL(PageDescriptionLabel)
  ORVO_WIZARD_CONTROL(WizardSmallBitmapImage) ORVO_WIZARD_CONTROL(ReadyLabel) ORVO_WIZARD_CONTROL(FinishedLabel)
  ORVO_WIZARD_CONTROL(YesRadio) ORVO_WIZARD_CONTROL(NoRadio) ORVO_WIZARD_CONTROL(WizardBitmapImage2)
  ORVO_WIZARD_CONTROL(WelcomeLabel2) ORVO_WIZARD_CONTROL(LicenseMemo)
  ORVO_WIZARD_CONTROL(InfoAfterMemo) ORVO_WIZARD_CONTROL(InfoAfterClickLabel) ORVO_WIZARD_CONTROL(ComponentsList)
  ORVO_WIZARD_CONTROL(ComponentsDiskSpaceLabel) ORVO_WIZARD_CONTROL(BeveledLabel) ORVO_WIZARD_CONTROL(StatusLabel)
  ORVO_WIZARD_CONTROL(FilenameLabel) ORVO_WIZARD_CONTROL(ProgressGauge) ORVO_WIZARD_CONTROL(SelectDirLabel)
  ORVO_WIZARD_CONTROL(SelectStartMenuFolderLabel) ORVO_WIZARD_CONTROL(SelectComponentsLabel)
  ORVO_WIZARD_CONTROL(SelectTasksLabel) ORVO_WIZARD_CONTROL(LicenseAcceptedRadio)
  ORVO_WIZARD_CONTROL(LicenseNotAcceptedRadio) ORVO_WIZARD_CONTROL(UserInfoNameLabel)
  ORVO_WIZARD_CONTROL(UserInfoNameEdit) ORVO_WIZARD_CONTROL(UserInfoOrgLabel) ORVO_WIZARD_CONTROL(UserInfoOrgEdit)
  ORVO_WIZARD_CONTROL(PreparingErrorBitmapImage) ORVO_WIZARD_CONTROL(PreparingLabel)
  ORVO_WIZARD_CONTROL(FinishedHeadingLabel) ORVO_WIZARD_CONTROL(TasksList) ORVO_WIZARD_CONTROL(RunList)
  ORVO_WIZARD_CONTROL(DirBrowseButton) ORVO_WIZARD_CONTROL(GroupBrowseButton)
  ORVO_WIZARD_CONTROL(SelectDirBitmapImage) ORVO_WIZARD_CONTROL(SelectGroupBitmapImage)
  ORVO_WIZARD_CONTROL(SelectDirBrowseLabel) ORVO_WIZARD_CONTROL(SelectStartMenuFolderBrowseLabel)
#undef ORVO_WIZARD_CONTROL
  // The license page of this edition has no first license label.
  Add("TWizardForm", "LicenseLabel1", Get<TWizardForm>([](TWizardForm&) -> TObject* { return nullptr; }));
  Add("TWizardForm", "CurPageID", [](TNativeCall& c, TMemberKind) { c.SetResultInt(SelfAs<TWizardForm>(c).CurPageID()); });
  // Two different errors are possible: an object of another class raises "Type mismatch" in
  // ObjectArgAs, while nil passes that check and is refused here, before the form would receive a
  // null label.
  Add("TWizardForm", "AdjustLabelHeight", [](TNativeCall& c, TMemberKind) {
    auto* label = ObjectArgAs<TNewStaticText>(c, 0);
    if (!label) throw Exception("Nil object reference");
    c.SetResultInt(SelfAs<TWizardForm>(c).AdjustLabelHeight(label));
  });
  Add("TWizardForm", "IncTopDecHeight", [](TNativeCall& c, TMemberKind) {
    auto* control = ObjectArgAs<TControl>(c, 0);
    if (!control) throw Exception("Nil object reference");
    SelfAs<TWizardForm>(c).IncTopDecHeight(control, static_cast<int>(c.Int(1)));
  });
  // Each method is filed under the class given here and runs on its descendants as well, since
  // SelfAs uses dynamic_cast. The class name in the key and the template argument must therefore
  // agree.
  Add("TSetupForm", "Center", [](TNativeCall& c, TMemberKind) { SelfAs<TSetupForm>(c).Center(); });
  Add("TSetupForm", "CenterInsideControl", [](TNativeCall& c, TMemberKind) {
    auto* other = ObjectArgAs<TForm>(c, 0);
    if (!other) throw Exception("Nil object reference");
    SelfAs<TSetupForm>(c).CenterInsideControl(other, c.Bool(1));
  });
  Add("TForm", "ShowModal", [](TNativeCall& c, TMemberKind) { c.SetResultInt(SelfAs<TForm>(c).ShowModal()); });
  Add("TForm", "Close", [](TNativeCall& c, TMemberKind) { SelfAs<TForm>(c).Close(); });
  Add("TForm", "Show", [](TNativeCall& c, TMemberKind) { SelfAs<TForm>(c).Show(); });
  Add("TForm", "Hide", [](TNativeCall& c, TMemberKind) { SelfAs<TForm>(c).Hide(); });
}

void AddPageMembers() {
  Add("TWizardPage", "ID", [](TNativeCall& c, TMemberKind) { c.SetResultInt(SelfAs<TWizardPage>(c).ID()); });
  // One entry serves both directions, and the kind tells them apart. For a property without an
  // index the new value is argument 0.
  Add("TWizardPage", "Caption", [](TNativeCall& c, TMemberKind k) {
    auto& p = SelfAs<TWizardPage>(c);
    if (k == TMemberKind::SetProperty) p.SetCaption(WideArg(c, 0));
    else c.SetResultStr(WideToAnsi(p.Caption()));
  });
  Add("TWizardPage", "Description", [](TNativeCall& c, TMemberKind k) {
    auto& p = SelfAs<TWizardPage>(c);
    if (k == TMemberKind::SetProperty) p.SetDescription(WideArg(c, 0));
    else c.SetResultStr(WideToAnsi(p.Description()));
  });
  Add("TWizardPage", "Surface", Get<TWizardPage>([](TWizardPage& p) -> TObject* { return p.Surface(); }));
  Add("TWizardPage", "SurfaceHeight", [](TNativeCall& c, TMemberKind) { c.SetResultInt(SelfAs<TWizardPage>(c).SurfaceHeight()); });
  Add("TWizardPage", "SurfaceWidth", [](TNativeCall& c, TMemberKind) { c.SetResultInt(SelfAs<TWizardPage>(c).SurfaceWidth()); });
  Add("TWizardPage", "OnActivate", [](TNativeCall& c, TMemberKind k) {
    auto& p = SelfAs<TWizardPage>(c);
    if (k != TMemberKind::SetProperty) throw Exception("An event property cannot be read");
    TEventHandler h = ScriptEvent(c, 0, "TNotifyEvent");
    // The page event carries no arguments beyond the page, so the general handler is called with
    // an empty list, matching TNotifyEvent's empty signature. A nil assignment has to yield an
    // empty event and not a wrapper around an empty handler, which would look assigned and then
    // call nothing.
    p.OnActivate = h ? TWizardPageNotifyEvent([h](TWizardPage* page) {
      std::vector<TValue> none;
      h(static_cast<TObject*>(page), none);
    }) : TWizardPageNotifyEvent();
  });
  // The button events and the skip event have the same function type, a page and a bool reference,
  // so one handler body covers all three and picks its target by name. A name added to this list
  // needs a branch of its own, because the last branch takes whatever is left.
  for (const char* name : {"OnBackButtonClick", "OnNextButtonClick", "OnShouldSkipPage"}) {
    const std::string n = name;
    Add("TWizardPage", name, [n](TNativeCall& c, TMemberKind k) {
      auto& p = SelfAs<TWizardPage>(c);
      if (k != TMemberKind::SetProperty) throw Exception("An event property cannot be read");
      // Capturing by reference is sufficient here, as PageBoolEvent calls this setter before it
      // returns and does not keep it. What does get stored is e, which owns copies of all it
      // needs.
      PageBoolEvent(c, 0, [&](TWizardPageButtonEvent e) {
        if (n == "OnBackButtonClick") p.OnBackButtonClick = e;
        else if (n == "OnNextButtonClick") p.OnNextButtonClick = e;
        else p.OnShouldSkipPage = e;
      });
    });
  }
  // Cancel has two var parameters and no result, so PageBoolEvent does not fit. Its steps are
  // repeated here with two reference slots.
  Add("TWizardPage", "OnCancelButtonClick", [](TNativeCall& c, TMemberKind k) {
    auto& p = SelfAs<TWizardPage>(c);
    if (k != TMemberKind::SetProperty) throw Exception("An event property cannot be read");
    const pascal::TValue& v = c.Arg(0);
    if (v.tag == pascal::TTag::Nil) {
      p.OnCancelButtonClick = nullptr;
      return;
    }
    if (v.tag != pascal::TTag::Proc) throw Exception("Type mismatch");
    pascal::TScriptRuntime* rt = &c.Runtime();
    pascal::TVar proc(v);
    p.OnCancelButtonClick = [rt, proc](TWizardPage* page, bool& cancel, bool& confirm) {
      // Leaves cancel and confirm as the caller set them when the script's runtime no longer
      // exists.
      if (!IsAttachedScriptRuntime(rt)) return;
      // Cancel and Confirm are var parameters: the script writes into these slots.
      pascal::TValue slots[2] = {pascal::MakeInt(cancel ? 1 : 0), pascal::MakeInt(confirm ? 1 : 0)};
      auto ref = [](pascal::TValue* slot) {
        pascal::TValue r = pascal::MakeNil();
        r.tag = pascal::TTag::RefS;
        r.aux = 0;
        r.p = slot;
        return pascal::TVar(r);
      };
      int cls = -1;
      for (const TClassInfo* k = &page->ClassType(); k && cls < 0; k = k->Parent()) cls = rt->ClassIndex(Upper(k->Name()));
      rt->CallValue(proc.Get(), {pascal::TVar(rt->WrapObject(static_cast<TObject*>(page), cls), true), ref(&slots[0]),
                                 ref(&slots[1])});
      // Read back only after the call. If both flags start as true, the slots hold 1 and 1; a
      // script that sets only Confirm to False leaves 1 and 0, so the caller gets cancel true and
      // confirm false. A slot that no longer holds an integer reads as false.
      cancel = slots[0].tag == pascal::TTag::Int && slots[0].i != 0;
      confirm = slots[1].tag == pascal::TTag::Int && slots[1].i != 0;
    };
  });

  // query page
  Add("TInputQueryWizardPage", "Add", [](TNativeCall& c, TMemberKind) {
    c.SetResultInt(SelfAs<TInputQueryWizardPage>(c).Add(WideArg(c, 0), c.Bool(1)));
  });
  Add("TInputQueryWizardPage", "Edits", [](TNativeCall& c, TMemberKind) {
    ResultObject(c, SelfAs<TInputQueryWizardPage>(c).Edits(static_cast<int>(c.Int(0))));
  });
  Add("TInputQueryWizardPage", "PromptLabels", [](TNativeCall& c, TMemberKind) {
    ResultObject(c, SelfAs<TInputQueryWizardPage>(c).PromptLabels(static_cast<int>(c.Int(0))));
  });
  // For an indexed property the index comes first, so the value to set is argument 1 and not 0.
  // The Values members of the other pages follow the same layout.
  Add("TInputQueryWizardPage", "Values", [](TNativeCall& c, TMemberKind k) {
    auto& p = SelfAs<TInputQueryWizardPage>(c);
    const int i = static_cast<int>(c.Int(0));
    if (k == TMemberKind::SetProperty) p.SetValues(i, WideArg(c, 1));
    else c.SetResultStr(WideToAnsi(p.Values(i)));
  });
  for (const char* cls : {"TInputQueryWizardPage", "TInputOptionWizardPage", "TInputDirWizardPage",
                          "TInputFileWizardPage", "TOutputMsgMemoWizardPage"})
    Add(cls, "SubCaptionLabel", Get<TScriptWizardPage>([](TScriptWizardPage& p) -> TObject* { return p.SubCaptionLabel(); }));

  // option page
  Add("TInputOptionWizardPage", "Add", [](TNativeCall& c, TMemberKind) {
    c.SetResultInt(SelfAs<TInputOptionWizardPage>(c).Add(WideArg(c, 0)));
  });
  Add("TInputOptionWizardPage", "AddEx", [](TNativeCall& c, TMemberKind) {
    c.SetResultInt(SelfAs<TInputOptionWizardPage>(c).AddEx(WideArg(c, 0), static_cast<int>(c.Int(1)), c.Bool(2)));
  });
  Add("TInputOptionWizardPage", "CheckListBox",
      Get<TInputOptionWizardPage>([](TInputOptionWizardPage& p) -> TObject* { return p.CheckListBox(); }));
  Add("TInputOptionWizardPage", "SelectedValueIndex", [](TNativeCall& c, TMemberKind k) {
    auto& p = SelfAs<TInputOptionWizardPage>(c);
    if (k == TMemberKind::SetProperty) p.SetSelectedValueIndex(static_cast<int>(c.Int(0)));
    else c.SetResultInt(p.SelectedValueIndex());
  });
  // Here a value is the Boolean state of an option, whereas on the query, directory and file pages
  // Values holds text.
  Add("TInputOptionWizardPage", "Values", [](TNativeCall& c, TMemberKind k) {
    auto& p = SelfAs<TInputOptionWizardPage>(c);
    const int i = static_cast<int>(c.Int(0));
    if (k == TMemberKind::SetProperty) p.SetValues(i, c.Bool(1));
    else c.SetResultBool(p.Values(i));
  });

  // directory and file pages
  for (const char* cls : {"TInputDirWizardPage", "TInputFileWizardPage"}) {
    // Directory and file pages share these three members through TInputBrowseWizardPage. They are
    // still entered once for each class, because ClassHandler looks a member up under its own
    // class name and does not climb to the parents.
    Add(cls, "Buttons", [](TNativeCall& c, TMemberKind) {
      ResultObject(c, SelfAs<TInputBrowseWizardPage>(c).Buttons(static_cast<int>(c.Int(0))));
    });
    Add(cls, "Edits", [](TNativeCall& c, TMemberKind) {
      ResultObject(c, SelfAs<TInputBrowseWizardPage>(c).Edits(static_cast<int>(c.Int(0))));
    });
    Add(cls, "PromptLabels", [](TNativeCall& c, TMemberKind) {
      ResultObject(c, SelfAs<TInputBrowseWizardPage>(c).PromptLabels(static_cast<int>(c.Int(0))));
    });
  }
  Add("TInputDirWizardPage", "Add", [](TNativeCall& c, TMemberKind) {
    c.SetResultInt(SelfAs<TInputDirWizardPage>(c).Add(WideArg(c, 0)));
  });
  Add("TInputDirWizardPage", "Values", [](TNativeCall& c, TMemberKind k) {
    auto& p = SelfAs<TInputDirWizardPage>(c);
    const int i = static_cast<int>(c.Int(0));
    if (k == TMemberKind::SetProperty) p.SetValues(i, WideArg(c, 1));
    else c.SetResultStr(WideToAnsi(p.Values(i)));
  });
  Add("TInputFileWizardPage", "Add", [](TNativeCall& c, TMemberKind) {
    c.SetResultInt(SelfAs<TInputFileWizardPage>(c).Add(WideArg(c, 0), WideArg(c, 1), WideArg(c, 2)));
  });
  Add("TInputFileWizardPage", "Values", [](TNativeCall& c, TMemberKind k) {
    auto& p = SelfAs<TInputFileWizardPage>(c);
    const int i = static_cast<int>(c.Int(0));
    if (k == TMemberKind::SetProperty) p.SetValues(i, WideArg(c, 1));
    else c.SetResultStr(WideToAnsi(p.Values(i)));
  });

  // message, memo and progress pages
  Add("TOutputMsgWizardPage", "MsgLabel",
      Get<TOutputMsgWizardPage>([](TOutputMsgWizardPage& p) -> TObject* { return p.MsgLabel(); }));
  Add("TOutputMsgMemoWizardPage", "RichEditViewer",
      Get<TOutputMsgMemoWizardPage>([](TOutputMsgMemoWizardPage& p) -> TObject* { return p.RichEditViewer(); }));
  Add("TOutputProgressWizardPage", "Msg1Label",
      Get<TOutputProgressWizardPage>([](TOutputProgressWizardPage& p) -> TObject* { return p.Msg1Label(); }));
  Add("TOutputProgressWizardPage", "Msg2Label",
      Get<TOutputProgressWizardPage>([](TOutputProgressWizardPage& p) -> TObject* { return p.Msg2Label(); }));
  Add("TOutputProgressWizardPage", "ProgressBar",
      Get<TOutputProgressWizardPage>([](TOutputProgressWizardPage& p) -> TObject* { return p.ProgressBar(); }));
  Add("TOutputProgressWizardPage", "Show", [](TNativeCall& c, TMemberKind) { SelfAs<TOutputProgressWizardPage>(c).Show(); });
  Add("TOutputProgressWizardPage", "Hide", [](TNativeCall& c, TMemberKind) { SelfAs<TOutputProgressWizardPage>(c).Hide(); });
  Add("TOutputProgressWizardPage", "SetText", [](TNativeCall& c, TMemberKind) {
    SelfAs<TOutputProgressWizardPage>(c).SetText(WideArg(c, 0), WideArg(c, 1));
  });
  Add("TOutputProgressWizardPage", "SetProgress", [](TNativeCall& c, TMemberKind) {
    SelfAs<TOutputProgressWizardPage>(c).SetProgress(static_cast<int>(c.Int(0)), static_cast<int>(c.Int(1)));
  });
}

void AddControlMembers() {
  Add("TBitmapImage", "Bitmap", [](TNativeCall& c, TMemberKind k) {
    auto& image = SelfAs<TBitmapImage>(c);
    if (k == TMemberKind::SetProperty) {
      // assigning copies the picture; nil empties the image
      auto* src = static_cast<pascal::TScriptBitmap*>(c.Object(0));
      // The cast above proves nothing, so the class the runtime holds for the argument is compared
      // with TBITMAP before src is dereferenced. Nil is let through, since it means clearing the
      // image.
      if (src && !c.Runtime().ClassIs(c.ObjectClass(0), c.Runtime().ClassIndex("TBITMAP"))) throw Exception("Type mismatch");
      // The image's existing picture object is updated and not replaced, so a TBitmap the script
      // obtained from this image earlier follows the assignment.
      pascal::TScriptBitmap& pic = PictureOf(image);
      if (!src) {
        pic.data.clear();
        pic.width = pic.height = 0;
        image.SetBitmap(nullptr);
      } else if (src != &pic) {
        // The three fields are copied one by one so that pic keeps its own changed callback;
        // copying the whole object would bring along the source's callback, which may serve
        // another image. As direct writes do not trigger the callback, ShowPicture is called by
        // hand. Assigning an image its own picture needs no work and is skipped.
        pic.data = src->data;
        pic.width = src->width;
        pic.height = src->height;
        ShowPicture(image, pic);
      }
    } else {
      // Hands out the live picture and not a copy: what the script then does to it reaches the
      // control through the changed callback.
      c.SetResultObject(&PictureOf(image), "TBitmap");
    }
  });
  Add("TNewCheckListBox", "AddCheckBox", [](TNativeCall& c, TMemberKind) {
    c.SetResultInt(SelfAs<TNewCheckListBox>(c).AddCheckBox(WideArg(c, 0), WideArg(c, 1), static_cast<int>(c.Int(2)),
                                                           c.Bool(3), c.Bool(4), c.Bool(5), c.Bool(6), c.Object(7)));
  });
  Add("TNewCheckListBox", "AddGroup", [](TNativeCall& c, TMemberKind) {
    c.SetResultInt(SelfAs<TNewCheckListBox>(c).AddGroup(WideArg(c, 0), WideArg(c, 1), static_cast<int>(c.Int(2)), c.Object(3)));
  });
  Add("TNewCheckListBox", "AddRadioButton", [](TNativeCall& c, TMemberKind) {
    c.SetResultInt(SelfAs<TNewCheckListBox>(c).AddRadioButton(WideArg(c, 0), WideArg(c, 1), static_cast<int>(c.Int(2)),
                                                              c.Bool(3), c.Bool(4), c.Object(5)));
  });
  // Shared range check for the members that take an item index as argument 0. With three items, 0
  // to 2 pass and 3 raises "List index out of bounds (3)". The handlers capture this lambda by
  // value because they stay in the table long after AddControlMembers has returned.
  auto index = [](TNativeCall& c, TNewCheckListBox& l) {
    const int i = static_cast<int>(c.Int(0));
    if (i < 0 || i >= l.ItemCount()) throw Exception(Format("List index out of bounds (%d)", i));
    return i;
  };
  Add("TNewCheckListBox", "Checked", [index](TNativeCall& c, TMemberKind k) {
    auto& l = SelfAs<TNewCheckListBox>(c);
    const int i = index(c, l);
    if (k == TMemberKind::SetProperty) l.SetChecked(i, c.Bool(1));
    else c.SetResultBool(l.Checked(i));
  });
  Add("TNewCheckListBox", "State", [index](TNativeCall& c, TMemberKind) {
    auto& l = SelfAs<TNewCheckListBox>(c);
    // The state goes to the script as the enumeration's ordinal.
    c.SetResultInt(static_cast<int>(l.State(index(c, l))));
  });
  Add("TNewCheckListBox", "ItemEnabled", [index](TNativeCall& c, TMemberKind k) {
    auto& l = SelfAs<TNewCheckListBox>(c);
    const int i = index(c, l);
    if (k == TMemberKind::SetProperty) l.SetItemEnabled(i, c.Bool(1));
    else c.SetResultBool(l.ItemEnabled(i));
  });
  Add("TNewCheckListBox", "ItemLevel", [index](TNativeCall& c, TMemberKind) {
    auto& l = SelfAs<TNewCheckListBox>(c);
    c.SetResultInt(l.ItemLevel(index(c, l)));
  });
  Add("TNewCheckListBox", "ItemSubItem", [index](TNativeCall& c, TMemberKind k) {
    auto& l = SelfAs<TNewCheckListBox>(c);
    const int i = index(c, l);
    if (k == TMemberKind::SetProperty) l.SetItemSubItem(i, WideArg(c, 1));
    else c.SetResultStr(WideToAnsi(l.ItemSubItem(i)));
  });
  // Item objects: only objects a script stored there are handed back; the
  // engine's own lists keep pointers to their entries, which scripts never see.
  Add("TNewCheckListBox", "ItemObject", [index](TNativeCall& c, TMemberKind k) {
    auto& l = SelfAs<TNewCheckListBox>(c);
    const int i = index(c, l);
    if (k == TMemberKind::SetProperty) {
      TObject* o = ObjectArg(c, 1);
      // The object is recorded as the script's before the list box gets it; nil is not recorded,
      // it just clears the item.
      if (o) ScriptItemObjects().insert(o);
      l.SetItemObject(i, o);
    } else {
      auto* o = static_cast<TObject*>(l.ItemObject(i));
      // The pointer may belong to an engine entry that is no TObject at all, so it is first looked
      // up by address only. ResultObject asks the object for its class and must not see such a
      // pointer; the script gets nil instead.
      ResultObject(c, o && ScriptItemObjects().count(o) ? o : nullptr);
    }
  });
  Add("TCustomFolderTreeView", "ChangeDirectory", [](TNativeCall& c, TMemberKind) {
    SelfAs<TCustomFolderTreeView>(c).ChangeDirectory(WideArg(c, 0), c.Bool(1));
  });
  Add("TCustomFolderTreeView", "CreateNewDirectory", [](TNativeCall& c, TMemberKind) {
    SelfAs<TCustomFolderTreeView>(c).CreateNewDirectory(WideArg(c, 0));
  });
  Add("TStartMenuFolderTreeView", "SetPaths", [](TNativeCall& c, TMemberKind) {
    // the script names the startup folders user first, the control common first
    SelfAs<TStartMenuFolderTreeView>(c).SetPaths(WideArg(c, 0), WideArg(c, 1), WideArg(c, 3), WideArg(c, 2));
  });
  Add("TNewNotebook", "Pages", [](TNativeCall& c, TMemberKind) {
    auto& n = SelfAs<TNewNotebook>(c);
    const int i = static_cast<int>(c.Int(0));
    // The range is checked before the notebook is asked, so a bad index gives the script the same
    // message as the check list does.
    if (i < 0 || i >= n.PageCount()) throw Exception(Format("List index out of bounds (%d)", i));
    ResultObject(c, n.Pages(i));
  });
  Add("TNewNotebook", "FindNextPage", [](TNativeCall& c, TMemberKind) {
    ResultObject(c, SelfAs<TNewNotebook>(c).FindNextPage(ObjectArgAs<TNewNotebookPage>(c, 0), c.Bool(1)));
  });
  Add("TRichEditViewer", "RTFText", [](TNativeCall& c, TMemberKind k) {
    // RTFText can only be written. The text is passed on as the raw bytes of the script string,
    // without the conversion to wide characters that other texts get.
    if (k != TMemberKind::SetProperty) throw Exception("Could not call proc");
    SelfAs<TRichEditViewer>(c).SetRTFText(c.Str(0));
  });
}

// Builds the handler for one declared class. It tries construction, then freeing, then the member
// table, then the published properties of the object; false means the request was not dealt with
// here. Member names must arrive in upper case, because they are compared with "CREATE" and joined
// to the key as they are.
pascal::TMemberHandler ClassHandler(const pascal::TClassDecl& decl) {
  const std::string cls = Upper(decl.name);
  return [cls](const std::string& member, TMemberKind kind, TNativeCall& c) -> bool {
    if (kind == TMemberKind::Constructor) {
      if (member != "CREATE") return false;
      const TClassInfo* info = nullptr;
      // cls is upper-case, so the declarations are searched for the spelling FindClass is given.
      // This result is only the starting point and is replaced when the call names a valid class
      // of its own.
      for (const auto& d : c.Runtime().Declarations().classes)
        if (Upper(d.name) == cls) info = TClassInfo::FindClass(d.name);
      // the class asked for (SelfClass) may derive from this one
      const auto& classes = c.Runtime().Declarations().classes;
      if (c.SelfClass() >= 0 && static_cast<size_t>(c.SelfClass()) < classes.size())
        info = TClassInfo::FindClass(classes[static_cast<size_t>(c.SelfClass())].name);
      // A class that is not registered, or registered without a creation function, cannot be
      // constructed this way.
      if (!info || !info->Create) return false;
      // Argument 0 is the owner. Nil is allowed and makes an object without one; anything that is
      // not a component is refused.
      TObject* o = info->Create(ObjectArgAs<TComponent>(c, 0));
      ResultObject(c, o);
      return true;
    }
    if (kind == TMemberKind::Free) {
      // Only components can be freed through this path. A nil object fails the cast too, so
      // nothing is deleted and false is returned.
      auto* comp = dynamic_cast<TComponent*>(Self(c));
      if (!comp) return false;
      delete comp;
      return true;
    }
    // The table is asked before the published properties, so a registered member wins over a
    // published property of the same name.
    auto it = Members().find(cls + "." + member);
    if (it != Members().end()) {
      it->second(c, kind);
      return true;
    }
    // Property tables hold no methods, so a method missing from the member table ends here.
    if (kind == TMemberKind::Method) return false;
    TObject* self = Self(c);
    // The search starts from the object's real class and not from the class the script declared
    // for it, so the accessors found are those of the actual object.
    const TPropInfo* p = self ? self->ClassType().FindProperty(member) : nullptr;
    if (!p) return false;
    if (kind == TMemberKind::SetProperty) {
      if (!p->Set) throw Exception("Property " + p->Name + " is read-only");
      // The value to assign is the last argument of the call, whatever its position. A property
      // without a setter has already been refused above, and one without a getter is refused in
      // the same way below.
      p->Set(*self, FromScript(c, c.Count() - 1, *p));
    } else {
      if (!p->Get) throw Exception("Property " + p->Name + " is write-only");
      ToScript(c, p->Get(*self), *p);
    }
    return true;
  };
}

// The functions that create pages or look them up fetch the form here, so a script that runs too
// early gets a readable error instead of a null form.
TWizardForm& Wizard() {
  TWizardForm* w = TWizardForm::Current();
  if (!w) throw Exception("An attempt was made to access WizardForm before it has been created");
  return *w;
}

void AddFactories(scriptapi::TScriptImplementations& impls, std::shared_ptr<TScriptHost>) {
  // Registered functions go in first. A built-in function of the same name, such as PAGEFROMID, is
  // assigned afterwards and replaces it.
  for (const auto& [name, f] : ExtraFunctions()) impls[name] = f;
  impls["WIZARDFORM"] = [](TNativeCall& c) {
    ResultObject(c, &Wizard());
    return true;
  };
  impls["PAGEFROMID"] = [](TNativeCall& c) {
    // A null result for an unknown ID would reach the script as nil, not as an exception, because
    // ResultObject accepts null.
    ResultObject(c, Wizard().PageFromID(static_cast<int>(c.Int(0))));
    return true;
  };
  // Reads the three arguments that most page creators share: the ID of the page to insert after,
  // the caption and the description. Arguments specific to a kind of page therefore start at 3.
  // The creators copy this lambda because they remain in impls after AddFactories has returned.
  auto texts = [](TNativeCall& c, int& after, std::wstring& caption, std::wstring& description) {
    after = static_cast<int>(c.Int(0));
    caption = WideArg(c, 1);
    description = WideArg(c, 2);
  };
  impls["CREATECUSTOMPAGE"] = [texts](TNativeCall& c) {
    int after;
    std::wstring cap, desc;
    texts(c, after, cap, desc);
    // A custom page has no controls of its own to set up, hence the empty initialiser.
    ResultObject(c, CreateScriptPage<TScriptWizardPage>(&Wizard(), after, cap, desc, [](TScriptWizardPage&) {}));
    return true;
  };
  impls["CREATEINPUTQUERYPAGE"] = [texts](TNativeCall& c) {
    int after;
    std::wstring cap, desc, sub = WideArg(c, 3);
    texts(c, after, cap, desc);
    // The last argument sets up the new page's controls. It captures locals by reference, here and
    // in the creators below, so CreateScriptPage must run it before returning and must not store
    // it.
    ResultObject(c, CreateScriptPage<TInputQueryWizardPage>(&Wizard(), after, cap, desc,
                                                            [&](TInputQueryWizardPage& p) { p.Initialize(sub); }));
    return true;
  };
  impls["CREATEINPUTOPTIONPAGE"] = [texts](TNativeCall& c) {
    int after;
    std::wstring cap, desc, sub = WideArg(c, 3);
    texts(c, after, cap, desc);
    const bool exclusive = c.Bool(4), listBox = c.Bool(5);
    ResultObject(c, CreateScriptPage<TInputOptionWizardPage>(
                        &Wizard(), after, cap, desc, [&](TInputOptionWizardPage& p) { p.Initialize(sub, exclusive, listBox); }));
    return true;
  };
  impls["CREATEINPUTDIRPAGE"] = [texts](TNativeCall& c) {
    int after;
    std::wstring cap, desc, sub = WideArg(c, 3), folder = WideArg(c, 5);
    texts(c, after, cap, desc);
    const bool append = c.Bool(4);
    ResultObject(c, CreateScriptPage<TInputDirWizardPage>(&Wizard(), after, cap, desc,
                                                          [&](TInputDirWizardPage& p) { p.Initialize(sub, append, folder); }));
    return true;
  };
  impls["CREATEINPUTFILEPAGE"] = [texts](TNativeCall& c) {
    int after;
    std::wstring cap, desc, sub = WideArg(c, 3);
    texts(c, after, cap, desc);
    ResultObject(c, CreateScriptPage<TInputFileWizardPage>(&Wizard(), after, cap, desc,
                                                           [&](TInputFileWizardPage& p) { p.Initialize(sub); }));
    return true;
  };
  impls["CREATEOUTPUTMSGPAGE"] = [texts](TNativeCall& c) {
    int after;
    std::wstring cap, desc, msg = WideArg(c, 3);
    texts(c, after, cap, desc);
    ResultObject(c, CreateScriptPage<TOutputMsgWizardPage>(&Wizard(), after, cap, desc,
                                                           [&](TOutputMsgWizardPage& p) { p.Initialize(msg); }));
    return true;
  };
  impls["CREATEOUTPUTMSGMEMOPAGE"] = [texts](TNativeCall& c) {
    int after;
    std::wstring cap, desc, sub = WideArg(c, 3);
    // The message stays a byte string, unlike the caption and sub-caption, because the page's
    // Initialize takes it in that form, as SetRTFText does for the RTFText member.
    const std::string msg = c.Str(4);
    texts(c, after, cap, desc);
    ResultObject(c, CreateScriptPage<TOutputMsgMemoWizardPage>(&Wizard(), after, cap, desc,
                                                               [&](TOutputMsgMemoWizardPage& p) { p.Initialize(sub, msg); }));
    return true;
  };
  impls["CREATEOUTPUTPROGRESSPAGE"] = [](TNativeCall& c) {
    // This creator has no page ID among its arguments, so the caption and description are
    // arguments 0 and 1 and the texts helper does not apply. The position is always passed as -1.
    ResultObject(c, CreateScriptPage<TOutputProgressWizardPage>(&Wizard(), -1, WideArg(c, 0), WideArg(c, 1),
                                                                [](TOutputProgressWizardPage& p) { p.Initialize(); }));
    return true;
  };
  impls["CREATECUSTOMFORM"] = [](TNativeCall& c) {
    // A dialog-style form with the wizard's dialog font and scaling; the
    // script owns it (Free) and the application frees what remains.
    auto* form = new TSetupForm(nullptr);
    // Until AdoptObject is called nothing else owns the form, so an exception while it is being
    // set up must delete it here or it would leak.
    try {
      form->SetBorderStyle(bsDialog);
      form->InitializeFont();
    } catch (...) {
      delete form;
      throw;
    }
    // From here on the runtime holds the form together with the means to delete it. This comes
    // before ResultObject, so the form has an owner even if handing it to the script fails.
    c.Runtime().AdoptObject(static_cast<TObject*>(form), [form] { delete form; });
    ResultObject(c, form);
    return true;
  };
}

// Enters the built-in members once, whoever asks first. That keeps a later
// InstallWizardScriptClasses from overwriting members that were replaced through
// AddScriptClassMember in the meantime.
void EnsureMembers() {
  static bool done = false;
  if (done) return;
  done = true;
  AddWizardMembers();
  AddPageMembers();
  AddControlMembers();
}

}  // namespace

// Adds or replaces a member; class and member name may be in any case, as Add converts them. The
// built-in members are entered first so that this entry comes last and is the one that stays.
void AddScriptClassMember(const std::string& cls, const std::string& member, TScriptClassMember f) {
  EnsureMembers();
  Add(cls.c_str(), member.c_str(), std::move(f));
}

// The name is stored as given and must already be upper-case, like the built-in names in
// AddFactories. Call this before a runtime's functions are set up, since later additions do not
// reach a table already filled.
void AddScriptClassFunction(const std::string& upperName, pascal::TNativeHandler f) {
  ExtraFunctions()[upperName] = std::move(f);
}

// Lets handlers registered from other source files return engine objects under the same
// nearest-class rule as the ones here.
void SetScriptResultObject(pascal::TNativeCall& c, TObject* o) { ResultObject(c, o); }

// Compares the script's class declarations with what is really reachable and returns each declared
// property or method without a counterpart, as upper-case "CLASS.MEMBER". The classes are
// installed first, because without their tables nearly everything would seem to be missing.
std::vector<std::string> UnboundScriptClassMembers() {
  InstallWizardScriptClasses();
  std::vector<std::string> missing;
  for (const pascal::TClassDecl& d : scriptapi::ScriptClassDeclarations()) {
    const TClassInfo* info = TClassInfo::FindClass(d.name);
    auto bound = [&](const std::string& member) {
      // a member bound on this class or one of its declared ancestors
      for (const pascal::TClassDecl* k = &d; k;) {
        // Climbs the declared parents by name and stops at a class whose parent is not declared. A
        // member bound on TForm, for instance, also counts for a declared descendant of TForm.
        if (Members().count(Upper(k->name) + "." + Upper(member))) return true;
        const pascal::TClassDecl* parent = nullptr;
        for (const pascal::TClassDecl& e : scriptapi::ScriptClassDeclarations())
          if (e.name == k->parent) parent = &e;
        k = parent;
      }
      // Without a binding, a published property of the class will do. A class that is not
      // registered has no table, so it can only pass through the search above.
      return info && info->FindProperty(member) != nullptr;
    };
    for (const pascal::TPropertyDecl& p : d.properties)
      if (!bound(p.name)) missing.push_back(Upper(d.name) + "." + Upper(p.name));
    for (const std::string& m : d.methods) {
      // Methods are declared as whole headings, so the bare name has to be taken out before it can
      // be compared with the table.
      const std::string name = pascal::DeclarationName(m);
      if (!bound(name)) missing.push_back(Upper(d.name) + "." + Upper(name));
    }
  }
  return missing;
}

// Connects this file's tables to the script engine and sets the hook for freed components. Calling
// it again does no harm to the member table, since EnsureMembers works only once; the binding and
// the hook are simply set anew.
void InstallWizardScriptClasses() {
  // The property tables register themselves when first asked for; a script
  // may name (and create) a class before the engine used it.
  for (auto cls : {&TFont::StaticClass, &TComponent::StaticClass, &TControl::StaticClass, &TForm::StaticClass,
                   &TButton::StaticClass, &TLabel::StaticClass, &TEdit::StaticClass, &TMemo::StaticClass,
                   &TCheckBox::StaticClass, &TRadioButton::StaticClass, &TComboBox::StaticClass,
                   &TListBox::StaticClass, &TPanel::StaticClass, &TBevel::StaticClass, &TImage::StaticClass,
                   &TShape::StaticClass, &TTimer::StaticClass, &TNewStaticText::StaticClass,
                   &TNewCheckListBox::StaticClass, &TNewProgressBar::StaticClass, &TRichEditViewer::StaticClass,
                   &TPasswordEdit::StaticClass, &TCustomFolderTreeView::StaticClass, &TFolderTreeView::StaticClass,
                   &TStartMenuFolderTreeView::StaticClass, &TBitmapImage::StaticClass,
                   &TNewNotebookPage::StaticClass, &TNewNotebook::StaticClass, &TUIStateForm::StaticClass,
                   &TSetupForm::StaticClass, &TWizardForm::StaticClass, &TWizardPage::StaticClass,
                   &TInputQueryWizardPage::StaticClass, &TInputOptionWizardPage::StaticClass,
                   &TInputDirWizardPage::StaticClass, &TInputFileWizardPage::StaticClass,
                   &TOutputMsgWizardPage::StaticClass, &TOutputMsgMemoWizardPage::StaticClass,
                   &TOutputProgressWizardPage::StaticClass})
    cls();
  EnsureMembers();
  TScriptClassBinding b;
  b.classHandler = ClassHandler;
  b.addFunctions = AddFactories;
  SetScriptClassBinding(std::move(b));
  // Runs for a component being freed and removes what the script side still remembers about it, so
  // that no stale address remains in the tables kept here.
  SetComponentFreedHook([](TComponent* c) {
    ScriptItemObjects().erase(static_cast<TObject*>(c));
    // The cast finds an image only while the object still is a TBitmapImage. Once destruction has
    // reached the base class its dynamic type is TComponent, the cast gives null and the picture
    // would stay behind.
    if (auto* image = dynamic_cast<TBitmapImage*>(c)) {
      auto it = ImagePictures().find(image);
      if (it != ImagePictures().end()) {
        // The picture is an object of its own that a script variable may hold, so the runtime is
        // told about it separately from the image. This must happen before the entry is erased,
        // because erasing destroys the picture.
        NotifyScriptObjectFreed(it->second.get());
        ImagePictures().erase(it);
      }
    }
    NotifyScriptObjectFreed(static_cast<TObject*>(c));
  });
}

}  // namespace orvo
