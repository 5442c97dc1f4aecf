// The compiler's inner parts: types, symbols, expression trees and the
// parser/code generator class. A recursive-descent parser builds a typed tree
// per expression (so constants fold and designators can be loaded, stored or
// referenced) and emits code statement by statement.
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pascal/Bytecode.h"
#include "pascal/CompileError.h"
#include "pascal/Compiler.h"
#include "pascal/DebugInfo.h"
#include "pascal/Scanner.h"

namespace orvo::pascal {

enum class TKind { Void, Int, Bool, Char, Enum, Str, Dbl, Set, StaticArray, DynArray, Record, Class, ProcType, Nil,
                   ArrayConst, AnyArray };

struct TType;
struct TParam {
  std::string name;
  TType* type = nullptr;
  bool isVar = false;
  bool isConst = false;
};
struct TSignature {
  std::vector<TParam> params;
  TType* result = nullptr;  // nullptr: a procedure
};
struct TField {
  std::string name, upper;
  TType* type;
};
struct TClassInfo;

struct TType {
  TKind kind = TKind::Void;
  std::string name;
  uint32_t width = kWidthI32;  // Int
  int64_t low = 0, high = 0;   // ordinals; static array bounds
  TType* elem = nullptr;       // arrays, set base
  std::vector<TField> fields;  // records
  std::vector<std::string> enumNames;
  int32_t shape = -1;          // records and static arrays
  TSignature sig;              // procedure types
  bool ofObject = false;
  TClassInfo* cls = nullptr;   // classes
};

struct TPropInfo {
  std::string name;
  TType* type;
  std::vector<TType*> indexTypes;
  bool canRead, canWrite;
};
struct TMethodInfo {
  std::string name;
  TSignature sig;
};
struct TClassInfo {
  std::string name, upper;
  TClassInfo* parent = nullptr;
  std::map<std::string, TPropInfo> props;
  std::map<std::string, TMethodInfo> methods;
  std::string defaultProp;  // upper-case name
  TType* type = nullptr;
  std::map<std::string, TMethodInfo> ctors;  // constructors (result: the class)
  bool isException = false;  // Exception and the classes derived from it
};

struct TConstVal {
  TType* type = nullptr;
  int64_t i = 0;
  double d = 0;
  std::string s;
  uint64_t set[4] = {0, 0, 0, 0};
};

enum class TSymKind { Const, Type, Global, Local, Proc, Import, Intrinsic };

struct TSymbol {
  TSymbol(TSymKind k = TSymKind::Const, std::string n = {}) : kind(k), name(std::move(n)) {}
  TSymKind kind;
  std::string name;
  TType* type = nullptr;      // variables, constants, types
  TConstVal value;            // constants
  uint32_t index = 0;         // slot, procedure, import or intrinsic number
  bool isVarParam = false;    // locals holding a reference
  uint32_t varId = 0;         // variables: who they are, across nested routines (0: a temporary)
  bool inherited = false;     // in a nested routine: seen from the enclosing routine (may be shadowed)
  bool readOnly = false;      // typed constants (arrays): globals that cannot be assigned
};

// A user procedure as the compiler knows it.
struct TProcInfo {
  std::string name;
  TSignature sig;
  bool defined = false;
  bool forward = false;
  int line = 0, col = 0;
  // A nested routine's hidden var parameters (after the declared ones): the
  // variables of the enclosing routines, which every call passes by reference.
  std::vector<TSymbol> hidden;
  std::string outer;  // the enclosing routine (empty at the top level)
};

// Expression trees. Designators (names, fields, elements, properties) can be
// loaded, stored or referenced; everything else only loaded.
enum class TNodeKind { Const, Local, Global, Field, Index, StrIndex, Prop, Call, CallImport, CallValue, CallMethod,
                       Unary, Binary, Convert, SetCtor, ArrayCtor, ProcRef, Intrinsic, ObjNil };

struct TNode {
  TNodeKind kind;
  TType* type = nullptr;
  int line = 0, col = 0;
  TConstVal cval;                       // Const
  uint32_t index = 0;                   // slot, field, procedure, import, member, op
  bool isVarParam = false;              // Local holding a reference
  uint32_t op = 0;                      // Unary/Binary/Convert: the operation
  std::vector<std::unique_ptr<TNode>> kids;  // operands, base, index, arguments
  std::vector<uint8_t> varArgs;         // calls: 1 where the argument is passed by reference
  int64_t low = 0;                      // Index: the low bound to subtract
  uint32_t member2 = 0;                 // Prop: the set member index
  bool hasSetter = false, hasGetter = false;
  bool fresh = false;                   // a new value (call result): no copy needed
  bool readOnly = false;                // Global: a typed constant
  int height = 1;                       // of the tree below, bounded so code generation cannot recurse too deep
};
using TNodeP = std::unique_ptr<TNode>;

// Whether a designator names (a part of) a typed constant.
inline bool IsReadOnlyDesignator(const TNode* n) {
  while ((n->kind == TNodeKind::Field || n->kind == TNodeKind::Index || n->kind == TNodeKind::StrIndex) && !n->kids.empty())
    n = n->kids[0].get();
  return n->kind == TNodeKind::Global && n->readOnly;
}

enum TBinOp : uint32_t { kOpAdd, kOpSub, kOpMul, kOpDivide, kOpDiv, kOpMod, kOpAnd, kOpOr, kOpXor, kOpShl, kOpShr,
                         kOpEq, kOpNe, kOpLt, kOpLe, kOpGt, kOpGe, kOpIn, kOpAndThen, kOpOrElse };
enum TUnOp : uint32_t { kOpNeg, kOpNot };
enum TConvOp : uint32_t { kConvIntToDbl, kConvCharToStr, kConvWrap, kConvNone, kConvClass, kConvIs,
                          kConvExcNew,   // message -> exception object; index: the class-chain constant
                          kConvObjInfo,  // object -> index 0: message, 1: class name
                          kConvExcCur }; // -> the exception being handled

class TCompiler {
public:
  TCompiler(const std::string& source, const std::string& fileName, const TNativeDeclarations& decls);
  TCompileResult Run();

private:
  // --- tokens
  void NextToken();
  bool Is(TTok t) const { return tok_.kind == t; }
  bool Accept(TTok t);
  void Expect(TTok t);
  std::string ExpectIdent();
  [[noreturn]] void Error(const std::string& msg);
  [[noreturn]] void ErrorAt(int line, int col, const std::string& msg);

  // --- declarations (CompileDecl.cpp)
  void CompileUnit(TScanner& scanner, bool prelude);
  void ParseConstSection();
  void ParseTypeSection();
  void ParseVarSection(bool global);
  void ParseProcedure(bool isFunction);
  void ParseSignature(TSignature& sig, bool isFunction);
  TType* ParseType();
  TType* ParseRecordType();
  TType* FindType(const std::string& upper);
  void DeclareImport(const std::string& declText, const std::string& dllText, int line, int col);
  void DeclareNativeText(const std::string& declText);
  void DeclareClassNames(const std::vector<TClassDecl>& classes);
  void DeclareClasses(const std::vector<TClassDecl>& classes);
  TType* TypeFromText(const std::string& text);
  void CompileBody(uint32_t procIndex, TProcInfo& info, const std::map<std::string, TSymbol>* outer = nullptr);
  void ParseNestedProcedure(bool isFunction);
  void EmitHiddenArgs(uint32_t procIndex);
  void DeclareSymbol(const std::string& upper, TSymbol sym);
  TSymbol* Lookup(const std::string& upper);

  // --- types
  TType* NewType(TKind kind, const std::string& name);
  uint32_t InitCode(TType* t);
  uint32_t ShapeOf(TType* t);
  uint8_t TypeCode(TType* t, bool isVar) const;
  bool IsOrdinal(TType* t) const;
  bool IsInt(TType* t) const { return t->kind == TKind::Int; }
  bool SameType(TType* a, TType* b) const;
  bool Assignable(TType* to, TType* from, const TNode* node) const;
  static std::string TypeName(TType* t);

  // --- expressions (CompileExpr.cpp)
  TNodeP ParseExpr();
  // Appends a child, keeping trees shallow enough for the recursive code generator.
  template <class P>
  void AddKid(P& parent, TNodeP kid) {
    if (kid->height + 1 > parent->height) parent->height = kid->height + 1;
    parent->kids.push_back(std::move(kid));
    if (parent->height > 400) Error("Expression too complex");
  }
  TNodeP ParseSimple();
  TNodeP ParseTerm();
  TNodeP ParseFactor();
  TNodeP ParseDesignator();
  TNodeP ParseIdentifier(const TToken& t);
  TNodeP ParseCallArgs(TNodeP callee, const TSignature& sig, int line, int col);
  TNodeP ParseIntrinsic(uint32_t which, int line, int col);
  TNodeP ParseSetCtor(TType* expected);
  TNodeP ParsePostfix(TNodeP base);
  TNodeP MakeBinary(uint32_t op, TNodeP a, TNodeP b, int line, int col);
  TNodeP Coerce(TNodeP n, TType* to, const char* what);
  TNodeP MakeClassCast(TNodeP a, TType* to, int line, int col);
  TNodeP MakeConst(TType* t, int64_t i);
  TNodeP Fold(TNodeP n);
  TConstVal ParseConstExpr(TType* expected = nullptr);
  bool IsDesignator(const TNode* n) const;

  void EmitExpr(const TNode* n);
  void EmitValue(const TNode* n);  // a load that copies value-type aggregates unless fresh
  void EmitRef(const TNode* n);
  void EmitStore(const TNode* target, const TNode* value);
  void EmitCond(const TNode* n, bool jumpIf, std::vector<uint32_t>& patches);
  void EmitArgs(const TNode* call, size_t first);

  // --- statements (CompileStmt.cpp)
  void ParseStatement();
  void ParseCompound();
  void ParseStatementList(TTok end1, TTok end2 = TTok::End);
  void ParseIf();
  void ParseWhile();
  void ParseRepeat();
  void ParseFor();
  void ParseCase();
  void ParseTry();
  void ParseWith();
  void ParseRaise();
  void ParseAssignOrCall();
  TNodeP NewNodeForCall(TNodeP callee);
  TNodeP ParseCondition();
  void EmitLeave(uint32_t targetDepth, std::vector<uint32_t>& patches);
  uint32_t NewTemp(TType* t);
  TClassInfo* NewClassInfo(const std::string& name, TClassInfo* parent);
  TClassInfo* ExceptionClassNamed(const TToken& t);  // the class after "on" / in casts; errors name it
  uint32_t ExceptionChainConst(TClassInfo* cls);
  TNodeP ParseConstructor(TType* cls, int line, int col);
  void CheckEventPrototype(const std::string& upper, const TSignature& sig, int line, int col);
  void ParseTypedArrayConst(TType* t, std::vector<uint32_t>& path, uint32_t global);
  std::map<std::string, std::pair<std::string, TSignature>> events_;  // upper-case name -> declaration text, signature

  // --- emission
  // The current position; taking it (as a jump target or line start) stops
  // the instruction before it from being fused with the next.
  uint32_t Here() {
    barrier_ = static_cast<uint32_t>(code_->code.size());
    return barrier_;
  }
  uint32_t Emit(TOp op, uint32_t a = 0);
  void EmitWord(uint32_t w) { code_->code.push_back(w); }
  void Patch(uint32_t at, uint32_t target);
  void PatchAll(std::vector<uint32_t>& at, uint32_t target);
  void EmitPushInt(int64_t v);
  void EmitPushConst(const TConstVal& v, TType* t);
  void MarkLine(int line, int col);
  uint32_t AddConstant(const TConstant& k);
  uint32_t AddMember(const std::string& cls, const std::string& member, uint8_t kind, uint8_t nargs, bool hasResult);

  TScanner* scanner_ = nullptr;
  TToken tok_;
  TToken prev_;
  std::string file_;
  const std::string& source_;
  const TNativeDeclarations& decls_;

  std::deque<std::unique_ptr<TType>> types_;
  std::deque<std::unique_ptr<TClassInfo>> classes_;
  std::map<std::string, TSymbol> globals_;
  std::map<std::string, TSymbol>* locals_ = nullptr;
  std::deque<TProcInfo> procInfo_;  // a deque: nested routines add to it while an outer one is compiled
  std::vector<TSymbol*> withScopes_;  // (unused placeholder for later with-scopes)

  TScriptCode out_;
  TDebugInfo debug_;
  TProcCode* code_ = nullptr;
  TDebugProc* dbg_ = nullptr;
  std::vector<TDebugVar>* localVars_ = nullptr;
  std::vector<uint32_t>* localInit_ = nullptr;
  uint32_t nparams_ = 0;
  int depth_ = 0;            // operand stack depth at the current position
  uint32_t barrier_ = 0;     // no fusion across this position
  int64_t lastInstr_ = -1;   // where the last instruction begins
  int tryDepth_ = 0;         // try blocks open in the current procedure
  uint32_t curProc_ = 0;
  TProcInfo* curInfo_ = nullptr;
  std::vector<uint32_t> exitPatches_;
  struct TLoop {
    int tryDepth;
    std::vector<uint32_t> breaks, continues;
  };
  std::vector<TLoop> loops_;
  struct TWith {
    uint32_t slot;
    TType* type;
  };
  std::vector<TWith> withs_;
  std::vector<TSymbol> frameVars_;  // every variable the current routine reaches (own and hidden)
  uint32_t nextVarId_ = 1;
  bool inExcept_ = false;
  // Bounds the parser's recursion so hostile source cannot exhaust the stack.
  int nesting_ = 0;
  struct TNestGuard {
    TCompiler& c;
    explicit TNestGuard(TCompiler& compiler) : c(compiler) {
      if (++c.nesting_ > 200) {
        --c.nesting_;
        c.Error("Nesting too deep");
      }
    }
    ~TNestGuard() { --c.nesting_; }
  };
  int lastLine_ = -1;
  // The source line of the expression being emitted; instructions of another
  // line than the last entry's get a continuation entry (kLineContinues).
  int exprLine_ = 0, exprCol_ = 0, posLine_ = -1;
  void EmitExprAt(const TNode* n);

  // Types everybody uses.
  TType *tInteger_, *tInt64_, *tCardinal_, *tByte_, *tWord_, *tShortInt_, *tSmallInt_, *tBoolean_, *tChar_,
      *tString_, *tDouble_, *tVoid_, *tNil_, *tArrayConst_, *tAnyArray_, *tArrayOfString_, *tEmptySet_, *tObject_;
  TType* tException_ = nullptr;  // the root exception class
};

}  // namespace orvo::pascal
