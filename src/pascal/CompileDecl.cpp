// The compiler's declarations part: the unit, const/type/var sections,
// procedures and their signatures, native declaration texts and engine classes.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "pascal/CompilerImpl.h"
#include "pascal/CodeInfo.h"
#include "pascal/Value.h"

namespace orvo::pascal {
namespace {

// Compiles the declarations of a script in one pass: types, constants, variables and routine
// headers are read token by token, and the tables in out_ and debug_ are filled on the way. Run
// sets the order: built-in routines, engine class names, the prelude, class members, engine
// functions, event prototypes, then the script. The Parse methods take tokens through Accept and
// Expect, create types owned by types_, and enter names in the open scope. CompileBody switches
// the per-routine state and leaves the statements to ParseStatementList. The first error is thrown
// as TCompileError and ends the run.
std::string Upper(std::string s) {
  // toupper is defined for unsigned char values and EOF; a negative char passed directly would be
  // undefined behaviour.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The intrinsic routines the compiler handles itself (argument types vary).
const char* const kIntrinsics[] = {"LENGTH", "SETLENGTH", "INC", "DEC", "LOW", "HIGH", "ORD", "CHR", "SUCC",
                                   "PRED", "ASSIGNED", "GETARRAYLENGTH", "SETARRAYLENGTH", "EXIT", "BREAK",
                                   "CONTINUE", "ABS", "SIZEOF", "INCLUDE", "EXCLUDE"};

}  // namespace

// Creates the basic types and fills the global scope with their names, a few constants and the
// intrinsics. This has to come first, because the native declarations and the prelude that Run
// reads refer to these types by name.
TCompiler::TCompiler(const std::string& source, const std::string& fileName, const TNativeDeclarations& decls)
    : file_(fileName), source_(source), decls_(decls) {
  auto intType = [&](const char* name, uint32_t width, int64_t lo, int64_t hi) {
    TType* t = NewType(TKind::Int, name);
    t->width = width;
    t->low = lo;
    t->high = hi;
    return t;
  };
  tInteger_ = intType("Integer", kWidthI32, INT32_MIN, INT32_MAX);
  tInt64_ = intType("Int64", kWidthI64, INT64_MIN, INT64_MAX);
  tCardinal_ = intType("Cardinal", kWidthU32, 0, UINT32_MAX);
  tByte_ = intType("Byte", kWidthU8, 0, 255);
  tWord_ = intType("Word", kWidthU16, 0, 65535);
  tShortInt_ = intType("ShortInt", kWidthI8, -128, 127);
  tSmallInt_ = intType("SmallInt", kWidthI16, -32768, 32767);
  tBoolean_ = NewType(TKind::Bool, "Boolean");
  tBoolean_->high = 1;
  tBoolean_->width = kWidthBool;
  tChar_ = NewType(TKind::Char, "Char");
  tChar_->high = 255;
  tChar_->width = kWidthU8;
  tString_ = NewType(TKind::Str, "String");
  tDouble_ = NewType(TKind::Dbl, "Double");
  tVoid_ = NewType(TKind::Void, "");
  tNil_ = NewType(TKind::Nil, "nil");
  tArrayConst_ = NewType(TKind::ArrayConst, "array of const");
  tAnyArray_ = NewType(TKind::AnyArray, "array");
  // One shared type for "array of String"; ParseType and ParseSignature return it instead of
  // creating a new one when the element is tString_.
  tArrayOfString_ = NewType(TKind::DynArray, "TArrayOfString");
  tArrayOfString_->elem = tString_;
  // The type of a set with no element type of its own. SameType lets it match a set of some other
  // element type.
  tEmptySet_ = NewType(TKind::Set, "set");
  tEmptySet_->elem = tByte_;
  tObject_ = nullptr;

  // Several names may point to one TType, so Longint and Integer are the same type by pointer, not
  // just compatible ones. Keys are upper case, which makes lookup independent of case.
  auto declareType = [&](const char* name, TType* t) {
    TSymbol s{TSymKind::Type, name};
    s.type = t;
    globals_[Upper(name)] = s;
  };
  declareType("Integer", tInteger_);
  declareType("Longint", tInteger_);
  declareType("Int64", tInt64_);
  declareType("Cardinal", tCardinal_);
  declareType("LongWord", tCardinal_);
  declareType("DWORD", tCardinal_);
  declareType("HWND", tInteger_);
  declareType("THandle", tInteger_);
  declareType("Byte", tByte_);
  declareType("Word", tWord_);
  declareType("ShortInt", tShortInt_);
  declareType("SmallInt", tSmallInt_);
  declareType("Boolean", tBoolean_);
  declareType("Char", tChar_);
  declareType("AnsiChar", tChar_);
  declareType("String", tString_);
  declareType("AnsiString", tString_);
  declareType("PChar", tString_);
  declareType("Double", tDouble_);
  declareType("Extended", tDouble_);
  declareType("Single", tDouble_);
  declareType("Real", tDouble_);
  declareType("TArrayOfString", tArrayOfString_);
  // These names are already in upper case, so they serve as keys directly. The first letter
  // decides the value: 1 for TRUE, 0 for FALSE.
  for (const char* n : {"TRUE", "FALSE"}) {
    TSymbol s{TSymKind::Const, n};
    s.type = tBoolean_;
    s.value.type = tBoolean_;
    s.value.i = n[0] == 'T';
    globals_[n] = s;
  }
  for (const char* n : {"MAXINT", "MAXLONGINT"}) {
    TSymbol s{TSymKind::Const, n};
    s.type = tInteger_;
    s.value.type = tInteger_;
    s.value.i = INT32_MAX;
    globals_[n] = s;
  }
  for (uint32_t i = 0; i < sizeof kIntrinsics / sizeof *kIntrinsics; ++i) {
    TSymbol s{TSymKind::Intrinsic, kIntrinsics[i]};
    // The index is the position in kIntrinsics, so reordering that list changes the number an
    // intrinsic is known by.
    s.index = i;
    globals_[kIntrinsics[i]] = s;
  }
}

// types_ owns the type through a unique_ptr, so the returned pointer stays valid when the vector
// grows. Types refer to one another by such raw pointers for as long as the compiler lives.
TType* TCompiler::NewType(TKind kind, const std::string& name) {
  types_.push_back(std::make_unique<TType>());
  TType* t = types_.back().get();
  t->kind = kind;
  t->name = name;
  return t;
}

// tok_ is the one token of lookahead and prev_ the token before it. A parse method is entered with
// tok_ at the first token it has not yet consumed.
void TCompiler::NextToken() {
  prev_ = tok_;
  tok_ = scanner_->Next();
}
bool TCompiler::Accept(TTok t) {
  if (tok_.kind != t) return false;
  NextToken();
  return true;
}
// Unlike Accept, this throws on a mismatch, so code after a call can rely on the token having been
// consumed.
void TCompiler::Expect(TTok t) {
  if (tok_.kind != t) Error(std::string(TokenText(t)) + " expected but " + TokenText(tok_.kind) + " found");
  NextToken();
}
std::string TCompiler::ExpectIdent() {
  if (tok_.kind != TTok::Ident) Error(std::string("Identifier expected but ") + TokenText(tok_.kind) + " found");
  std::string s = tok_.text;
  NextToken();
  return s;
}
// Reports at the lookahead token. A check made after its tokens are consumed would point past the
// culprit, which is why callers save line and col beforehand and use ErrorAt.
void TCompiler::Error(const std::string& msg) { ErrorAt(tok_.line, tok_.col, msg); }
void TCompiler::ErrorAt(int line, int col, const std::string& msg) { throw TCompileError(file_, line, col, msg); }

// Enters a name in the routine's scope while a body is being compiled, otherwise in the global
// one. An existing name in that scope may be replaced in three cases: an import by another import,
// an intrinsic, and a name a nested routine inherited from its enclosing one. Otherwise it is a
// duplicate.
void TCompiler::DeclareSymbol(const std::string& upper, TSymbol sym) {
  auto& scope = locals_ ? *locals_ : globals_;
  auto it = scope.find(upper);
  if (it != scope.end() && !(it->second.kind == TSymKind::Import && sym.kind == TSymKind::Import) &&
      it->second.kind != TSymKind::Intrinsic && !it->second.inherited)
    Error("Duplicate identifier '" + sym.name + "'");
  scope[upper] = std::move(sym);
}

// Two levels are enough even for nested routines, because CompileBody copies the names visible in
// the enclosing routine into the new local scope. A local name hides a global one, and null means
// the name is unknown.
TSymbol* TCompiler::Lookup(const std::string& upper) {
  if (locals_) {
    auto it = locals_->find(upper);
    if (it != locals_->end()) return &it->second;
  }
  auto it = globals_.find(upper);
  return it == globals_.end() ? nullptr : &it->second;
}

// Returns null both for an unknown name and for one that is not a type, including a local variable
// that hides a type.
TType* TCompiler::FindType(const std::string& upper) {
  TSymbol* s = Lookup(upper);
  if (!s || s->kind != TSymKind::Type) return nullptr;
  return s->type;
}

// Compiles everything and returns either code with debug information or one error message. Since
// Error throws, the first error stops the work, and the catch block empties both outputs so that a
// failed result carries no partial code.
TCompileResult TCompiler::Run() {
  TCompileResult result;
  try {
    // Built-ins go first so that an engine function of the same name, declared further down, can
    // take over their import entry.
    for (const std::string& d : BuiltinDeclarations()) DeclareNativeText(d);
    // The order matters here: the prelude may name engine classes, while the members of those
    // classes may use types from the prelude. So the names come before it and the members after
    // it.
    DeclareClassNames(decls_.classes);
    if (!decls_.prelude.empty()) {
      TScanner sc(decls_.prelude, "declarations");
      std::string saveFile = file_;
      // Errors are reported with file_, so it is switched while text other than the script is read
      // and put back afterwards.
      file_ = "declarations";
      CompileUnit(sc, true);
      file_ = saveFile;
    }
    DeclareClasses(decls_.classes);
    for (const std::string& d : decls_.functions) DeclareNativeText(d);
    // Event prototypes are kept aside under their upper-case names and not declared as symbols.
    // They have to be complete before the script is compiled, because ParseProcedure checks its
    // headers against them.
    for (const std::string& d : decls_.events) {
      TScanner sc(d, "declaration");
      TScanner* saveScanner = scanner_;
      std::string saveFile = file_;
      file_ = "declaration '" + d + "'";
      scanner_ = &sc;
      NextToken();
      bool isFunction = Is(TTok::KFunction);
      if (!Accept(TTok::KFunction) && !Accept(TTok::KProcedure)) Error("'function' or 'procedure' expected");
      std::string upper = tok_.upper;
      ExpectIdent();
      TSignature sig;
      ParseSignature(sig, isFunction);
      std::string text = d;
      while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
      // Both forms are kept: the signature for the comparison and the trimmed text for the error
      // message.
      events_[upper] = {text, sig};
      scanner_ = saveScanner;
      file_ = saveFile;
    }
    TScanner sc(source_, file_);
    CompileUnit(sc, false);
    debug_.fileName = file_;
    // The code is checked by the same validator that LoadScriptCode uses, before it is written
    // out.
    ValidateScriptCode(out_);
    result.code = SaveScriptCode(out_);
    result.debugInfo = SaveDebugInfo(debug_);
  } catch (const TCompileError& e) {
    result.errors.push_back(e.what());
    result.code.clear();
    result.debugInfo.clear();
  }
  return result;
}

// unit = [ "program" ident ";" ] { const | type | var | procedure | function } [ "begin" stmts "end" ] "."
void TCompiler::CompileUnit(TScanner& scanner, bool prelude) {
  // The scanner and both tokens are saved because the unit is read with a scanner of its own,
  // starting with a fresh lookahead.
  TScanner* saveScanner = scanner_;
  TToken saveTok = tok_, savePrev = prev_;
  scanner_ = &scanner;
  NextToken();
  if (Accept(TTok::KProgram)) {
    ExpectIdent();
    Expect(TTok::Semi);
  }
  if (Is(TTok::KUses)) Error("'uses' is not supported");
  for (;;) {
    // A prelude may hold constants and types but no variables or routines. Another token ends the
    // loop, and the checks below decide whether it is allowed there.
    if (Accept(TTok::KConst)) ParseConstSection();
    else if (Accept(TTok::KType)) ParseTypeSection();
    else if (!prelude && Accept(TTok::KVar)) ParseVarSection(true);
    else if (!prelude && Accept(TTok::KProcedure)) ParseProcedure(false);
    else if (!prelude && Accept(TTok::KFunction)) ParseProcedure(true);
    else break;
  }
  if (!prelude) {
    // Forward routines can be completed anywhere later in the unit, so the check waits until the
    // declarations are over. The error points at the forward declaration, not at the end of the
    // text.
    for (size_t i = 0; i < procInfo_.size(); ++i)
      if (!procInfo_[i].defined)
        ErrorAt(procInfo_[i].line, procInfo_[i].col, "Unsatisfied forward declaration: '" + procInfo_[i].name + "'");
    if (Is(TTok::KBegin)) {
      // The main block is compiled (so it is checked) but never run.
      TProcInfo info;
      info.name = "!main";
      procInfo_.push_back(info);
      // procInfo_, out_.procs and debug_.procs grow together, and one index addresses a routine in
      // the three of them. Adding to one alone would pair later routines with the wrong code or
      // debug data.
      out_.procs.push_back(TProcCode{});
      out_.procs.back().name = "!main";
      debug_.procs.emplace_back();
      uint32_t index = static_cast<uint32_t>(out_.procs.size() - 1);
      CompileBody(index, procInfo_.back());
      Expect(TTok::Dot);
    } else if (!Is(TTok::End)) {
      Error(std::string("Declaration expected but ") + TokenText(tok_.kind) + " found");
    }
  }
  if (!Is(TTok::End) && !prelude) {
    // text after "end." is ignored, as compilers of the language do
  } else if (!Is(TTok::End)) {
    Error(std::string("Declaration expected but ") + TokenText(tok_.kind) + " found");
  }
  scanner_ = saveScanner;
  tok_ = saveTok;
  prev_ = savePrev;
}

// const_section = { ident [ ":" type ] "=" constexpr ";" }
void TCompiler::ParseConstSection() {
  // Each name is declared after its value has been read, so a constant cannot refer to itself but
  // can use those before it.
  while (Is(TTok::Ident)) {
    std::string name = tok_.text, upper = tok_.upper;
    NextToken();
    TType* declared = nullptr;
    if (Accept(TTok::Colon)) declared = ParseType();
    Expect(TTok::Eq);
    if (declared && declared->kind == TKind::StaticArray) {
      // const Names: array[0..2] of String = ('a', 'b', 'c');  -- a read-only global with initial values
      TSymbol s{TSymKind::Global, name};
      s.type = declared;
      s.readOnly = true;
      // The slot number is the size of globalInit before the push. The storage is global even for
      // a constant inside a routine; there the symbol goes into the local scope while its index
      // still addresses a global.
      s.index = static_cast<uint32_t>(out_.globalInit.size());
      out_.globalInit.push_back(InitCode(declared));
      debug_.globals.push_back(TDebugVar{name, TypeName(declared), {}});
      std::vector<uint32_t> path;
      ParseTypedArrayConst(declared, path, s.index);
      Expect(TTok::Semi);
      DeclareSymbol(upper, s);
      continue;
    }
    TConstVal v = ParseConstExpr(declared);
    if (declared) {
      // An integer value is accepted for a Double and a single character for a String, and both
      // are converted here so that the stored value matches the declared type. Integer types of
      // different widths are accepted without conversion, and other pairs must satisfy SameType.
      if (declared->kind == TKind::Dbl && IsInt(v.type)) {
        v.d = static_cast<double>(v.i);
        v.type = declared;
      } else if (declared->kind == TKind::Str && v.type->kind == TKind::Char) {
        v.s = std::string(1, static_cast<char>(v.i));
        v.type = declared;
      } else if (SameType(declared, v.type) || (IsInt(declared) && IsInt(v.type))) {
        v.type = declared;
      } else {
        Error("Incompatible types: '" + TypeName(declared) + "' and '" + TypeName(v.type) + "'");
      }
    }
    Expect(TTok::Semi);
    TSymbol s{TSymKind::Const, name};
    s.type = v.type;
    s.value = v;
    DeclareSymbol(upper, s);
  }
}

// array_const = "(" elem { "," elem } ")"  elem = constexpr | array_const
void TCompiler::ParseTypedArrayConst(TType* t, std::vector<uint32_t>& path, uint32_t global) {
  TNestGuard guard(*this);
  int line = tok_.line, col = tok_.col;
  Expect(TTok::LParen);
  const int64_t count = t->high - t->low + 1;
  for (int64_t i = 0; i < count; ++i) {
    if (i) {
      // A closing parenthesis here means too few elements. For array[0..2] with two values, i is 2
      // and count is 3. The error is placed at the opening parenthesis of this level.
      if (Is(TTok::RParen)) ErrorAt(line, col, "Number of elements (" + std::to_string(i) + ") differs from declaration (" + std::to_string(count) + ")");
      Expect(TTok::Comma);
    }
    // Path numbers count from 0 whatever the lower bound is: the first element of array[5..7] has
    // number 0. In array[0..1, 0..2] the element [1, 2] gets the path 1, 2.
    path.push_back(static_cast<uint32_t>(i));
    if (t->elem->kind == TKind::StaticArray) {
      ParseTypedArrayConst(t->elem, path, global);
    } else {
      int l = tok_.line, c = tok_.col;
      TConstVal v = ParseConstExpr(t->elem);
      TConstant k;
      switch (InitCode(t->elem)) {
        case kInitInt: k.kind = TConstant::kInt; k.i = v.i; break;
        case kInitDbl: k.kind = TConstant::kDbl; k.d = v.d; break;
        case kInitStr: k.kind = TConstant::kStr; k.s = v.s; break;
        default: ErrorAt(l, c, "Constants of type " + TypeName(t->elem) + " cannot be initialized");
      }
      // elements left at their initial value need no entry
      if (k.i != 0 || k.d != 0 || !k.s.empty() || (k.kind == TConstant::kDbl && std::signbit(k.d)))
        out_.globalValues.push_back(TGlobalValue{global, AddConstant(k), path});
    }
    path.pop_back();
  }
  // After the last element a comma means too many values. Testing for it gives a message about the
  // count instead of a plain "expected" error.
  if (Is(TTok::Comma)) Error("Number of elements differs from declaration (" + std::to_string(count) + ")");
  Expect(TTok::RParen);
}

// type_section = { ident "=" type ";" }
void TCompiler::ParseTypeSection() {
  while (Is(TTok::Ident)) {
    std::string name = tok_.text, upper = tok_.upper;
    NextToken();
    Expect(TTok::Eq);
    TType* t = ParseType();
    // ParseType creates a script's exception class without a name, since the name stands before
    // the equals sign. It is filled in here, and ExceptionChainConst later builds its text from
    // it.
    if (t->kind == TKind::Class && t->cls->name.empty()) {
      t->cls->name = name;
      t->cls->upper = upper;
    }
    if (t->name.empty() || t->kind == TKind::Record || t->kind == TKind::Enum) t->name = name;
    Expect(TTok::Semi);
    // The name is entered after its type has been read, so a type cannot mention itself. For an
    // alias such as "type TCount = Integer" the new symbol points to the existing TType.
    TSymbol s{TSymKind::Type, name};
    s.type = t;
    DeclareSymbol(upper, s);
  }
}

// type = ident | "(" ident {"," ident} ")" | constexpr ".." constexpr | "set" "of" type
//      | "array" [ "[" constexpr ".." constexpr "]" ] "of" (type | "const") | record
//      | ("procedure" | "function") signature [ "of" "object" ]
TType* TCompiler::ParseType() {
  // Types can be nested in the source, and this method recurses with them; the guard object is
  // held for the duration of the call.
  TNestGuard guard(*this);
  int line = tok_.line, col = tok_.col;
  if (Is(TTok::Ident)) {
    TSymbol* s = Lookup(tok_.upper);
    if (s && s->kind == TSymKind::Type) {
      NextToken();
      return s->type;
    }
    // "class" arrives as an ordinary identifier, so it is recognized by its text, and only while
    // no symbol of that name is in scope.
    if (!s && tok_.upper == "CLASS") {
      // class "(" ExceptionClass ")" [ "end" ]  -- scripts declare exception classes only
      NextToken();
      Expect(TTok::LParen);
      TToken parent = tok_;
      ExpectIdent();
      TType* pt = FindType(parent.upper);
      if (!pt) ErrorAt(parent.line, parent.col, "Unknown type '" + parent.text + "'");
      if (pt->kind != TKind::Class || !pt->cls->isException)
        ErrorAt(parent.line, parent.col, "Scripts can only declare exception classes (derived from Exception)");
      Expect(TTok::RParen);
      Accept(TTok::KEnd);
      return NewClassInfo("", pt->cls)->type;
    }
    // A constant may start a subrange such as First..Last, so it falls through to the end of the
    // method. Other identifiers are rejected here.
    if (!s || s->kind != TSymKind::Const) Error("Unknown type '" + tok_.text + "'");
  }
  // An opening parenthesis is taken as an enumeration, so a subrange cannot start with one.
  if (Accept(TTok::LParen)) {
    TType* t = NewType(TKind::Enum, "");
    t->width = kWidthU8;
    do {
      std::string name = tok_.text, upper = tok_.upper;
      ExpectIdent();
      TSymbol s{TSymKind::Const, name};
      s.type = t;
      s.value.type = t;
      // The number of names so far is the value of the new one: for (Red, Green, Blue) they get 0,
      // 1 and 2. The names become constants in the scope that is open, next to other declarations
      // there.
      s.value.i = static_cast<int64_t>(t->enumNames.size());
      t->enumNames.push_back(name);
      DeclareSymbol(upper, s);
    } while (Accept(TTok::Comma));
    Expect(TTok::RParen);
    t->high = static_cast<int64_t>(t->enumNames.size()) - 1;
    // Values up to 255 fit one byte. An enumeration of 257 names has high 256 and needs the 16-bit
    // width.
    if (t->high > 255) t->width = kWidthU16;
    return t;
  }
  if (Accept(TTok::KSet)) {
    Expect(TTok::KOf);
    TType* base = ParseType();
    if (!IsOrdinal(base) || base->low < 0 || base->high > 255) ErrorAt(line, col, "Sets may only have ordinal elements of 0..255");
    TType* t = NewType(TKind::Set, "");
    t->elem = base;
    return t;
  }
  if (Accept(TTok::KArray)) {
    if (Accept(TTok::LBrack)) {
      // array[a..b, c..d] of T is array[a..b] of array[c..d] of T
      std::vector<std::pair<int64_t, int64_t>> dims;
      do {
        TConstVal lo = ParseConstExpr();
        Expect(TTok::DotDot);
        TConstVal hi = ParseConstExpr();
        if (!IsOrdinal(lo.type) || !IsOrdinal(hi.type)) ErrorAt(line, col, "Ordinal bounds expected");
        // The order test comes first, so the difference is taken for ordered bounds. The length is
        // that difference plus one, so an array of exactly kMaxArrayLength elements is still
        // accepted.
        if (hi.i < lo.i || hi.i - lo.i >= static_cast<int64_t>(kMaxArrayLength)) ErrorAt(line, col, "Array bounds out of range");
        dims.emplace_back(lo.i, hi.i);
        if (dims.size() > 8) ErrorAt(line, col, "Too many array dimensions");
      } while (Accept(TTok::Comma));
      Expect(TTok::RBrack);
      Expect(TTok::KOf);
      TType* t = ParseType();
      // Built from the last dimension outwards. For array[0..1, 0..2] of T the first round makes
      // array[0..2] of T and the second wraps it in array[0..1], which is the type returned.
      for (size_t d = dims.size(); d-- > 0;) {
        TType* a = NewType(TKind::StaticArray, "");
        a->low = dims[d].first;
        a->high = dims[d].second;
        a->elem = t;
        t = a;
      }
      return t;
    }
    Expect(TTok::KOf);
    if (Accept(TTok::KConst)) return tArrayConst_;
    TType* elem = ParseType();
    if (elem == tString_) return tArrayOfString_;
    TType* t = NewType(TKind::DynArray, "");
    t->elem = elem;
    return t;
  }
  if (Accept(TTok::KRecord)) return ParseRecordType();
  if (Is(TTok::KProcedure) || Is(TTok::KFunction)) {
    bool isFunction = Is(TTok::KFunction);
    NextToken();
    TType* t = NewType(TKind::ProcType, "");
    ParseSignature(t->sig, isFunction);
    if (Accept(TTok::KOf)) {
      if (tok_.upper != "OBJECT") Error("'object' expected");
      NextToken();
      t->ofObject = true;
    }
    return t;
  }
  // subrange lo..hi
  TConstVal lo = ParseConstExpr();
  Expect(TTok::DotDot);
  TConstVal hi = ParseConstExpr();
  if (!IsOrdinal(lo.type) || !IsOrdinal(hi.type) || hi.i < lo.i) ErrorAt(line, col, "Invalid subrange");
  // The subrange starts as a copy of the type of its lower bound, so it keeps the kind and, for an
  // enumeration, the names. The name is cleared because the copy would otherwise go by the name of
  // its base type.
  TType* base = lo.type;
  TType* t = NewType(base->kind, "");
  *t = *base;
  t->name = "";
  t->low = lo.i;
  t->high = hi.i;
  // The width follows from the bounds: 0..100 takes one unsigned byte, -5..5 and 0..300 take the
  // signed 32-bit width, and anything beyond that range takes 64 bits. Subranges of other kinds
  // keep the width of their base.
  if (base->kind == TKind::Int) t->width = (lo.i >= 0 && hi.i <= 255) ? kWidthU8 : (lo.i >= INT32_MIN && hi.i <= INT32_MAX) ? kWidthI32 : kWidthI64;
  return t;
}

// record = "record" { ident {"," ident} ":" type ";" } "end"
TType* TCompiler::ParseRecordType() {
  TType* t = NewType(TKind::Record, "");
  while (Is(TTok::Ident)) {
    std::vector<std::string> names;
    do {
      std::string n = ExpectIdent();
      for (const auto& f : t->fields)
        if (f.upper == Upper(n)) Error("Duplicate field '" + n + "'");
      names.push_back(n);
    } while (Accept(TTok::Comma));
    Expect(TTok::Colon);
    TType* ft = ParseType();
    for (auto& n : names) t->fields.push_back(TField{n, Upper(n), ft});
    // The semicolon after the last field may be left out; without one the record has to end here.
    if (!Accept(TTok::Semi)) break;
  }
  Expect(TTok::KEnd);
  return t;
}

// var_section = { ident {"," ident} ":" type ";" }
void TCompiler::ParseVarSection(bool global) {
  // Handles globals and locals alike. The names of a list are collected first, because the type
  // follows them, and then get one slot each with the same type.
  while (Is(TTok::Ident)) {
    std::vector<TToken> names;
    do {
      names.push_back(tok_);
      ExpectIdent();
    } while (Accept(TTok::Comma));
    Expect(TTok::Colon);
    TType* t = ParseType();
    if (t->kind == TKind::ArrayConst) Error("'array of const' is only allowed for parameters");
    // var X: T = constant;  -- globals only, one variable, a simple type
    std::optional<TConstant> initial;
    if (Is(TTok::Eq)) {
      if (!global) Error("Cannot initialize local variables");
      if (names.size() != 1) Error("Cannot initialize multiple variables");
      NextToken();
      int line = tok_.line, col = tok_.col;
      // The wanted type is passed on to the constant expression. InitCode then decides which
      // member of the value is stored, and refuses types such as records, arrays and sets.
      TConstVal v = ParseConstExpr(t);
      TConstant k;
      switch (InitCode(t)) {
        case kInitInt: k.kind = TConstant::kInt; k.i = v.i; break;
        case kInitDbl: k.kind = TConstant::kDbl; k.d = v.d; break;
        case kInitStr: k.kind = TConstant::kStr; k.s = v.s; break;
        default: ErrorAt(line, col, "Variables of type " + TypeName(t) + " cannot be initialized");
      }
      initial = k;
    }
    Expect(TTok::Semi);
    for (const TToken& n : names) {
      TSymbol s{global ? TSymKind::Global : TSymKind::Local, n.text};
      s.type = t;
      TDebugVar dv{n.text, TypeName(t), {}};
      for (const auto& f : t->fields) dv.fields.push_back(f.name);
      if (global) {
        // The index has to be taken before the push: it is the number of globals so far, and
        // globalInit and debug_.globals stay in step with it.
        s.index = static_cast<uint32_t>(out_.globalInit.size());
        out_.globalInit.push_back(InitCode(t));
        debug_.globals.push_back(dv);
        // An empty path addresses the variable itself, unlike the entries of ParseTypedArrayConst,
        // which name an element.
        if (initial) out_.globalValues.push_back(TGlobalValue{s.index, AddConstant(*initial), {}});
      } else {
        // Parameters take the first slots of the frame and locals follow. In a function with two
        // parameters, Result has slot 2 and the first declared variable slot 3.
        s.index = static_cast<uint32_t>(nparams_ + localInit_->size());
        localInit_->push_back(InitCode(t));
        localVars_->push_back(dv);
        // The varId identifies the variable across routines. Nested routines match by it and not
        // by name, because an inner declaration may reuse the name.
        s.varId = nextVarId_++;
        frameVars_.push_back(s);
      }
      DeclareSymbol(n.upper, s);
    }
  }
}

// signature = [ "(" param { ";" param } ")" ] [ ":" type ]
// param = [ "var" | "const" | "out" ] ident {"," ident} ":" type
void TCompiler::ParseSignature(TSignature& sig, bool isFunction) {
  if (Accept(TTok::LParen)) {
    if (!Is(TTok::RParen)) {
      do {
        bool isVar = false, isConst = false;
        if (Accept(TTok::KVar) || Accept(TTok::KOut)) isVar = true;
        else if (Accept(TTok::KConst)) isConst = true;
        std::vector<std::string> names;
        do names.push_back(ExpectIdent());
        while (Accept(TTok::Comma));
        Expect(TTok::Colon);
        TType* t;
        // An array written directly in a parameter list takes no bounds; an array with fixed
        // bounds has to come in through a named type. Each occurrence makes a new type, so two
        // equal headers match through the structural comparison in SameType and not by pointer.
        if (Is(TTok::KArray)) {
          NextToken();
          Expect(TTok::KOf);
          if (Accept(TTok::KConst)) t = tArrayConst_;
          else {
            TType* elem = ParseType();
            if (elem == tString_) t = tArrayOfString_;
            else {
              t = NewType(TKind::DynArray, "");
              t->elem = elem;
            }
          }
        } else {
          t = ParseType();
        }
        for (auto& n : names) sig.params.push_back(TParam{n, t, isVar, isConst});
      } while (Accept(TTok::Semi));
    }
    Expect(TTok::RParen);
  }
  if (isFunction) {
    Expect(TTok::Colon);
    sig.result = ParseType();
  }
  if (sig.params.size() > 64) Error("Too many parameters");
}

// procedure = ("procedure" | "function") ident signature ";"
//             ( "forward" ";" | "external" string ";" | body ";" )
void TCompiler::ParseProcedure(bool isFunction) {
  int line = tok_.line, col = tok_.col;
  std::string name = tok_.text, upper = tok_.upper;
  ExpectIdent();
  TSignature sig;
  ParseSignature(sig, isFunction);
  Expect(TTok::Semi);
  if (Accept(TTok::KExternal)) {
    if (!Is(TTok::Str)) Error("String constant expected");
    std::string text = tok_.text;
    NextToken();
    Expect(TTok::Semi);
    // 'Function@dll.dll stdcall delayload' -> "dll:" + dll + '\0' + function + '\0' + options
    size_t at = text.find('@');
    if (at == std::string::npos) ErrorAt(line, col, "External declaration needs 'function@library'");
    // The options are the known words at the end; the library name before
    // them may contain blanks ('F@{app}\My Tools\x.dll stdcall').
    std::string func = text.substr(0, at), dll = text.substr(at + 1), options;
    // Takes option words off the end of the library text until a word is not a known option.
    // "x.dll stdcall delayload" yields delayload, then stdcall, and leaves "x.dll". Putting each
    // word in front of those found before keeps their original order. In "My Tools\x.dll" the last
    // word is no option, so the blank stays in the name.
    for (;;) {
      // Trailing blanks are trimmed in each round; otherwise the last word would be empty and the
      // loop would stop too early.
      size_t e = dll.find_last_not_of(' ');
      dll = e == std::string::npos ? std::string() : dll.substr(0, e + 1);
      size_t sp = dll.find_last_of(' ');
      if (sp == std::string::npos) break;
      std::string word = Upper(dll.substr(sp + 1));
      if (word != "STDCALL" && word != "CDECL" && word != "PASCAL" && word != "REGISTER" && word != "DELAYLOAD" &&
          word != "LOADWITHALTEREDSEARCHPATH")
        break;
      options = dll.substr(sp + 1) + (options.empty() ? "" : " " + options);
      dll = dll.substr(0, sp);
    }
    if (dll.empty()) ErrorAt(line, col, "External declaration needs 'function@library'");
    std::string optUpper = Upper(options);
    if (optUpper.find("CDECL") != std::string::npos || optUpper.find("PASCAL") != std::string::npos ||
        optUpper.find("REGISTER") != std::string::npos)
      ErrorAt(line, col, "Only stdcall DLL functions are supported");
    for (const auto& p : sig.params) {
      TKind k = p.type->kind;
      bool ok = k == TKind::Int || k == TKind::Bool || k == TKind::Char || k == TKind::Enum || k == TKind::Str;
      // A string cannot be passed by reference to a DLL function, though it can be passed by
      // value.
      if (!ok || (p.isVar && k == TKind::Str)) ErrorAt(line, col, "DLL functions take 32-bit, Boolean and string parameters");
    }
    if (sig.result && !(IsOrdinal(sig.result) || sig.result->kind == TKind::Str))
      ErrorAt(line, col, "DLL functions return 32-bit, Boolean or string results");
    TImport imp;
    imp.name = upper;
    // The zero characters are added as one-character strings, because a literal containing one
    // would end at it when converted to a string.
    imp.dll = "dll:" + dll + std::string(1, '\0') + func + std::string(1, '\0') + options;
    for (const auto& p : sig.params) imp.params.push_back(TypeCode(p.type, p.isVar));
    imp.result = sig.result ? TypeCode(sig.result, false) : static_cast<uint8_t>(kTypeVoid);
    TSymbol s{TSymKind::Import, name};
    s.index = static_cast<uint32_t>(out_.imports.size());
    out_.imports.push_back(imp);
    // Imports keep their signature in a procedure-type holder for call checking.
    TType* holder = NewType(TKind::ProcType, name);
    holder->sig = sig;
    s.type = holder;
    DeclareSymbol(upper, s);
    return;
  }
  // Done before the routine is entered, so a forward declaration of an event function is checked
  // as well as its body.
  CheckEventPrototype(upper, sig, line, col);
  TSymbol* existing = Lookup(upper);
  uint32_t index;
  if (existing && existing->kind == TSymKind::Proc && procInfo_[existing->index].forward &&
      !procInfo_[existing->index].defined) {
    index = existing->index;
    // The header given with the body is compared and then dropped. The body is compiled with the
    // signature of the forward declaration, including its parameter names.
    TSignature& fs = procInfo_[index].sig;
    bool same = fs.params.size() == sig.params.size() && ((fs.result == nullptr) == (sig.result == nullptr)) &&
                (!fs.result || SameType(fs.result, sig.result));
    for (size_t i = 0; same && i < fs.params.size(); ++i)
      same = SameType(fs.params[i].type, sig.params[i].type) && fs.params[i].isVar == sig.params[i].isVar;
    if (!same) ErrorAt(line, col, "Declaration of '" + name + "' differs from previous declaration");
  } else {
    // A script routine may take the name of an intrinsic or an import and then replaces it in the
    // global scope.
    if (existing && existing->kind != TSymKind::Intrinsic && existing->kind != TSymKind::Import)
      ErrorAt(line, col, "Duplicate identifier '" + name + "'");
    index = static_cast<uint32_t>(procInfo_.size());
    TProcInfo info;
    info.name = name;
    info.sig = sig;
    info.line = line;
    info.col = col;
    procInfo_.push_back(info);
    TProcCode pc;
    pc.name = name;
    for (const auto& p : sig.params) pc.params.push_back(TypeCode(p.type, p.isVar));
    pc.result = sig.result ? TypeCode(sig.result, false) : static_cast<uint8_t>(kTypeVoid);
    out_.procs.push_back(pc);
    debug_.procs.emplace_back();
    TSymbol s{TSymKind::Proc, name};
    s.index = index;
    // The symbol is entered before the body is compiled, so that a routine can call itself.
    globals_[upper] = s;
  }
  if (Is(TTok::KForward)) {
    NextToken();
    Expect(TTok::Semi);
    procInfo_[index].forward = true;
    return;
  }
  procInfo_[index].defined = true;
  CompileBody(index, procInfo_[index]);
  Expect(TTok::Semi);
}

// An event function the engine calls by name must be declared as the engine
// calls it: otherwise the call would fail (or be answered with a default) at run time.
void TCompiler::CheckEventPrototype(const std::string& upper, const TSignature& sig, int line, int col) {
  auto it = events_.find(upper);
  // Names that are not events need no check, so an ordinary routine may have whatever signature it
  // likes.
  if (it == events_.end()) return;
  const TSignature& want = it->second.second;
  bool same = want.params.size() == sig.params.size() && (want.result == nullptr) == (sig.result == nullptr) &&
              (!want.result || SameType(want.result, sig.result));
  // The comparison covers the types and whether a parameter is passed by reference. Parameter
  // names and "const" do not count.
  for (size_t i = 0; same && i < want.params.size(); ++i)
    same = want.params[i].isVar == sig.params[i].isVar && SameType(want.params[i].type, sig.params[i].type);
  if (!same) ErrorAt(line, col, "Invalid prototype for '" + DeclarationName(it->second.first) + "': expected '" +
                                    it->second.first + "'");
}

// body = { "var" var_section | "const" const_section | "type" type_section } "begin" stmts "end"
void TCompiler::CompileBody(uint32_t index, TProcInfo& info, const std::map<std::string, TSymbol>* outer) {
  // A nested routine is compiled in the middle of its enclosing one: keep that one's state.
  struct TSaved {
    // Points to a map on the stack of the enclosing CompileBody call. It is still alive when it is
    // put back, since that call cannot return before this one does.
    std::map<std::string, TSymbol>* locals;
    uint32_t proc;
    TProcInfo* info;
    uint32_t nparams;
    int depth, tryDepth, lastLine;
    uint32_t barrier;
    int64_t lastInstr;
    std::vector<uint32_t> exitPatches;
    std::vector<TLoop> loops;
    std::vector<TWith> withs;
    std::vector<TSymbol> frameVars;
    bool inExcept;
    // False for a top-level routine. There is no code to return to then, and the pointers are set
    // to null at the end.
    bool active;
  } saved{locals_, curProc_, curInfo_, nparams_, depth_, tryDepth_, lastLine_, barrier_, lastInstr_,
          std::move(exitPatches_), std::move(loops_), std::move(withs_), std::move(frameVars_), inExcept_,
          code_ != nullptr};
  // The lists were moved out into saved. Clearing them gives this routine its own start, so its
  // exits, loops and variables cannot mix with those of the enclosing one.
  frameVars_.clear();
  inExcept_ = false;
  std::map<std::string, TSymbol> locals;
  if (outer) {
    // what the enclosing routine sees; its variables become the hidden var parameters
    for (const auto& entry : *outer) {
      const TSymbol& sym = entry.second;
      if (sym.kind == TSymKind::Local) {
        const uint32_t id = sym.varId;
        // A variable is taken over if it is among the hidden parameters of this routine.
        // Constants, types and routines need no storage in the frame and are copied as they are.
        auto h = std::find_if(info.hidden.begin(), info.hidden.end(),
                              [id](const TSymbol& x) { return id != 0 && x.varId == id; });
        if (h == info.hidden.end()) continue;
      }
      TSymbol& copy = locals[entry.first] = sym;
      // The mark lets DeclareSymbol accept a new declaration of the same name, so a nested routine
      // can hide a name from outside without a duplicate error.
      copy.inherited = true;
    }
  }
  locals_ = &locals;
  curProc_ = index;
  curInfo_ = &info;
  code_ = &out_.procs[index];
  dbg_ = &debug_.procs[index];
  localVars_ = &dbg_->locals;
  localInit_ = &code_->localInit;
  const uint32_t ndeclared = static_cast<uint32_t>(info.sig.params.size());
  // The frame holds declared parameters, hidden ones, Result, then locals. With one declared and
  // two hidden parameters these are slot 0, slots 1 and 2, slot 3 for Result, and locals from slot
  // 4.
  nparams_ = ndeclared + static_cast<uint32_t>(info.hidden.size());
  depth_ = 0;
  tryDepth_ = 0;
  lastLine_ = -1;
  posLine_ = -1;
  barrier_ = 0;
  lastInstr_ = -1;
  exitPatches_.clear();
  loops_.clear();
  withs_.clear();
  // hidden parameters first in the scope (so declared names shadow them), after the declared ones in the frame
  std::vector<TDebugVar> hiddenVars;
  for (uint32_t h = 0; h < info.hidden.size(); ++h) {
    TSymbol s = info.hidden[h];
    s.index = ndeclared + h;
    // The slot holds a reference to the enclosing routine's variable. The varId is kept from the
    // original, which lets still deeper routines find the variable through this one.
    s.isVarParam = true;
    s.inherited = true;
    frameVars_.push_back(s);
    // Redirects the copied name from the slot in the enclosing frame to the slot here. The match
    // is by varId, so a variable whose name is hidden by another one is not reachable but still
    // gets its slot.
    for (auto& [name, sym] : locals)
      if (sym.kind == TSymKind::Local && sym.varId == s.varId) sym = s;
    hiddenVars.push_back(TDebugVar{s.name, TypeName(s.type), {}});
    for (const auto& f : s.type->fields) hiddenVars.back().fields.push_back(f.name);
  }
  for (uint32_t i = 0; i < ndeclared; ++i) {
    const TParam& p = info.sig.params[i];
    TSymbol s{TSymKind::Local, p.name};
    s.type = p.type;
    s.index = i;
    s.isVarParam = p.isVar;
    s.varId = nextVarId_++;
    frameVars_.push_back(s);
    localVars_->push_back(TDebugVar{p.name, TypeName(p.type), {}});
    for (const auto& f : p.type->fields) localVars_->back().fields.push_back(f.name);
    DeclareSymbol(Upper(p.name), s);
  }
  // Added after the declared parameters because the debug list follows the order of the frame
  // slots.
  for (auto& v : hiddenVars) localVars_->push_back(std::move(v));
  if (info.sig.result) {
    TSymbol s{TSymKind::Local, "Result"};
    s.type = info.sig.result;
    // localInit_ is still empty at this point, so the first local slot is nparams_. Declaring
    // another local before this one would break that.
    s.index = nparams_;
    s.varId = nextVarId_++;
    frameVars_.push_back(s);
    localInit_->push_back(InitCode(info.sig.result));
    localVars_->push_back(TDebugVar{"Result", TypeName(info.sig.result), {}});
    // Written straight into the map, without the duplicate check, so it replaces a Result taken
    // over from the enclosing function.
    locals["RESULT"] = s;
  }
  for (;;) {
    // Declarations may come in any order and repeat. A nested routine sees the variables declared
    // before it, because ParseNestedProcedure takes its copy of the frame at that moment.
    if (Accept(TTok::KVar)) ParseVarSection(false);
    else if (Accept(TTok::KConst)) ParseConstSection();
    else if (Accept(TTok::KType)) ParseTypeSection();
    else if (Accept(TTok::KProcedure)) ParseNestedProcedure(false);
    else if (Accept(TTok::KFunction)) ParseNestedProcedure(true);
    else break;
  }
  MarkLine(tok_.line, tok_.col);
  Expect(TTok::KBegin);
  ParseStatementList(TTok::KEnd);
  MarkLine(tok_.line, tok_.col);
  Expect(TTok::KEnd);
  // Jumps collected during the body that leave the routine get their target now, so they share the
  // single Ret with the normal end.
  PatchAll(exitPatches_, Here());
  Emit(TOp::Ret);
  // Counts the parameters too, and is set last because the number of locals is known only after
  // the declarations.
  code_->nlocals = static_cast<uint32_t>(nparams_ + localInit_->size());
  locals_ = saved.locals;
  curProc_ = saved.proc;
  curInfo_ = saved.info;
  nparams_ = saved.nparams;
  depth_ = saved.depth;
  tryDepth_ = saved.tryDepth;
  lastLine_ = saved.lastLine;
  posLine_ = -1;
  barrier_ = saved.barrier;
  lastInstr_ = saved.lastInstr;
  exitPatches_ = std::move(saved.exitPatches);
  loops_ = std::move(saved.loops);
  withs_ = std::move(saved.withs);
  frameVars_ = std::move(saved.frameVars);
  inExcept_ = saved.inExcept;
  // the procedure tables may have grown: find the enclosing routine's parts again
  code_ = saved.active ? &out_.procs[curProc_] : nullptr;
  dbg_ = saved.active ? &debug_.procs[curProc_] : nullptr;
  localVars_ = saved.active ? &dbg_->locals : nullptr;
  localInit_ = saved.active ? &code_->localInit : nullptr;
}

// A routine declared inside another: it sees the enclosing routine's
// variables (as hidden var parameters), constants, types and earlier nested routines.
void TCompiler::ParseNestedProcedure(bool isFunction) {
  int line = tok_.line, col = tok_.col;
  std::string name = tok_.text, upper = tok_.upper;
  ExpectIdent();
  TSignature sig;
  ParseSignature(sig, isFunction);
  Expect(TTok::Semi);
  if (Is(TTok::KForward) || Is(TTok::KExternal)) Error("Nested routines cannot be forward or external");
  // Hidden parameters count as well, so a small routine inside one with very many variables can
  // reach the limit.
  if (sig.params.size() + frameVars_.size() > 255) ErrorAt(line, col, "Too many variables for a nested routine");
  uint32_t index = static_cast<uint32_t>(procInfo_.size());
  TProcInfo info;
  info.name = name;
  info.sig = sig;
  info.line = line;
  info.col = col;
  info.defined = true;
  // A snapshot of the variables in the enclosing frame, including those which that routine itself
  // received as hidden parameters. This is how a variable passes through several levels.
  info.hidden = frameVars_;
  info.outer = curInfo_->name;
  procInfo_.push_back(info);
  TProcCode pc;
  pc.name = "!" + curInfo_->name + "." + name;  // '!': not callable by name from the engine
  for (const auto& p : sig.params) pc.params.push_back(TypeCode(p.type, p.isVar));
  // Hidden parameters follow the declared ones, in the order of frameVars_, and are passed by
  // reference so that assignments reach the enclosing routine. EmitHiddenArgs has to emit them in
  // this same order.
  for (const auto& h : info.hidden) pc.params.push_back(TypeCode(h.type, true));
  pc.result = sig.result ? TypeCode(sig.result, false) : static_cast<uint8_t>(kTypeVoid);
  out_.procs.push_back(pc);
  debug_.procs.emplace_back();
  TSymbol s{TSymKind::Proc, name};
  s.index = index;
  DeclareSymbol(upper, s);
  // Copied after the routine's own name has been declared, which makes recursion possible. It is a
  // copy because CompileBody builds a separate scope from it.
  std::map<std::string, TSymbol> outer = *locals_;
  CompileBody(index, procInfo_[index], &outer);
  Expect(TTok::Semi);
}

// The references a call passes for a nested routine's hidden parameters.
void TCompiler::EmitHiddenArgs(uint32_t procIndex) {
  for (const TSymbol& h : procInfo_[procIndex].hidden) {
    auto v = std::find_if(frameVars_.begin(), frameVars_.end(), [&](const TSymbol& x) { return x.varId == h.varId; });
    if (v == frameVars_.end()) Error("'" + procInfo_[procIndex].name + "' cannot be called here");
    // A variable that is itself a reference is passed on by loading its slot. For an ordinary one
    // a reference to the slot is made; doing that for the first kind would give a reference to a
    // reference.
    Emit(v->isVarParam ? TOp::LdL : TOp::MkRefL, v->index);
  }
}

// Reads one routine header supplied as text and declares it as a global import. The parser state
// is swapped for the duration, so the normal token methods can be used on the text.
void TCompiler::DeclareNativeText(const std::string& declText) {
  TScanner sc(declText, "declaration");
  TScanner* saveScanner = scanner_;
  TToken saveTok = tok_, savePrev = prev_;
  std::string saveFile = file_;
  file_ = "declaration '" + declText + "'";
  scanner_ = &sc;
  NextToken();
  bool isFunction = Is(TTok::KFunction);
  if (!Accept(TTok::KFunction) && !Accept(TTok::KProcedure)) Error("'function' or 'procedure' expected");
  std::string name = tok_.text, upper = tok_.upper;
  ExpectIdent();
  TSignature sig;
  ParseSignature(sig, isFunction);
  Accept(TTok::Semi);
  TImport imp;
  imp.name = upper;
  for (const auto& p : sig.params) imp.params.push_back(TypeCode(p.type, p.isVar));
  imp.result = sig.result ? TypeCode(sig.result, false) : static_cast<uint8_t>(kTypeVoid);
  TSymbol s{TSymKind::Import, name};
  TSymbol* existing = Lookup(upper);
  if (existing && existing->kind == TSymKind::Import) {
    // the engine's declaration replaces a built-in routine of the same name
    s.index = existing->index;
    // The entry is replaced in place, so the index stays the same and no second import of that
    // name appears in the table.
    out_.imports[s.index] = imp;
  } else {
    s.index = static_cast<uint32_t>(out_.imports.size());
    out_.imports.push_back(imp);
  }
  TType* holder = NewType(TKind::ProcType, name);
  holder->sig = sig;
  s.type = holder;
  globals_[upper] = s;
  scanner_ = saveScanner;
  tok_ = saveTok;
  prev_ = savePrev;
  file_ = saveFile;
}

// Runs ParseType on a separate piece of text and then restores the scanner and tokens. Names in
// the text are looked up in the current scopes, so the types it mentions must already be declared.
TType* TCompiler::TypeFromText(const std::string& text) {
  TScanner sc(text, "declaration");
  TScanner* saveScanner = scanner_;
  TToken saveTok = tok_, savePrev = prev_;
  scanner_ = &sc;
  NextToken();
  TType* t = ParseType();
  scanner_ = saveScanner;
  tok_ = saveTok;
  prev_ = savePrev;
  return t;
}

// The class and its type point to each other, and both are owned by the compiler, so the raw
// pointers hold. Whether it is an exception class is taken from the parent at this moment;
// changing the parent later does not reach classes already derived.
TClassInfo* TCompiler::NewClassInfo(const std::string& name, TClassInfo* parent) {
  classes_.push_back(std::make_unique<TClassInfo>());
  TClassInfo* ci = classes_.back().get();
  ci->name = name;
  ci->upper = Upper(name);
  ci->parent = parent;
  ci->isException = parent && parent->isException;
  ci->type = NewType(TKind::Class, name);
  ci->type->cls = ci;
  return ci;
}

// The class after "on" (and other places that need an exception class).
TClassInfo* TCompiler::ExceptionClassNamed(const TToken& t) {
  TType* type = FindType(t.upper);
  if (!type) ErrorAt(t.line, t.col, "Unknown type '" + t.text + "'");
  if (type->kind != TKind::Class || !type->cls->isException) ErrorAt(t.line, t.col, "Exception class expected");
  return type->cls;
}

// The string constant ExcNew takes: the class and its ancestors up to Exception, one per line.
uint32_t TCompiler::ExceptionChainConst(TClassInfo* cls) {
  TConstant k;
  k.kind = TConstant::kStr;
  // The walk stops at TObject, which is not an exception class. For a class EMine derived from
  // EAbort the text is EMine, EAbort and Exception, joined by line breaks.
  for (TClassInfo* c = cls; c && c->isException; c = c->parent) k.s += (k.s.empty() ? "" : "\n") + c->name;
  return AddConstant(k);
}

// Engine classes: every class becomes a type (before the prelude, whose event
// types name them); their members follow once the prelude's types exist.
// TObject, Exception and EAbort are always there.
void TCompiler::DeclareClassNames(const std::vector<TClassDecl>& classes) {
  auto declare = [&](TClassInfo* ci) {
    TSymbol s{TSymKind::Type, ci->name};
    s.type = ci->type;
    globals_[ci->upper] = s;
  };
  if (!FindType("TOBJECT")) {
    TClassInfo* root = NewClassInfo("TObject", nullptr);
    tObject_ = root->type;
    declare(root);
    TClassInfo* exc = NewClassInfo("Exception", root);
    // Set by hand, since the parent TObject does not pass it on. It has to happen before EAbort is
    // created, which copies the flag.
    exc->isException = true;
    tException_ = exc->type;
    declare(exc);
    declare(NewClassInfo("EAbort", exc));
  }
  for (const TClassDecl& cd : classes) {
    // The parent is looked up among the classes declared so far, so a parent must stand before its
    // children in the list. An empty parent name means TObject.
    TType* parent = cd.parent.empty() ? tObject_ : FindType(Upper(cd.parent));
    if (!parent || parent->kind != TKind::Class) throw TCompileError("declarations", 1, 1, "Unknown parent class '" + cd.parent + "' of " + cd.name);
    declare(NewClassInfo(cd.name, parent->cls));
  }
}

void TCompiler::DeclareClasses(const std::vector<TClassDecl>& classes) {
  for (size_t k = 0; k < classes.size(); ++k) {
    const TClassDecl& cd = classes[k];
    // Relies on DeclareClassNames having been called with the same list; otherwise there would be
    // no type to take the class from.
    TClassInfo* ci = FindType(Upper(cd.name))->cls;
    for (const std::string& ctor : cd.constructors) {
      TScanner sc(ctor, "declaration");
      TScanner* saveScanner = scanner_;
      TToken saveTok = tok_, savePrev = prev_;
      scanner_ = &sc;
      NextToken();
      if (tok_.upper != "CONSTRUCTOR") Error("'constructor' expected");
      NextToken();
      TMethodInfo mi;
      mi.name = ExpectIdent();
      ParseSignature(mi.sig, false);
      // A constructor is written without a result, so the header is read like a procedure's and
      // the class itself is filled in as what it returns.
      mi.sig.result = ci->type;
      ci->ctors[Upper(mi.name)] = mi;
      scanner_ = saveScanner;
      tok_ = saveTok;
      prev_ = savePrev;
    }
    for (const TPropertyDecl& pd : cd.properties) {
      TPropInfo pi{pd.name, TypeFromText(pd.type), {}, pd.canRead, pd.canWrite};
      for (const auto& it : pd.indexTypes) pi.indexTypes.push_back(TypeFromText(it));
      ci->props[Upper(pd.name)] = pi;
      if (pd.isDefault) ci->defaultProp = Upper(pd.name);
    }
    for (const std::string& md : cd.methods) {
      TScanner sc(md, "declaration");
      TScanner* saveScanner = scanner_;
      TToken saveTok = tok_, savePrev = prev_;
      scanner_ = &sc;
      NextToken();
      bool isFunction = Is(TTok::KFunction);
      if (!Accept(TTok::KFunction) && !Accept(TTok::KProcedure)) Error("'function' or 'procedure' expected");
      TMethodInfo mi;
      mi.name = ExpectIdent();
      ParseSignature(mi.sig, isFunction);
      // Members are kept under one upper-case name each, so a second method of the same name
      // replaces the first instead of overloading it.
      ci->methods[Upper(mi.name)] = mi;
      scanner_ = saveScanner;
      tok_ = saveTok;
      prev_ = savePrev;
    }
  }
}

// Returns the number of the layout entry for a record or static array, creating it on first use.
// The number is remembered in the type, so repeated use adds no further entries.
uint32_t TCompiler::ShapeOf(TType* t) {
  if (t->shape >= 0) return static_cast<uint32_t>(t->shape);
  TShape s;
  if (t->kind == TKind::StaticArray) {
    s.isArray = true;
    s.count = static_cast<uint32_t>(t->high - t->low + 1);
    s.elemInit = InitCode(t->elem);
  } else {
    for (const auto& f : t->fields) s.fieldInit.push_back(InitCode(f.type));
  }
  // Taken after the elements or fields were handled, because InitCode may add shapes for them. For
  // array[0..1] of array[0..2] of Integer the inner array gets the lower number, and the outer
  // entry refers to it.
  t->shape = static_cast<int32_t>(out_.shapes.size());
  out_.shapes.push_back(s);
  return static_cast<uint32_t>(t->shape);
}

uint32_t TCompiler::InitCode(TType* t) {
  switch (t->kind) {
    case TKind::Int: case TKind::Bool: case TKind::Char: case TKind::Enum: return kInitInt;
    case TKind::Dbl: return kInitDbl;
    case TKind::Str: return kInitStr;
    case TKind::Set: return kInitSet;
    // Codes from kInitShape on carry the shape number in them, so shape 3 becomes kInitShape + 3.
    case TKind::Record: case TKind::StaticArray: return kInitShape + ShapeOf(t);
    default: return kInitNil;
  }
}

// Maps a type to the one-byte code stored in routine and import signatures, with kTypeVar added
// for a parameter passed by reference. Integers narrower than 32 bits share a code with
// enumerations.
uint8_t TCompiler::TypeCode(TType* t, bool isVar) const {
  uint8_t c;
  switch (t->kind) {
    case TKind::Int:
      c = t->width == kWidthI32 ? kTypeInt32 : t->width == kWidthI64 ? kTypeInt64 : t->width == kWidthU32 ? kTypeUInt32 : kTypeOrdinal;
      break;
    case TKind::Bool: c = kTypeBool; break;
    case TKind::Char: c = kTypeChar; break;
    case TKind::Enum: c = kTypeOrdinal; break;
    case TKind::Str: c = kTypeString; break;
    case TKind::Dbl: c = kTypeDouble; break;
    case TKind::DynArray: case TKind::AnyArray: c = kTypeArray; break;
    case TKind::ArrayConst: c = kTypeArrayConst; break;
    case TKind::Class: c = kTypeObject; break;
    default: c = kTypeOther; break;
  }
  return static_cast<uint8_t>(c | (isVar ? kTypeVar : 0));
}

bool TCompiler::IsOrdinal(TType* t) const {
  return t->kind == TKind::Int || t->kind == TKind::Bool || t->kind == TKind::Char || t->kind == TKind::Enum;
}

// Integers are compared by width, so the subranges 0..10 and 0..100 are the same type here
// although their bounds differ. Dynamic arrays and sets are compared by element. Records,
// enumerations, classes and procedure types fall to the default and match only if they are the
// same TType object.
bool TCompiler::SameType(TType* a, TType* b) const {
  if (a == b) return true;
  if (a->kind != b->kind) return false;
  switch (a->kind) {
    case TKind::Int: return a->width == b->width;
    case TKind::Bool: case TKind::Char: case TKind::Str: case TKind::Dbl: return true;
    case TKind::DynArray: return SameType(a->elem, b->elem);
    // static arrays of the same bounds and element type (array[0..2] of Integer twice) are one type
    case TKind::StaticArray: return a->low == b->low && a->high == b->high && SameType(a->elem, b->elem);
    case TKind::Set: return SameType(a->elem, b->elem) || a == tEmptySet_ || b == tEmptySet_;
    default: return false;
  }
}

// For messages and debug information. An unnamed array or set is described through its element, so
// an array of an unnamed array gives "array of array of" and the innermost name.
std::string TCompiler::TypeName(TType* t) {
  if (!t->name.empty()) return t->name;
  switch (t->kind) {
    case TKind::DynArray: return "array of " + TypeName(t->elem);
    case TKind::StaticArray: return "array of " + TypeName(t->elem);
    case TKind::Set: return "set of " + TypeName(t->elem);
    case TKind::ProcType: return "procedural type";
    case TKind::Record: return "record";
    case TKind::Enum: return "enumeration";
    case TKind::Int: return "Integer";
    default: return "type";
  }
}

uint32_t TCompiler::AddConstant(const TConstant& k) {
  for (size_t i = 0; i < out_.constants.size(); ++i) {
    const TConstant& c = out_.constants[i];
    // An equal constant is shared, so the same string used twice in a script takes one entry. The
    // kind is part of the comparison, which keeps the integer 1 and the double 1.0 apart.
    if (c.kind == k.kind && c.i == k.i && c.s == k.s && (c.kind != TConstant::kDbl || c.d == k.d))
      return static_cast<uint32_t>(i);
  }
  out_.constants.push_back(k);
  return static_cast<uint32_t>(out_.constants.size() - 1);
}

uint32_t TCompiler::AddMember(const std::string& cls, const std::string& member, uint8_t kind, uint8_t nargs,
                              bool hasResult) {
  for (size_t i = 0; i < out_.members.size(); ++i) {
    const TMemberRef& m = out_.members[i];
    // The class, member and kind identify an entry. On a hit the entry stays as it was first
    // added, with its nargs and hasResult.
    if (m.className == cls && m.member == member && m.kind == kind) return static_cast<uint32_t>(i);
  }
  out_.members.push_back(TMemberRef{cls, member, kind, nargs, hasResult});
  return static_cast<uint32_t>(out_.members.size() - 1);
}

// Appends one instruction and returns its position for a later Patch. It also keeps depth_, the
// number of operands on the stack at this point, and raises maxStack when a new peak is reached.
uint32_t TCompiler::Emit(TOp op, uint32_t a) {
  if (exprLine_ > 0 && exprLine_ != posLine_ && dbg_) {
    posLine_ = exprLine_;
    dbg_->lines.push_back(TLineEntry{Here(), static_cast<uint32_t>(exprLine_), static_cast<uint32_t>(exprCol_) | kLineContinues});
  }
  uint32_t at = static_cast<uint32_t>(code_->code.size());
  // LdL a; LdL b -> LdL2 (a | b << 12) when nothing jumps between them
  if (op == TOp::LdL && a < 4096 && lastInstr_ >= 0 && static_cast<uint32_t>(lastInstr_) + 1 == at &&
      static_cast<uint32_t>(lastInstr_) >= barrier_ && WordOp(code_->code[lastInstr_]) == TOp::LdL &&
      WordA(code_->code[lastInstr_]) < 4096) {
    // Two slot numbers of 12 bits share the 24-bit operand: slots 3 and 5 give 3 | 5 << 12, which
    // is 20483. The word already written is replaced, so no new one is added and its position is
    // returned.
    code_->code[lastInstr_] = MakeWord(TOp::LdL2, WordA(code_->code[lastInstr_]) | (a << 12));
    depth_ += 1;
    if (static_cast<uint32_t>(depth_) > code_->maxStack) code_->maxStack = static_cast<uint32_t>(depth_);
    // Prevents a third LdL from being merged into the combined instruction; it starts a new one
    // instead.
    lastInstr_ = -1;
    return static_cast<uint32_t>(at - 1);
  }
  lastInstr_ = at;
  code_->code.push_back(MakeWord(op, a & 0xFFFFFF));
  int pops = 0, pushes = 0;
  // The effect is read from the word just stored, with the tables of out_ at hand, so an entry the
  // instruction refers to should be added before it is emitted.
  InstrEffect(out_, &code_->code[at], pops, pushes);
  depth_ += pushes - pops;
  if (depth_ < 0) depth_ = 0;
  if (static_cast<uint32_t>(depth_) > code_->maxStack) code_->maxStack = static_cast<uint32_t>(depth_);
  return at;
}

void TCompiler::Patch(uint32_t at, uint32_t target) {
  // The low byte is the operation and the upper 24 bits its operand. With 0x12 in the low byte and
  // target 5 the word becomes 0x512.
  code_->code[at] = (code_->code[at] & 0xFF) | (target << 8);
}
void TCompiler::PatchAll(std::vector<uint32_t>& at, uint32_t target) {
  for (uint32_t a : at) Patch(a, target);
  // Emptied so that the same list can collect the next group of jumps without patching these
  // again.
  at.clear();
}

void TCompiler::MarkLine(int line, int col) {
  // Several statements on one line share an entry, and outside a routine body there is nothing to
  // record in.
  if (!dbg_ || line == lastLine_) return;
  lastLine_ = line;
  posLine_ = line;
  uint32_t pos = Here();
  // No code was emitted since the last entry, so it is overwritten: two entries for one position
  // would leave it unclear which line the code belongs to.
  if (!dbg_->lines.empty() && dbg_->lines.back().pos == pos) {
    dbg_->lines.back().line = static_cast<uint32_t>(line);
    dbg_->lines.back().col = static_cast<uint32_t>(col);
  } else {
    dbg_->lines.push_back(TLineEntry{pos, static_cast<uint32_t>(line), static_cast<uint32_t>(col)});
  }
}

// A fresh compiler is used per script, so nothing carries over from one call to the next, even
// after an error that left the parser state switched.
TCompileResult CompileScript(const std::string& source, const std::string& fileName, const TNativeDeclarations& decls) {
  TCompiler c(source, fileName, decls);
  return c.Run();
}

}  // namespace orvo::pascal
