// The script runtime: loads validated code, binds its imports to native
// functions, engine classes and DLL functions, and runs procedures by name.
// Script errors leave a call as EScriptError with the position (procedure
// number, code position) where they happened.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "pascal/Bytecode.h"
#include "pascal/DebugInfo.h"
#include "pascal/Declarations.h"
#include "pascal/Value.h"

namespace orvo::pascal {

class TScriptRuntime;

// A script error that ended a call from the host.
class EScriptError : public Exception {
public:
  EScriptError(std::string message, std::string className, uint32_t proc, uint32_t pos, std::exception_ptr original)
      : Exception(std::move(message)), className_(std::move(className)), proc_(proc), pos_(pos),
        original_(std::move(original)) {}
  // The same exception raised again at another position (raise E).
  EScriptError(const EScriptError& other, uint32_t proc, uint32_t pos)
      : EScriptError(other) {
    proc_ = proc;
    pos_ = pos;
  }
  const std::string& ExceptionClass() const { return className_; }  // "Exception", "EAbort", ...
  // The classes the exception's class derives from, nearest first (script
  // exception classes: "class(EBase)"); every exception is also an Exception.
  const std::vector<std::string>& Parents() const { return parents_; }
  void SetParents(std::vector<std::string> parents) { parents_ = std::move(parents); }
  // Whether the exception is of class upperName or derives from it.
  bool IsA(const std::string& upperName) const;
  uint32_t Proc() const { return proc_; }
  uint32_t Pos() const { return pos_; }
  // The engine exception a native function raised, if this error began as one.
  const std::exception_ptr& Original() const { return original_; }
  const char* ClassName() const noexcept override { return "EScriptError"; }

private:
  std::string className_;
  std::vector<std::string> parents_;
  uint32_t proc_, pos_;
  std::exception_ptr original_;
};

// An exception as a script value ("on E: EFoo do", "var E: Exception",
// "EFoo.Create(Msg)"): the wrapper's ptr points at itself.
struct TExceptionObject : THostObject {
  std::shared_ptr<EScriptError> exc;
};

// The arguments and result of a native function, a DLL function or an engine
// class member as the handler sees them. Var parameters are written through.
class TNativeCall {
public:
  TNativeCall(TScriptRuntime& rt, const std::string& name, TValue* args, size_t count, TValue* result)
      : rt_(rt), name_(name), args_(args), count_(count), result_(result) {}
  TScriptRuntime& Runtime() { return rt_; }
  const std::string& Name() const { return name_; }  // upper-case
  size_t Count() const { return count_; }
  void* Self() const { return self_; }
  void SetSelf(void* self, int cls = -1) {
    self_ = self;
    selfClass_ = cls;
  }
  // The registered class index of Self's object (-1: not known to the runtime).
  int SelfClass() const { return selfClass_; }
  // The class index of object argument i (-1: nil or not known).
  int ObjectClass(size_t i) const;

  // Argument i (dereferenced when it is a var parameter).
  const TValue& Arg(size_t i) const;
  int64_t Int(size_t i) const;
  bool Bool(size_t i) const { return Int(i) != 0; }
  double Dbl(size_t i) const;
  std::string Str(size_t i) const;
  void* Object(size_t i) const;  // nullptr for nil
  std::vector<std::string> StrArray(size_t i) const;
  // The elements of an "array of const" argument.
  std::vector<TVar> Items(size_t i) const;

  // Field f of a record argument (records such as TFindRec), and writing one
  // field of a var record parameter in place.
  const TValue& Field(size_t i, size_t f) const;
  void SetVarField(size_t i, size_t f, const TValue& v);  // v is retained

  void SetVar(size_t i, const TValue& v);  // v is retained
  void SetVarInt(size_t i, int64_t v) { SetVar(i, MakeInt(v)); }
  void SetVarBool(size_t i, bool v) { SetVar(i, MakeInt(v ? 1 : 0)); }
  void SetVarStr(size_t i, const std::string& s);
  void SetVarStrArray(size_t i, const std::vector<std::string>& items);
  // For an argument passed by reference to a string variable: makes that
  // string unique (copy on write) and returns it, so that a DLL or a cast
  // writing through its characters changes only that variable, never a
  // constant or a string shared with another variable. nullptr when the
  // argument is no such reference or the string is empty.
  std::string* UniqueVarStr(size_t i);

  bool HasResult() const { return result_ != nullptr; }
  void SetResult(const TValue& v);  // v is retained
  void SetResultInt(int64_t v) { SetResult(MakeInt(v)); }
  void SetResultBool(bool v) { SetResult(MakeInt(v ? 1 : 0)); }
  void SetResultDbl(double v) { SetResult(MakeDbl(v)); }
  void SetResultStr(const std::string& s);
  // An engine object of a registered class (nullptr gives nil).
  void SetResultObject(void* ptr, const std::string& className);

private:
  TScriptRuntime& rt_;
  const std::string& name_;
  TValue* args_;
  size_t count_;
  TValue* result_;
  void* self_ = nullptr;
  int selfClass_ = -1;
};

// Answers whether it handled the call; an unhandled call is the script error
// "Could not call proc".
using TNativeHandler = std::function<bool(TNativeCall&)>;

enum class TMemberKind { GetProperty, SetProperty, Method, Constructor, Free };
// Engine class members: the call's Self() is the object; for SetProperty the
// new value is the last argument, after the index arguments.
// Constructor ("TFoo.Create(...)"): Self() is nullptr, SelfClass() the index
// of the class to create, the member the constructor's name; the handlers of
// that class and then of its ancestors are asked in turn, and the one that
// creates the object sets it with SetResultObject (so a constructor declared
// once on a base class can serve the classes derived from it). Free ("Obj.Free"): the handlers of the
// object's class and then its ancestors are asked in turn; the one that frees
// it answers true, after which the runtime marks every script reference to
// the object freed. An engine that frees an object by itself (an owner
// freeing its children) calls TScriptRuntime::ObjectFreed for it.
using TMemberHandler = std::function<bool(const std::string& member, TMemberKind kind, TNativeCall& call)>;

// Binds a DLL import: receives the import text ("dll:" + DLL + '\0' +
// function + '\0' + options) and returns the handler that calls it.
using TDllImporter = std::function<TNativeHandler(const std::string& importText)>;

// A value passed by the host through the call-by-name interface.
struct TCallArg {
  enum TKind { kInt, kBool, kBoolRef, kStr, kOther } kind = kInt;
  int32_t i = 0;
  bool b = false;
  bool* ref = nullptr;
  std::string s;
  static TCallArg Int(int32_t v) { TCallArg a; a.kind = kInt; a.i = v; return a; }
  static TCallArg Bool(bool v) { TCallArg a; a.kind = kBool; a.b = v; return a; }
  static TCallArg BoolRef(bool* r) { TCallArg a; a.kind = kBoolRef; a.ref = r; return a; }
  static TCallArg Str(std::string v) { TCallArg a; a.kind = kStr; a.s = std::move(v); return a; }
};

enum class TDebugMode { Run, StepInto, StepOver };

class TScriptRuntime {
public:
  TScriptRuntime();
  ~TScriptRuntime();
  TScriptRuntime(const TScriptRuntime&) = delete;
  TScriptRuntime& operator=(const TScriptRuntime&) = delete;

  // --- registration (before Load)
  // One function by its declaration text; the handler gets calls of that name.
  void RegisterFunction(const std::string& declText, TNativeHandler handler);
  // A family: every declaration shares one handler, which tells them apart by Name().
  void RegisterFamily(const std::vector<std::string>& declTexts, TNativeHandler handler);
  void RegisterClass(const TClassDecl& decl, TMemberHandler handler);
  void SetDllImporter(TDllImporter importer) { dllImporter_ = std::move(importer); }
  // An event function's declaration ("function NextButtonClick(CurPageID: Integer): Boolean;"):
  // a script routine of that name must be declared exactly so, or compiling fails.
  void RegisterEvent(const std::string& declText) { decls_.events.push_back(declText); }
  // Everything registered, as the compiler needs it (plus a prelude of types).
  const TNativeDeclarations& Declarations() const { return decls_; }
  void AddPrelude(const std::string& pascalText) { decls_.prelude += pascalText + "\n"; }

  // --- loading
  void Load(const std::string& codeBytes);  // throws Exception on damaged code or failed imports
  void LoadDebugInfo(const std::string& bytes);
  bool Loaded() const { return loaded_; }
  const TScriptCode& Code() const { return code_; }
  const TDebugInfo* Debug() const { return hasDebug_ ? &debug_ : nullptr; }

  // --- calling
  // -1 when the script defines no procedure of that name (case-insensitive).
  int FindProc(const std::string& name) const;
  bool HasFunction(const std::string& name) const { return FindProc(name) >= 0; }
  // Runs a procedure with arguments converted to its parameter types; the
  // result is the function's result (nil for procedures). BoolRef arguments
  // are written back. A single empty-string argument for a procedure without
  // parameters is dropped (the engine's placeholder). Throws EScriptError.
  TVar Call(int proc, const std::vector<TCallArg>& args);
  // Calls a procedure value (an event held by an engine object).
  TVar CallValue(const TValue& procValue, const std::vector<TVar>& args);
  // Raw call with values (used by tests and CallValue).
  TVar CallWith(int proc, const std::vector<TVar>& args);

  // --- the exception being handled by the script (GetExceptionMessage)
  std::string CurrentExceptionMessage() const;
  // Its class ("Exception", "EAbort", an engine exception's class), '' when there is none.
  std::string CurrentExceptionClass() const;
  bool HasCurrentException() const;

  // --- limits and hooks
  // Stops a call with "Script ran too long" after about this many backward
  // jumps, calls and exception steps (0: no limit).
  void SetStepLimit(uint64_t steps) { stepLimit_ = steps; }
  // Called every 65536 steps; returning false stops the script ("Script terminated").
  void SetStepHook(std::function<bool()> hook) { stepHook_ = std::move(hook); }

  // --- debugging
  // Called at the first instruction of each source line while debugging is
  // on; paused says whether the step mode asks to stop here.
  using TLineHook = std::function<void(uint32_t proc, uint32_t pos, bool paused)>;
  void SetLineHook(TLineHook hook) { lineHook_ = std::move(hook); }
  // Called for every script error as it is raised (before any handler runs).
  void SetExceptionHook(std::function<void(const EScriptError&)> hook) { exceptionHook_ = std::move(hook); }
  void SetDebugging(bool on);
  void SetDebugMode(TDebugMode mode);
  // name " = " value of a global (proc < 0), or of a local of the current procedure.
  std::string DescribeVariable(int proc, uint32_t index, const std::string& fieldPath) const;

  // --- engine objects
  // The engine freed ptr: every script reference to it now raises
  // "Access to a freed object" instead of reaching the memory.
  void ObjectFreed(void* ptr);
  // The script's value for an engine object of class index cls (one wrapper
  // per live object); nil for nullptr.
  TValue WrapObject(void* ptr, int cls);
  // The runtime's own objects (the standard classes: TStringList, ...): the
  // runtime frees what scripts did not free when it ends.
  void AdoptObject(void* ptr, std::function<void()> destroy);
  // Frees an adopted object (its destroy function) and marks it freed; false when ptr is not adopted.
  bool FreeAdopted(void* ptr);

  // Object registry for SetResultObject.
  int ClassIndex(const std::string& upperName) const;
  // Whether class index cls is target or derives from it.
  bool ClassIs(int cls, int target) const;

private:
  friend class TNativeCall;
  struct TFrame {
    uint32_t proc;
    uint32_t pc;      // where the frame continues (kept current when the frame calls out)
    TValue* base;     // its parameters and locals
  };
  struct TBlock {
    enum TKind : uint8_t { kTryExcept, kTryFinally, kInExcept, kInFinally } kind;
    enum TPending : uint8_t { kNone, kException, kLeave } pending = kNone;
    uint32_t depth;
    uint32_t frame;      // index in frames_
    uint32_t handler;    // code position of the handler or finally part
    uint32_t leaveTarget = 0, leaveDepth = 0;
    std::shared_ptr<EScriptError> exc;
  };
  struct TBinding {
    TNativeHandler native;
    std::string name;
    bool bound = false;
  };
  struct TMemberBinding {
    TMemberHandler handler;
    std::string member;
    TMemberKind kind;
    int classIndex = -1;  // casts: the target class
    uint8_t nargs;
    bool hasResult;
  };

  struct TThrow {
    std::shared_ptr<EScriptError> exc;
  };
  static constexpr size_t kStackSlots = 1u << 18;
  static constexpr size_t kMaxFrames = 4000;
  static constexpr size_t kMaxBlocks = 100000;

  TVar Execute(uint32_t proc, size_t nargs);
  // Pushes a frame for proc whose arguments end at sp_; initialises its locals.
  void EnterProc(uint32_t proc);
  TValue* Deref(const TValue& ref);
  TValue MakeShape(uint32_t shape);
  void SetLength(TValue& ref, int64_t n, uint32_t init);
  uint32_t DoLeave(uint32_t target, uint32_t depth);
  void OnLine(uint32_t proc, uint32_t pos);
  std::vector<TValue> constants_;
  std::vector<TStrObject*> charStrings_;
  template <bool Debug>
  void Dispatch(size_t entryFrame);
  void Run(size_t entryFrame, size_t entryBlocks);
  bool Unwind(const std::shared_ptr<EScriptError>& exc, size_t entryFrame, size_t entryBlocks);
  void PopFrame();
  void InitSlot(TValue& slot, uint32_t init);
  [[noreturn]] void Fault(const std::string& msg);
  // Both return the new stack top (sp stays in a register in the interpreter loop).
  TValue* CallNative(uint32_t import, TValue* sp);
  TValue* CallMember(uint32_t member, TValue* sp);
  bool ObjectIs(const TValue& v, uint32_t member) const;
  bool Leave(uint32_t target, uint32_t depth, uint32_t& pc);
  void StepCheck();
  std::string ValueText(const TValue& v, int depth = 0) const;

  TNativeDeclarations decls_;
  std::map<std::string, TNativeHandler> natives_;  // upper-case name -> handler
  struct TClassReg {
    TClassDecl decl;
    std::string upper;
    TMemberHandler handler;
  };
  std::vector<TClassReg> classes_;
  TDllImporter dllImporter_;
  std::shared_ptr<TObjectTable> objects_ = std::make_shared<TObjectTable>();
  std::map<void*, std::function<void()>> adopted_;

  TScriptCode code_;
  bool loaded_ = false;
  TDebugInfo debug_;
  bool hasDebug_ = false;
  std::vector<std::vector<uint8_t>> lineStarts_;
  std::vector<TBinding> imports_;
  std::map<std::string, int> procByName_;  // upper-case name -> procedure
  std::vector<TMemberBinding> members_;
  std::vector<TValue> globals_;

  std::unique_ptr<TValue[]> stack_;
  TValue* stackEnd_ = nullptr;
  TValue* sp_ = nullptr;
  std::vector<TFrame> frames_;
  std::vector<TBlock> blocks_;
  std::vector<std::shared_ptr<EScriptError>> handling_;  // exceptions of running except blocks
  std::shared_ptr<EScriptError> lastException_;

  int executeDepth_ = 0;  // host calls nested through native functions
  uint64_t stepLimit_ = 0, steps_ = 0;
  uint32_t stepTick_ = 0;
  std::function<bool()> stepHook_;
  TLineHook lineHook_;
  std::function<void(const EScriptError&)> exceptionHook_;
  bool debugging_ = false;
  TDebugMode debugMode_ = TDebugMode::Run;
  size_t stepOverDepth_ = 0;
  int32_t lastLineProc_ = -1;
  uint32_t lastLinePos_ = 0;
};

}  // namespace orvo::pascal
