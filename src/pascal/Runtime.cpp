// The runtime around the interpreter loop: registration, loading and binding,
// calls from the host, frames, exception unwinding and debugging support.
#include "pascal/Runtime.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "base/StrFormat.h"
#include "pascal/Builtins.h"
#include "pascal/StandardClasses.h"

namespace orvo::pascal {
namespace {

// Folds byte by byte. The unsigned char cast is required because toupper is undefined for negative
// values, which plain char can hold for bytes above 127.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// The operand stack is one block of fixed size. sp_, the frame bases and stack references are raw
// pointers into it, so it must never be reallocated while the runtime lives.
TScriptRuntime::TScriptRuntime() : stack_(new TValue[kStackSlots]) {
  stackEnd_ = stack_.get() + kStackSlots;
  sp_ = stack_.get();
  // One string object per byte value, stored at the index equal to that byte. The runtime keeps
  // one reference to each until its destructor.
  for (int c = 0; c < 256; ++c) {
    auto* s = new TStrObject;
    s->s = std::string(1, static_cast<char>(c));
    charStrings_.push_back(s);
  }
  RegisterStandardClasses(*this);
}

// upperName must already be in upper case, since only the stored names are folded here. Every
// exception counts as EXCEPTION and TOBJECT, whatever its own class and parent list say.
bool EScriptError::IsA(const std::string& upperName) const {
  if (upperName == "EXCEPTION" || upperName == "TOBJECT" || Upper(className_) == upperName) return true;
  for (const std::string& p : parents_)
    if (Upper(p) == upperName) return true;
  return false;
}

// Adopted objects go first, while the globals still hold their wrappers. The loop takes begin()
// afresh each round, so it stays valid if a destroy callback removes further entries.
TScriptRuntime::~TScriptRuntime() {
  // The runtime's own objects end with it; references scripts or the engine
  // still hold become freed references.
  while (!adopted_.empty()) FreeAdopted(adopted_.begin()->first);
  for (TValue& v : globals_) Release(v);
  for (TValue& v : constants_) Release(v);
  // A string that somebody else still references only loses the runtime's share here and is left
  // to its last holder.
  for (TStrObject* s : charStrings_)
    if (--s->refs == 0) delete s;
}

// The handler is keyed by the upper-case name taken from the declaration. Registering a name again
// replaces the handler but leaves both declaration texts in decls_. Load does the binding, so a
// function registered afterwards does not reach a script that is already loaded.
void TScriptRuntime::RegisterFunction(const std::string& declText, TNativeHandler handler) {
  decls_.functions.push_back(declText);
  natives_[Upper(DeclarationName(declText))] = std::move(handler);
}

// Every declaration gets a copy of the same handler, which can tell them apart by the call's
// Name().
void TScriptRuntime::RegisterFamily(const std::vector<std::string>& declTexts, TNativeHandler handler) {
  for (const auto& d : declTexts) RegisterFunction(d, handler);
}

// The position in classes_ is the class index that wrappers and member bindings store, so entries
// must not be removed or reordered.
void TScriptRuntime::RegisterClass(const TClassDecl& decl, TMemberHandler handler) {
  decls_.classes.push_back(decl);
  classes_.push_back(TClassReg{decl, Upper(decl.name), std::move(handler)});
}

// The wrapper is marked and not deleted, because script values may still point to it. Taking it
// out of the live table lets a new object at the same address get a wrapper of its own. An unknown
// pointer is ignored.
void TScriptRuntime::ObjectFreed(void* ptr) {
  auto it = objects_->live.find(ptr);
  if (it == objects_->live.end()) return;
  it->second->freed = true;
  it->second->ptr = nullptr;
  objects_->live.erase(it);
}

// Each live pointer has one wrapper, so two script values for the same object share its freed
// state. The caller owns one reference in the returned value; the live table itself holds none. A
// cls of -1 means the class is unknown.
TValue TScriptRuntime::WrapObject(void* ptr, int cls) {
  if (!ptr) return MakeNil();
  auto it = objects_->live.find(ptr);
  if (it != objects_->live.end()) {
    THostObject* o = it->second;
    // the same object seen through a more derived class keeps the derived one
    if (cls >= 0 && (o->classIndex < 0 || (cls != o->classIndex && ClassIs(cls, o->classIndex)))) o->classIndex = cls;
    ++o->refs;
    return MakeObj(TTag::Obj, o);
  }
  auto* o = new THostObject;
  o->ptr = ptr;
  o->classIndex = cls;
  o->table = objects_;
  objects_->live[ptr] = o;
  return MakeObj(TTag::Obj, o);
}

// Adopting the same pointer again replaces its destroy function without running the earlier one.
void TScriptRuntime::AdoptObject(void* ptr, std::function<void()> destroy) { adopted_[ptr] = std::move(destroy); }

// The entry is erased and the wrapper marked as freed before destroy runs. A nested call for the
// same pointer therefore returns false and cannot destroy it twice. The function is moved out
// first because erase would end it.
bool TScriptRuntime::FreeAdopted(void* ptr) {
  auto it = adopted_.find(ptr);
  if (it == adopted_.end()) return false;
  std::function<void()> destroy = std::move(it->second);
  adopted_.erase(it);
  ObjectFreed(ptr);
  if (destroy) destroy();
  return true;
}

// Compares with the stored upper-case names, so the argument must be folded by the caller. When a
// name was registered twice, the first registration wins.
int TScriptRuntime::ClassIndex(const std::string& upperName) const {
  for (size_t i = 0; i < classes_.size(); ++i)
    if (classes_[i].upper == upperName) return static_cast<int>(i);
  return -1;
}

// Walks the parent names from cls upwards; a class counts as being itself. An unregistered parent
// ends the walk with false, and the guard stops it when parent declarations form a circle.
bool TScriptRuntime::ClassIs(int cls, int target) const {
  for (int guard = 0; cls >= 0 && guard < 256; ++guard) {
    if (cls == target) return true;
    const std::string& parent = classes_[static_cast<size_t>(cls)].decl.parent;
    cls = parent.empty() ? -1 : ClassIndex(Upper(parent));
  }
  return false;
}

// Objects of classes the runtime does not know (or casts to unknown classes)
// pass: only what the registrations can decide is refused.
bool TScriptRuntime::ObjectIs(const TValue& v, uint32_t member) const {
  // Exception objects are matched by name through IsA, because their ancestors come as a list of
  // names and not from classes_.
  if (auto* e = dynamic_cast<TExceptionObject*>(v.o)) return e->exc && e->exc->IsA(code_.members[member].className);
  int target = members_[member].classIndex;
  // v.o is read without a nil test, so v must hold an object.
  int cls = static_cast<THostObject*>(v.o)->classIndex;
  if (target < 0 || cls < 0 || target >= static_cast<int>(classes_.size()) || cls >= static_cast<int>(classes_.size()))
    return true;
  return ClassIs(cls, target);
}

// Works once per runtime. The order matters: the constants must exist before initial values are
// copied from them, and code_ must be in place before InitSlot reads its shapes.
void TScriptRuntime::Load(const std::string& codeBytes) {
  if (loaded_) throw Exception("A script is already loaded");
  code_ = LoadScriptCode(codeBytes);
  for (const TConstant& k : code_.constants) {
    if (k.kind == TConstant::kInt) constants_.push_back(MakeInt(k.i));
    else if (k.kind == TConstant::kDbl) constants_.push_back(MakeDbl(k.d));
    else constants_.push_back(MakeStr(k.s));
  }
  imports_.resize(code_.imports.size());
  for (size_t i = 0; i < code_.imports.size(); ++i) {
    // A DLL import goes to the importer alone. For other imports a handler registered by the host
    // comes before a builtin of the same name, so a host can replace builtins.
    const TImport& imp = code_.imports[i];
    TBinding& b = imports_[i];
    b.name = imp.name;
    if (!imp.dll.empty()) {
      if (dllImporter_) b.native = dllImporter_(imp.dll);  // may throw: the load fails
      else
        b.native = [](TNativeCall& call) -> bool {
          // This is thrown when the function is called, not at load, so a script that only
          // declares it still loads and runs.
          throw Exception("Cannot import DLL function " + call.Name() + ": DLL functions are not available here");
        };
    } else if (auto it = natives_.find(imp.name); it != natives_.end()) {
      b.native = it->second;
    } else if (TNativeHandler h = BuiltinHandler(imp.name)) {
      b.native = h;
    }
    // An import without a handler does not fail the load; CallNative faults when the script
    // reaches the call.
    b.bound = static_cast<bool>(b.native);
  }
  for (const TMemberRef& m : code_.members) {
    TMemberBinding mb;
    mb.member = m.member;
    mb.kind = m.kind == 0   ? TMemberKind::GetProperty
              : m.kind == 1 ? TMemberKind::SetProperty
              : m.kind == 4 ? TMemberKind::Constructor
              : m.kind == 5 ? TMemberKind::Free
                            : TMemberKind::Method;
    if (m.kind == 3) mb.handler = nullptr;
    mb.nargs = m.nargs;
    mb.hasResult = m.hasResult;
    // An unregistered class gives index -1 and leaves the handler empty. That too is reported only
    // when the member is used.
    int ci = ClassIndex(m.className);
    mb.classIndex = ci;
    if (ci >= 0) mb.handler = classes_[static_cast<size_t>(ci)].handler;
    members_.push_back(std::move(mb));
  }
  for (size_t i = 0; i < code_.procs.size(); ++i) {
    // emplace keeps the first entry, so of two names that differ only in case the earlier
    // procedure is the one found by name.
    const std::string& n = code_.procs[i].name;
    // "!main" and other names no script can write are not callable by name
    if (!n.empty() && n[0] != '!') procByName_.emplace(Upper(n), static_cast<int>(i));
  }
  // The slots start as nil because InitSlot overwrites without releasing, and nil owns nothing.
  globals_.resize(code_.globalInit.size(), MakeNil());
  for (size_t i = 0; i < globals_.size(); ++i) InitSlot(globals_[i], code_.globalInit[i]);
  for (const TGlobalValue& g : code_.globalValues) {
    // the validator checked the path against the shapes the slots were made from
    TValue* slot = &globals_[g.global];
    // Each index goes one aggregate deeper: the path 2, 1 means item 2 of the global, then item 1
    // of that. An empty path sets the global itself.
    for (uint32_t idx : g.path) slot = &static_cast<TAggregate*>(slot->o)->items[idx];
    Release(*slot);
    *slot = constants_[g.constant];
    // The slot now shares the string object with constants_ and needs a reference of its own, or
    // releasing the global would take away the constant's.
    Retain(*slot);
  }
  loaded_ = true;
}

// Must come after Load, because the tables are sized from code_.procs. lineStarts_ gets one flag
// per code word, 1 where a source line begins. Entries that continue a line or lie past the code
// are skipped.
void TScriptRuntime::LoadDebugInfo(const std::string& bytes) {
  debug_ = pascal::LoadDebugInfo(bytes);
  hasDebug_ = true;
  lineStarts_.assign(code_.procs.size(), {});
  for (size_t p = 0; p < code_.procs.size() && p < debug_.procs.size(); ++p) {
    lineStarts_[p].assign(code_.procs[p].code.size(), 0);
    for (const TLineEntry& e : debug_.procs[p].lines)
      if (e.pos < lineStarts_[p].size() && !(e.col & kLineContinues)) lineStarts_[p][e.pos] = 1;
  }
}

int TScriptRuntime::FindProc(const std::string& name) const {
  auto it = procByName_.find(Upper(name));
  return it == procByName_.end() ? -1 : it->second;
}

// Overwrites the slot without releasing it, so the slot must not own anything yet. Codes not
// listed are taken as shapes: 0x102 - 0x100 makes a new aggregate of shape 2. An empty set has the
// Set tag and no object.
void TScriptRuntime::InitSlot(TValue& slot, uint32_t init) {
  switch (init) {
    case kInitInt: slot = MakeInt(0); break;
    case kInitDbl: slot = MakeDbl(0); break;
    case kInitStr: slot = MakeEmptyStr(); break;
    case kInitSet: slot = MakeObj(TTag::Set, nullptr); break;
    case kInitNil: slot = MakeNil(); break;
    default: slot = MakeShape(init - kInitShape); break;
  }
}

// Builds nested values through InitSlot. A record with the field codes 0, 2 and 0x103 gets the
// integer 0, an empty string and a new aggregate of shape 3. Since the two functions call each
// other, a shape must not contain itself.
TValue TScriptRuntime::MakeShape(uint32_t shape) {
  const TShape& s = code_.shapes[shape];
  auto* a = new TAggregate;
  a->valueType = true;
  if (s.isArray) {
    a->items.resize(s.count);
    for (TValue& v : a->items) InitSlot(v, s.elemInit);
  } else {
    a->items.resize(s.fieldInit.size());
    for (size_t i = 0; i < s.fieldInit.size(); ++i) InitSlot(a->items[i], s.fieldInit[i]);
  }
  return MakeObj(TTag::Arr, a);
}

// ref must refer to a string or a dynamic array, and init says which one is expected. For an
// array, init is also the code that fills new elements. A negative length counts as 0.
void TScriptRuntime::SetLength(TValue& ref, int64_t n, uint32_t init) {
  TValue* t = Deref(ref);
  if (n < 0) n = 0;
  if (init == kSetLenString) {
    if (t->tag != TTag::Str) Fault("Type mismatch");
    // n is not negative here, so the unsigned comparison is exact, and the limit is checked before
    // anything is allocated or changed.
    if (static_cast<uint64_t>(n) > kMaxStringLength) Fault("Out of string space");
    if (n == 0) {
      Release(*t);
      *t = MakeEmptyStr();
      return;
    }
    if (!t->o) *t = MakeStr(std::string(static_cast<size_t>(n), '\0'));
    else {
      auto* s = static_cast<TStrObject*>(t->o);
      // Strings are shared until written. With other holders the text is copied first, so that
      // they keep the old length. The count was at least 2, so lowering it cannot reach 0 and
      // nothing needs deleting.
      if (s->refs != 1) {
        auto* c = new TStrObject;
        c->s = s->s;
        --s->refs;
        t->o = c;
        s = c;
      }
      s->s.resize(static_cast<size_t>(n), '\0');
    }
    return;
  }
  if (t->tag != TTag::Arr && t->tag != TTag::Nil) Fault("Type mismatch");
  if (static_cast<uint64_t>(n) > kMaxArrayLength) Fault("Out of memory");
  // A dynamic array of length 0 is represented by nil. The slot is cleared before the release, so
  // it never points to an array that is being destroyed.
  if (n == 0) {
    TValue old = *t;
    *t = MakeNil();
    Release(old);
    return;
  }
  TAggregate* a;
  if (t->tag == TTag::Nil) {
    a = new TAggregate;
    a->elemInit = init;
    *t = MakeObj(TTag::Arr, a);
  } else {
    a = static_cast<TAggregate*>(t->o);
    // A shared array is separated one level deep. The elements are copied as values and each gains
    // a reference, so strings and nested aggregates remain shared.
    if (a->refs != 1) {
      auto* c = new TAggregate;
      c->valueType = a->valueType;
      c->elemInit = a->elemInit;
      c->items = a->items;
      for (TValue& v : c->items) Retain(v);
      --a->refs;
      t->o = c;
      a = c;
    }
  }
  size_t old = a->items.size();
  // The removed elements are set aside and released only after the array has its new size. Going
  // from 5 to 3 puts items 3 and 4 into cut. Copying a TValue does not touch the counts, so each
  // is released exactly once.
  if (static_cast<size_t>(n) < old) {
    std::vector<TValue> cut(a->items.begin() + n, a->items.end());
    a->items.resize(static_cast<size_t>(n));
    for (TValue& v : cut) Release(v);
  } else {
    a->items.resize(static_cast<size_t>(n), MakeNil());
    // Only the added slots are initialised: growing from 2 to 4 fills items 2 and 3 and keeps 0
    // and 1.
    for (size_t i = old; i < a->items.size(); ++i) InitSlot(a->items[i], init);
  }
}

// The arguments already on the stack become the first locals. With 2 parameters and nlocals 5, the
// base is sp_ - 2, localInit fills slots 2 to 4 and the operands start at slot 5.
void TScriptRuntime::EnterProc(uint32_t proc) {
  const TProcCode& p = code_.procs[proc];
  TValue* nb = sp_ - p.params.size();
  // Checked before anything is written. On a fault no frame has been pushed, so the error is
  // placed in the caller and the arguments still lie on the stack.
  if (nb + p.nlocals + p.maxStack + 8 > stackEnd_ || frames_.size() >= kMaxFrames) Fault("Stack overflow");
  TValue* slot = nb + p.params.size();
  for (uint32_t init : p.localInit) InitSlot(*slot++, init);
  sp_ = nb + p.nlocals;
  frames_.push_back(TFrame{proc, 0, nb});
}

// Takes the position from the pc stored in the top frame, so that field must be current before any
// operation that can fault. Run catches the TThrow, and the script's own handlers can then receive
// it.
[[noreturn]] void TScriptRuntime::Fault(const std::string& msg) {
  uint32_t proc = frames_.empty() ? 0 : frames_.back().proc;
  uint32_t pos = frames_.empty() ? 0 : frames_.back().pc;
  throw TThrow{std::make_shared<EScriptError>(msg, "Exception", proc, pos, nullptr)};
}

// A step limit of 0 means no limit. The hook is asked once in 65536 calls to keep the check cheap,
// and a false answer ends the script with a fault that goes through the normal unwinding.
void TScriptRuntime::StepCheck() {
  ++steps_;
  if (stepLimit_ && steps_ > stepLimit_) Fault("Script ran too long");
  if (stepHook_ && (++stepTick_ & 0xFFFF) == 0 && !stepHook_()) Fault("Script terminated");
}

// Returns the word at which to go on. Take a leave to depth 1 with a try-except at depth 3 inside
// a try-finally at depth 2: the first is dropped, then the finally part is returned as the next
// position, with target and depth stored so that the leave can be resumed after it. Blocks already
// in their handler or finally part are simply dropped.
uint32_t TScriptRuntime::DoLeave(uint32_t target, uint32_t depth) {
  const uint32_t frame = static_cast<uint32_t>(frames_.size() - 1);
  while (!blocks_.empty() && blocks_.back().frame == frame && blocks_.back().depth > depth) {
    TBlock& b = blocks_.back();
    if (b.kind == TBlock::kTryFinally) {
      b.kind = TBlock::kInFinally;
      b.pending = TBlock::kLeave;
      b.leaveTarget = target;
      b.leaveDepth = depth;
      return b.handler;
    }
    blocks_.pop_back();
  }
  return target;
}

// Releases parameters, locals and leftover operands alike. The Result local is among them, so a
// result that is still wanted must be taken out first.
void TScriptRuntime::PopFrame() {
  TFrame& f = frames_.back();
  for (TValue* v = f.base; v < sp_; ++v) Release(*v);
  sp_ = f.base;
  frames_.pop_back();
}

// True means that a handler or finally part in this run was entered and dispatch can resume there;
// false means that the exception must go to the caller of Run. Only blocks above entryBlocks are
// considered, because the lower ones belong to an outer run.
bool TScriptRuntime::Unwind(const std::shared_ptr<EScriptError>& exc, size_t entryFrame, size_t entryBlocks) {
  lastException_ = exc;
  while (blocks_.size() > entryBlocks) {
    TBlock& b = blocks_.back();
    // The frame of this block is gone or belongs to an outer run, so the block can no longer catch
    // anything.
    if (b.frame < entryFrame || b.frame >= frames_.size()) {
      blocks_.pop_back();
      continue;
    }
    // Only a block still in its try part catches. One already in its except or finally part is
    // dropped below, so an exception raised there moves outwards and replaces the one being
    // handled.
    if (b.kind == TBlock::kTryExcept || b.kind == TBlock::kTryFinally) {
      while (frames_.size() > b.frame + 1) PopFrame();
      TFrame& f = frames_.back();
      // Operands of the interrupted statement are released, so the handler starts with an empty
      // operand stack just above the locals.
      TValue* top = f.base + code_.procs[f.proc].nlocals;
      for (TValue* v = top; v < sp_; ++v) Release(*v);
      sp_ = top;
      f.pc = b.handler;
      b.pending = TBlock::kException;
      b.exc = exc;
      b.kind = b.kind == TBlock::kTryExcept ? TBlock::kInExcept : TBlock::kInFinally;
      // Catching costs a step, and beyond the limit no handler is entered. Otherwise a script
      // could catch "Script ran too long" in a loop and go on forever.
      ++steps_;
      if (stepLimit_ && steps_ > stepLimit_) return false;
      return true;
    }
    blocks_.pop_back();
  }
  while (frames_.size() > entryFrame) PopFrame();
  return false;
}

// Each round dispatches until the entry frame has returned or something is thrown. Every kind of
// exception is turned into an EScriptError with a script position, and after a successful Unwind
// the loop dispatches again from the handler's pc.
void TScriptRuntime::Run(size_t entryFrame, size_t entryBlocks) {
  for (;;) {
    std::shared_ptr<EScriptError> exc;
    try {
      if (debugging_) Dispatch<true>(entryFrame);
      else Dispatch<false>(entryFrame);
      return;
    } catch (TThrow& t) {
      exc = t.exc;
    } catch (const EScriptError& e) {
      // from a script call made by a native function that this script called
      const TFrame& f = frames_.back();
      exc = std::make_shared<EScriptError>(e, f.proc, f.pc);
    } catch (const Exception& e) {
      const TFrame& f = frames_.back();
      // The C++ exception is kept along with the message and class name, so its original type is
      // not lost.
      exc = std::make_shared<EScriptError>(e.Message(), e.ClassName(), f.proc, f.pc, std::current_exception());
    } catch (const std::bad_alloc&) {
      const TFrame& f = frames_.back();
      exc = std::make_shared<EScriptError>("Out of memory", "EOutOfMemory", f.proc, f.pc, nullptr);
    } catch (const std::exception& e) {
      const TFrame& f = frames_.back();
      exc = std::make_shared<EScriptError>(e.what(), "std::exception", f.proc, f.pc, std::current_exception());
    }
    // The hook sees exceptions that the script will catch as well. It runs before unwinding, while
    // the frames and locals are still as they were at the error.
    if (exceptionHook_) exceptionHook_(*exc);
    if (!Unwind(exc, entryFrame, entryBlocks)) {
      while (blocks_.size() > entryBlocks) blocks_.pop_back();
      throw EScriptError(*exc);
    }
  }
}

// Expects nargs arguments on top of the stack and consumes them on success. Afterwards sp_ is back
// below the arguments.
TVar TScriptRuntime::Execute(uint32_t proc, size_t nargs) {
  TValue* entryBase = sp_ - nargs;
  const size_t entryFrame = frames_.size(), entryBlocks = blocks_.size();
  // Each nested call from a native function runs on the C++ stack; keep it shallow.
  struct TDepth {
    // The destructor counts down on every way out, exceptions included, so a failed call does not
    // use up depth for good.
    int& d;
    ~TDepth() { --d; }
  } depth{++executeDepth_};
  try {
    if (executeDepth_ > 64) Fault("Stack overflow");
    EnterProc(proc);
  } catch (TThrow& t) {
    // No frame was made, so no unwinding will release the arguments and it has to happen here.
    for (TValue* v = entryBase; v < sp_; ++v) Release(*v);
    sp_ = entryBase;
    throw EScriptError(*t.exc);
  }
  Run(entryFrame, entryBlocks);
  TVar result;
  // A function leaves its result as the one value on top of the stack. The TVar takes over that
  // reference, so it is not released here.
  if (code_.procs[proc].IsFunction()) {
    --sp_;
    result = TVar(*sp_, true);
  }
  sp_ = entryBase;
  return result;
}

// Needs exactly as many arguments as the procedure has parameters and does no conversion between
// types.
TVar TScriptRuntime::CallWith(int proc, const std::vector<TVar>& args) {
  if (!loaded_ || proc < 0 || static_cast<size_t>(proc) >= code_.procs.size())
    throw EScriptError("Could not call proc", "Exception", 0, 0, nullptr);
  const TProcCode& p = code_.procs[static_cast<size_t>(proc)];
  if (args.size() != p.params.size()) throw EScriptError("Invalid number of parameters", "Exception", static_cast<uint32_t>(proc), 0, nullptr);
  if (sp_ + args.size() + 16 > stackEnd_) throw EScriptError("Stack overflow", "Exception", static_cast<uint32_t>(proc), 0, nullptr);
  for (const TVar& a : args) {
    *sp_ = a.Get();
    // The called frame releases its parameters, while args keeps its own values, so each pushed
    // copy needs a reference.
    Retain(*sp_);
    ++sp_;
  }
  return Execute(static_cast<uint32_t>(proc), args.size());
}

TVar TScriptRuntime::CallValue(const TValue& procValue, const std::vector<TVar>& args) {
  // A procedure value stores the index plus 1, which leaves 0 free for nil: procedure 0 has aux 1.
  // That is why aux may equal the number of procedures.
  if (procValue.tag != TTag::Proc || procValue.aux == 0 || procValue.aux > code_.procs.size())
    throw EScriptError("Invalid procedure call", "Exception", 0, 0, nullptr);
  return CallWith(static_cast<int>(procValue.aux - 1), args);
}

// The entry for hosts that pass plain C++ values. They are converted to the parameter types in
// temporary slots first, and only then pushed as arguments, so a mismatch is found before any
// script code runs.
TVar TScriptRuntime::Call(int proc, const std::vector<TCallArg>& argsIn) {
  if (!loaded_ || proc < 0 || static_cast<size_t>(proc) >= code_.procs.size())
    throw EScriptError("Could not call proc", "Exception", 0, 0, nullptr);
  const TProcCode& p = code_.procs[static_cast<size_t>(proc)];
  const std::vector<TCallArg>* args = &argsIn;
  std::vector<TCallArg> none;
  // A single empty text given to a procedure without parameters counts as no argument at all.
  if (p.params.empty() && argsIn.size() == 1 && argsIn[0].kind == TCallArg::kStr && argsIn[0].s.empty()) args = &none;
  if (args->size() != p.params.size())
    throw EScriptError("Invalid number of parameters", "Exception", static_cast<uint32_t>(proc), 0, nullptr);
  const size_t n = args->size();
  if (sp_ + 2 * n + 16 > stackEnd_) throw EScriptError("Stack overflow", "Exception", static_cast<uint32_t>(proc), 0, nullptr);
  // Var parameters get temporary slots below the arguments, written back after the call.
  TValue* temps = sp_;
  // With 2 arguments, the temporaries take sp_ + 0 and + 1 and the arguments + 2 and + 3, hence
  // the 2 * n in the stack check.
  TValue* argBase = sp_ + n;
  auto mismatch = [&]() {
    for (TValue* v = temps; v < temps + n; ++v) Release(*v);
    throw EScriptError("Type mismatch", "Exception", static_cast<uint32_t>(proc), 0, nullptr);
  };
  // Filled with nil up front, so that mismatch can release all n slots however many have been
  // converted.
  for (size_t i = 0; i < n; ++i) temps[i] = MakeNil();
  for (size_t i = 0; i < n; ++i) {
    const TCallArg& a = (*args)[i];
    uint8_t code = p.params[i] & ~kTypeVar;
    TValue v;
    switch (a.kind) {
      // For a Cardinal parameter the number is cut to 32 bits, so -1 arrives as 4294967295.
      case TCallArg::kInt: v = code == kTypeDouble ? MakeDbl(a.i) : MakeInt(code == kTypeUInt32 ? static_cast<uint32_t>(a.i) : a.i); break;
      case TCallArg::kBool: v = MakeInt(a.b ? 1 : 0); break;
      case TCallArg::kBoolRef: v = MakeInt(a.ref && *a.ref ? 1 : 0); break;
      case TCallArg::kStr: v = MakeStr(a.s); break;
      default: mismatch();
    }
    bool numeric = code == kTypeInt32 || code == kTypeInt64 || code == kTypeUInt32 || code == kTypeOrdinal ||
                   code == kTypeBool || code == kTypeChar || code == kTypeDouble;
    if (a.kind == TCallArg::kStr && numeric && code != kTypeChar) {
      // Hosts that pass every parameter as text: a number or a Boolean
      // ("1"/"0"/"true"/"false") for a parameter of that type is converted.
      Release(v);
      std::string t = Upper(a.s);
      char* end = nullptr;
      // The whole text must be a decimal integer: "12" gives 12, while "12x" stops at the x and is
      // a mismatch. For a Boolean any non-zero number becomes 1.
      long long x = std::strtoll(a.s.c_str(), &end, 10);
      if (code == kTypeBool && (t == "TRUE" || t == "FALSE")) v = MakeInt(t == "TRUE");
      else if (!a.s.empty() && end && !*end) v = code == kTypeDouble ? MakeDbl(static_cast<double>(x)) : MakeInt(code == kTypeBool ? x != 0 : x);
      else mismatch();
    } else if ((a.kind == TCallArg::kStr) != (code == kTypeString) || (a.kind != TCallArg::kStr && !numeric)) {
      // v is not in temps yet, so mismatch would not release it.
      Release(v);
      mismatch();
    }
    temps[i] = v;
  }
  sp_ = argBase;
  for (size_t i = 0; i < n; ++i) {
    if (p.params[i] & kTypeVar) {
      // The var parameter refers to the temporary below the new frame. That slot outlives the
      // call, so the changed value can be read afterwards.
      TValue r;
      r.tag = TTag::RefS;
      r.aux = 0;
      r.p = &temps[i];
      argBase[i] = r;
    } else {
      argBase[i] = temps[i];
      // The frame releases the argument and this function releases the temporary, so the two need
      // separate references.
      Retain(argBase[i]);
    }
  }
  sp_ = argBase + n;
  TVar result;
  try {
    result = Execute(static_cast<uint32_t>(proc), n);
  } catch (...) {
    // Execute has already dealt with the arguments; only the temporaries are left to release.
    for (TValue* v = temps; v < temps + n; ++v) Release(*v);
    sp_ = temps;
    throw;
  }
  for (size_t i = 0; i < n; ++i) {
    const TCallArg& a = (*args)[i];
    // Only the low byte decides, and it must be exactly 1: 1 and 257 store true, 2 stores false.
    // Other argument kinds have nowhere to write back to.
    if (a.kind == TCallArg::kBoolRef && a.ref && temps[i].tag == TTag::Int) *a.ref = (temps[i].i & 0xFF) == 1;
    Release(temps[i]);
  }
  sp_ = temps;
  return result;
}

// Replaces the arguments on the stack with the result, if there is one, and returns the new top,
// which is also stored in sp_.
TValue* TScriptRuntime::CallNative(uint32_t import, TValue* sp) {
  const TImport& imp = code_.imports[import];
  TBinding& b = imports_[import];
  const size_t np = imp.params.size();
  TValue* args = sp - np;
  TValue result = MakeNil();
  bool hasResult = imp.result != kTypeVoid;
  if (hasResult) {
    // a typed default, so a handler that sets nothing still leaves a valid value
    switch (imp.result) {
      case kTypeString: result = MakeEmptyStr(); break;
      case kTypeDouble: result = MakeDbl(0); break;
      case kTypeArray: case kTypeObject: case kTypeOther: break;
      default: result = MakeInt(0); break;
    }
  }
  // Releases the result when the handler throws or the call faults. After a success the value has
  // moved to the stack and result is nil, so the guard releases nothing.
  struct TGuard {
    TValue& v;
    ~TGuard() { Release(v); }
  } guard{result};
  TNativeCall call(*this, b.name, args, np, hasResult ? &result : nullptr);
  // A handler returns false when it does not handle the call, which is treated like a missing one.
  if (!b.native || !b.native(call)) Fault("Could not call proc");
  for (TValue* v = args; v < sp; ++v) Release(*v);
  sp = args;
  if (hasResult) {
    *sp++ = result.tag == TTag::RefS ? MakeNil() : result;
    result = MakeNil();
  }
  sp_ = sp;
  return sp;
}

// The stack holds the object, then the arguments, then the new value for a property write. With 2
// arguments the object is at sp - 3. All of them are replaced by the result, if any.
TValue* TScriptRuntime::CallMember(uint32_t member, TValue* sp) {
  const TMemberBinding& m = members_[member];
  const size_t nargs = m.nargs + (m.kind == TMemberKind::SetProperty ? 1 : 0);
  TValue* obj = sp - nargs - 1;
  if (m.kind == TMemberKind::Free) {
    // nil.Free does nothing; a freed object cannot be freed again
    if (obj->tag == TTag::Nil) {
      sp = obj;
      sp_ = sp;
      return sp;
    }
    if (obj->tag != TTag::Obj) Fault("Type mismatch");
    auto* host = static_cast<THostObject*>(obj->o);
    if (host->freed) Fault("Access to a freed object");
    // An exception object needs no handler, as releasing the reference is enough. An adopted
    // object is destroyed by FreeAdopted. Anything else must be freed by a class handler.
    if (!dynamic_cast<TExceptionObject*>(host) && !FreeAdopted(host->ptr)) {
      // ask the object's class and its ancestors
      void* ptr = host->ptr;
      bool done = false;
      for (int cls = host->classIndex, guard = 0; !done && cls >= 0 && cls < static_cast<int>(classes_.size()) && guard < 256; ++guard) {
        const TClassReg& reg = classes_[static_cast<size_t>(cls)];
        if (reg.handler) {
          TNativeCall call(*this, m.member, obj + 1, 0, nullptr);
          // A handler of an ancestor still gets the object's own class index, so it can tell what
          // it is freeing.
          call.SetSelf(ptr, host->classIndex);
          done = reg.handler(m.member, TMemberKind::Free, call);
        }
        cls = reg.decl.parent.empty() ? -1 : ClassIndex(Upper(reg.decl.parent));
      }
      if (!done) Fault("Could not call proc");
      // Other script values may hold the same wrapper; marking it makes their next access fault
      // instead of using the old pointer.
      ObjectFreed(ptr);
    }
    Release(*obj);
    sp = obj;
    sp_ = sp;
    return sp;
  }
  if (m.kind == TMemberKind::Constructor) {
    // There is no object yet, so the object's slot holds a nil placeholder, which keeps the stack
    // layout the same for all member kinds.
    if (obj->tag != TTag::Nil) Fault("Type mismatch");
  } else if (obj->tag != TTag::Obj) {
    Fault("Nil object reference");
  } else if (!static_cast<THostObject*>(obj->o)->ptr) {
    Fault(static_cast<THostObject*>(obj->o)->freed ? "Access to a freed object" : "Nil object reference");
  } else if (dynamic_cast<TExceptionObject*>(obj->o)) {
    Fault("Could not call proc");  // exception objects have no engine members
  }
  TValue result = MakeNil();
  bool hasResult = m.kind == TMemberKind::GetProperty || m.kind == TMemberKind::Constructor ||
                   (m.kind == TMemberKind::Method && m.hasResult);
  struct TGuard {
    TValue& v;
    ~TGuard() { Release(v); }
  } guard{result};
  TNativeCall call(*this, m.member, obj + 1, nargs, hasResult ? &result : nullptr);
  if (m.kind == TMemberKind::Constructor) {
    // the class to create, then its ancestors (a constructor declared once on
    // a base class, as TComponent.Create(AOwner)); SelfClass says which class is wanted
    call.SetSelf(nullptr, m.classIndex);
    bool done = false;
    for (int cls = m.classIndex, guard = 0; !done && cls >= 0 && cls < static_cast<int>(classes_.size()) && guard < 256; ++guard) {
      const TClassReg& reg = classes_[static_cast<size_t>(cls)];
      done = reg.handler && reg.handler(m.member, m.kind, call);
      cls = reg.decl.parent.empty() ? -1 : ClassIndex(Upper(reg.decl.parent));
    }
    // A constructor must have set an object as its result; a handler that returns true without one
    // counts as a failure.
    if (!done || result.tag != TTag::Obj) Fault("Could not call proc");
  } else {
    if (obj->tag == TTag::Obj) call.SetSelf(static_cast<THostObject*>(obj->o)->ptr, static_cast<THostObject*>(obj->o)->classIndex);
    // Uses the handler bound at load for the class named in the code. Unlike Free and
    // constructors, the ancestors are not tried here.
    if (!m.handler || !m.handler(m.member, m.kind, call)) Fault("Could not call proc");
  }
  for (TValue* v = obj; v < sp; ++v) Release(*v);
  sp = obj;
  if (hasResult) {
    *sp++ = result.tag == TTag::RefS ? MakeNil() : result;
    result = MakeNil();
  }
  sp_ = sp;
  return sp;
}

// Searches from the innermost block outwards, across frames, so a procedure called from an except
// handler finds that handler's exception. Exceptions waiting behind a finally part do not count.
std::string TScriptRuntime::CurrentExceptionMessage() const {
  for (size_t i = blocks_.size(); i-- > 0;)
    if (blocks_[i].kind == TBlock::kInExcept && blocks_[i].exc) return blocks_[i].exc->Message();
  return "(There is no current exception)";
}

std::string TScriptRuntime::CurrentExceptionClass() const {
  for (size_t i = blocks_.size(); i-- > 0;)
    if (blocks_[i].kind == TBlock::kInExcept && blocks_[i].exc) return blocks_[i].exc->ExceptionClass();
  return "";
}

bool TScriptRuntime::HasCurrentException() const {
  for (const TBlock& b : blocks_)
    if (b.kind == TBlock::kInExcept) return true;
  return false;
}

// --- debugging

void TScriptRuntime::SetDebugging(bool on) { debugging_ = on && hasDebug_; }

// Stepping over is measured from the frame count at this moment. Set with 3 frames, lines in a 4th
// pass without a pause, and the next pause comes with 3 frames or fewer.
void TScriptRuntime::SetDebugMode(TDebugMode mode) {
  debugMode_ = mode;
  stepOverDepth_ = frames_.size();
}

// The hook is called for every line reported, not only where stepping pauses; the flag tells it
// which case it is.
void TScriptRuntime::OnLine(uint32_t proc, uint32_t pos) {
  if (!lineHook_) return;
  bool paused = debugMode_ == TDebugMode::StepInto ||
                (debugMode_ == TDebugMode::StepOver && frames_.size() <= stepOverDepth_);
  lineHook_(proc, pos, paused);
}

// Output is bounded: three levels of aggregates are shown, deeper ones as "(...)", and at most 16
// items each. This also ends the recursion.
std::string TScriptRuntime::ValueText(const TValue& v, int depth) const {
  switch (v.tag) {
    case TTag::Nil: return "nil";
    case TTag::Int: return std::to_string(v.i);
    case TTag::Dbl: return Format("%g", v.d);
    case TTag::Str: return "'" + StrOf(v) + "'";
    case TTag::Set: {
      std::string s = "[";
      // Sets are 256 bits in 64-bit words: element 70 is bit 6 of word 1. The test of v.o covers
      // the empty set, which has no object.
      for (int e = 0; e < 256 && v.o; ++e)
        if ((static_cast<TSetValue*>(v.o)->bits[e >> 6] >> (e & 63)) & 1) s += (s.size() > 1 ? "," : "") + std::to_string(e);
      return s + "]";
    }
    case TTag::Arr: {
      if (depth > 2) return "(...)";
      std::string s = "(";
      const auto& items = static_cast<TAggregate*>(v.o)->items;
      for (size_t i = 0; i < items.size() && i < 16; ++i) s += (i ? ", " : "") + ValueText(items[i], depth + 1);
      if (items.size() > 16) s += ", ...";
      return s + ")";
    }
    case TTag::Obj: return Format("object %p", static_cast<THostObject*>(v.o)->ptr);
    case TTag::Proc: return v.aux && v.aux <= code_.procs.size() ? "@" + code_.procs[v.aux - 1].name : "nil";
    default: return "reference";
  }
}

// A negative proc selects a global. Locals can be read only in the innermost frame, and only if it
// runs that procedure; otherwise the result is empty. A value that cannot be reached is shown as
// "= ?".
std::string TScriptRuntime::DescribeVariable(int proc, uint32_t index, const std::string& fieldPath) const {
  const TValue* slot = nullptr;
  const TDebugVar* var = nullptr;
  std::string name;
  if (proc < 0) {
    if (index >= globals_.size()) return "";
    slot = &globals_[index];
    if (hasDebug_ && index < debug_.globals.size()) var = &debug_.globals[index];
  } else {
    if (frames_.empty() || frames_.back().proc != static_cast<uint32_t>(proc)) return "";
    const TProcCode& p = code_.procs[frames_.back().proc];
    if (index >= p.nlocals) return "";
    slot = &frames_.back().base[index];
    if (hasDebug_ && frames_.back().proc < debug_.procs.size() && index < debug_.procs[frames_.back().proc].locals.size())
      var = &debug_.procs[frames_.back().proc].locals[index];
  }
  name = var && !var->name.empty() ? var->name : Format("%s%u", proc < 0 ? "G" : "L", index);
  // A plain copy without a reference of its own, which is enough because it is only read before
  // returning.
  TValue v = *slot;
  if (v.tag == TTag::RefS) v = *v.p;
  else if (v.tag == TTag::RefH) {
    const auto& items = static_cast<TAggregate*>(v.o)->items;
    if (v.aux >= items.size()) return name + " = ?";
    v = items[v.aux];
  }
  std::string typeName = var ? var->typeName : "";
  if (!fieldPath.empty()) {
    name += "." + fieldPath;
    size_t fi = SIZE_MAX;
    if (var)
      for (size_t i = 0; i < var->fields.size(); ++i)
        if (Upper(var->fields[i]) == Upper(fieldPath)) fi = i;
    // The whole fieldPath is compared with single field names, so one level of fields can be
    // shown, and only when debug info lists them.
    if (fi == SIZE_MAX || v.tag != TTag::Arr || fi >= static_cast<TAggregate*>(v.o)->items.size()) return name + " = ?";
    v = static_cast<TAggregate*>(v.o)->items[fi];
    typeName.clear();
  }
  // Booleans are stored as integers, so only the type name from the debug info can tell them
  // apart.
  if (Upper(typeName) == "BOOLEAN" && v.tag == TTag::Int) return name + " = " + (v.i ? "True" : "False");
  return name + " = " + ValueText(v);
}

// --- native call helpers

const TValue& TNativeCall::Arg(size_t i) const {
  // Reads through references, so handlers see var and value parameters alike. A missing argument
  // or an element index out of range gives this static nil, which keeps the returned reference
  // valid.
  static const TValue nil = MakeNil();
  if (i >= count_) return nil;
  const TValue& v = args_[i];
  if (v.tag == TTag::RefS) return *v.p;
  if (v.tag == TTag::RefH) {
    const auto& items = static_cast<TAggregate*>(v.o)->items;
    return v.aux < items.size() ? items[v.aux] : nil;
  }
  return v;
}

// A Double loses its fraction towards zero, so 2.9 gives 2. Values that are not numbers give 0.
int64_t TNativeCall::Int(size_t i) const {
  const TValue& v = Arg(i);
  if (v.tag == TTag::Int) return v.i;
  if (v.tag == TTag::Dbl) return static_cast<int64_t>(v.d);
  return 0;
}

double TNativeCall::Dbl(size_t i) const {
  const TValue& v = Arg(i);
  return v.tag == TTag::Dbl ? v.d : v.tag == TTag::Int ? static_cast<double>(v.i) : 0;
}

std::string TNativeCall::Str(size_t i) const {
  const TValue& v = Arg(i);
  if (v.tag == TTag::Str) return StrOf(v);
  // Characters travel as integers, so 65 becomes "A".
  if (v.tag == TTag::Int) return std::string(1, static_cast<char>(v.i));
  return std::string();
}

int TNativeCall::ObjectClass(size_t i) const {
  const TValue& v = Arg(i);
  return v.tag == TTag::Obj && static_cast<THostObject*>(v.o)->ptr ? static_cast<THostObject*>(v.o)->classIndex : -1;
}

void* TNativeCall::Object(size_t i) const {
  const TValue& v = Arg(i);
  return v.tag == TTag::Obj ? static_cast<THostObject*>(v.o)->ptr : nullptr;
}

std::vector<std::string> TNativeCall::StrArray(size_t i) const {
  std::vector<std::string> out;
  const TValue& v = Arg(i);
  // An element that is not a string yields an empty one, so the positions still match the script's
  // array.
  if (v.tag == TTag::Arr)
    for (const TValue& e : static_cast<TAggregate*>(v.o)->items) out.push_back(e.tag == TTag::Str ? StrOf(e) : std::string());
  return out;
}

std::vector<TVar> TNativeCall::Items(size_t i) const {
  std::vector<TVar> out;
  const TValue& v = Arg(i);
  if (v.tag == TTag::Arr)
    for (const TValue& e : static_cast<TAggregate*>(v.o)->items) out.emplace_back(e);
  return out;
}

const TValue& TNativeCall::Field(size_t i, size_t f) const {
  static const TValue nil = MakeNil();
  const TValue& v = Arg(i);
  if (v.tag != TTag::Arr) return nil;
  const auto& items = static_cast<TAggregate*>(v.o)->items;
  return f < items.size() ? items[f] : nil;
}

void TNativeCall::SetVarField(size_t i, size_t f, const TValue& nv) {
  const TValue& v = Arg(i);
  if (v.tag != TTag::Arr || nv.tag == TTag::RefS) return;
  auto& items = static_cast<TAggregate*>(v.o)->items;
  if (f >= items.size()) return;
  // The new value is retained before the old one is released. If both are the same object, the
  // other order could destroy it in between.
  Retain(nv);
  TValue old = items[f];
  items[f] = nv;
  Release(old);
}

// Stores through the reference in the argument slot. Stack references are refused as values, since
// they could outlive the slot they point to.
void TNativeCall::SetVar(size_t i, const TValue& nv) {
  if (i >= count_ || nv.tag == TTag::RefS) return;
  TValue& r = args_[i];
  TValue* t = nullptr;
  if (r.tag == TTag::RefS) t = r.p;
  else if (r.tag == TTag::RefH) {
    auto& items = static_cast<TAggregate*>(r.o)->items;
    if (r.aux < items.size()) t = &items[r.aux];
  }
  if (!t) return;  // not a var parameter: nothing to write back
  Retain(nv);
  TValue old = *t;
  *t = nv;
  Release(old);
}

void TNativeCall::SetVarStr(size_t i, const std::string& s) {
  // The TVar owns the new string and SetVar adds the variable's reference. When the TVar ends, the
  // variable is the only holder, or the string is freed if there was no variable to set.
  TVar v(MakeStr(s), true);
  SetVar(i, v.Get());
}

void TNativeCall::SetVarStrArray(size_t i, const std::vector<std::string>& items) {
  // Nil stands for the empty dynamic array, as in SetLength.
  if (items.empty()) {
    SetVar(i, MakeNil());
    return;
  }
  if (items.size() > kMaxArrayLength) throw Exception("Out of memory");
  auto* a = new TAggregate;
  a->elemInit = kInitStr;
  for (const auto& s : items) a->items.push_back(MakeStr(s));
  TVar v(MakeObj(TTag::Arr, a), true);
  SetVar(i, v.Get());
}

// Replaces the typed default prepared by the caller, which is why the old value is released.
// Without a result slot the call does nothing.
void TNativeCall::SetResult(const TValue& v) {
  if (!result_ || v.tag == TTag::RefS) return;
  Retain(v);
  TValue old = *result_;
  *result_ = v;
  Release(old);
}

void TNativeCall::SetResultStr(const std::string& s) {
  TVar v(MakeStr(s), true);
  SetResult(v.Get());
}

void TNativeCall::SetResultObject(void* ptr, const std::string& className) {
  // An unknown class name gives index -1, and the object is still wrapped.
  TVar v(rt_.WrapObject(ptr, rt_.ClassIndex(Upper(className))), true);
  SetResult(v.Get());
}

// Gives direct access to the text of a var string so that it can be changed in place. A shared
// string is copied first to leave other holders unchanged. The result is null for an empty string
// without an object, so callers need another way, such as SetVarStr, in that case.
std::string* TNativeCall::UniqueVarStr(size_t i) {
  if (i >= count_) return nullptr;
  TValue& r = args_[i];
  TValue* t = nullptr;
  if (r.tag == TTag::RefS) t = r.p;
  else if (r.tag == TTag::RefH) {
    auto& items = static_cast<TAggregate*>(r.o)->items;
    if (r.aux < items.size()) t = &items[r.aux];
  }
  if (!t || t->tag != TTag::Str || !t->o) return nullptr;
  auto* s = static_cast<TStrObject*>(t->o);
  if (s->refs != 1) {
    auto* c = new TStrObject;
    c->s = s->s;
    --s->refs;
    t->o = c;
    s = c;
  }
  return &s->s;
}

}  // namespace orvo::pascal
