// Expressions: parsing into typed trees with constant folding, and emitting
// loads, stores and references of designators.
#include <cmath>
#include <string>

#include "pascal/CompilerImpl.h"

namespace orvo::pascal {
namespace {

// An intrinsic's symbol carries one of these numbers in its index, and ParseIntrinsic switches on
// it, so whatever declares the symbols has to use the same numbering. kExit, kBreak and kContinue
// are here so that their use inside an expression can be refused with a clear message.
enum TIntrinsic : uint32_t { kLength, kSetLength, kInc, kDec, kLow, kHigh, kOrd, kChr, kSucc, kPred, kAssigned,
                             kGetArrayLength, kSetArrayLength, kExit, kBreak, kContinue, kAbs, kSizeOf,
                             kInclude, kExclude };

// Sets kind, type and position only; op, index, cval and the kids are up to the caller. The type
// pointer may be null: MakeBinary fills it in later, and the pairs inside a set constructor keep
// it null.
TNodeP NewNode(TNodeKind k, TType* t, int line, int col) {
  auto n = std::make_unique<TNode>();
  n->kind = k;
  n->type = t;
  n->line = line;
  n->col = col;
  return n;
}

// Both bounds are inclusive.
bool Fits(int64_t v, const TType* t) { return v >= t->low && v <= t->high; }

}  // namespace

// The node takes the position of the current token, so a caller that has already moved past the
// literal must set line and col itself, as ParseFactor does for integers. The type is stored
// twice, on the node and in cval; Fold reads the one in cval, so code that retypes a constant must
// change both.
TNodeP TCompiler::MakeConst(TType* t, int64_t i) {
  TNodeP n = NewNode(TNodeKind::Const, t, tok_.line, tok_.col);
  n->cval.type = t;
  n->cval.i = i;
  return n;
}

// Tells which nodes stand for storage that can be passed by reference or changed in place.
// Properties (Prop) and string characters (StrIndex) are not among them, so Inc, SetLength and var
// parameters refuse them.
bool TCompiler::IsDesignator(const TNode* n) const {
  return n->kind == TNodeKind::Local || n->kind == TNodeKind::Global || n->kind == TNodeKind::Field ||
         n->kind == TNodeKind::Index;
}

// There is no separate constant grammar: a full expression is parsed and folding must have reduced
// it to one Const node. The position is saved first because by the time the check fails the parser
// stands after the expression.
TConstVal TCompiler::ParseConstExpr(TType* expected) {
  int line = tok_.line, col = tok_.col;
  TNodeP n = ParseExpr();
  // Coercion may come before the Const test because it converts constants in place: integer 3
  // wanted as a Double becomes the constant 3.0 and no Convert node appears. nil is an ObjNil
  // node, not a Const, so it is rejected below.
  if (expected) n = Coerce(std::move(n), expected, "constant");
  if (n->kind != TNodeKind::Const) ErrorAt(line, col, "Constant expression expected");
  return n->cval;
}

// A cast of an object to class type to: an upcast (or nil) needs no code; a
// downcast is checked when it runs ("Invalid typecast").
TNodeP TCompiler::MakeClassCast(TNodeP a, TType* to, int line, int col) {
  // nil counts as an upcast to any class. Otherwise the loop climbs from the object's static class
  // through its parents until it meets the target; a class is found at the first step when cast to
  // itself.
  bool upcast = a->type->kind == TKind::Nil;
  for (TClassInfo* c = a->type->cls; c && !upcast; c = c->parent) upcast = c == to->cls;
  // Only the static type changes here; the same node is handed back, so its kind, and with it
  // IsDesignator, stays as it was.
  if (upcast) {
    a->type = to;
    return a;
  }
  TNodeP n = NewNode(TNodeKind::Convert, to, line, col);
  n->op = kConvClass;
  // In this file AddMember's third argument says what is wanted of the class: 0 reads a property,
  // 1 writes one, 2 calls a method, 3 names the class itself, 4 calls a constructor and 5 frees
  // the object. The fourth is the number of arguments or indexes, the last whether a value comes
  // back.
  n->index = AddMember(to->cls->upper, "", 3, 0, false);
  AddKid(n, std::move(a));
  return n;
}

// expr = simple [ relop simple ]
TNodeP TCompiler::ParseExpr() {
  // All relational operators share this lowest level and group to the left, so 1 < 2 = True is
  // read as (1 < 2) = True. The result so far stays in a and becomes the left operand of the next
  // operator.
  TNodeP a = ParseSimple();
  for (;;) {
    uint32_t op;
    switch (tok_.kind) {
      case TTok::Eq: op = kOpEq; break;
      case TTok::Ne: op = kOpNe; break;
      case TTok::Lt: op = kOpLt; break;
      case TTok::Le: op = kOpLe; break;
      case TTok::Gt: op = kOpGt; break;
      case TTok::Ge: op = kOpGe; break;
      case TTok::KIn: op = kOpIn; break;
      case TTok::KIs: {
        // expr "is" ClassName
        int line = tok_.line, col = tok_.col;
        // The operator's position was saved before this step, so that a wrong left operand is
        // reported at "is" and not at the class name.
        NextToken();
        // FindType is asked only for an identifier. The next line relies on Error not returning,
        // since t is used right after it and would be null.
        TType* t = Is(TTok::Ident) ? FindType(tok_.upper) : nullptr;
        if (!t || t->kind != TKind::Class) Error("Class type expected");
        NextToken();
        if (a->type->kind != TKind::Class && a->type->kind != TKind::Nil) ErrorAt(line, col, "Object expected");
        TNodeP n = NewNode(TNodeKind::Convert, tBoolean_, line, col);
        n->op = kConvIs;
        n->index = AddMember(t->cls->upper, "", 3, 0, false);
        AddKid(n, std::move(a));
        a = std::move(n);
        continue;
      }
      default: return a;
    }
    // Type errors of a binary operator are reported at the operator, so its position must be read
    // before NextToken replaces tok_.
    int line = tok_.line, col = tok_.col;
    NextToken();
    TNodeP b = ParseSimple();
    a = MakeBinary(op, std::move(a), std::move(b), line, col);
  }
}

// simple = [ "+" | "-" ] term { ( "+" | "-" | "or" | "xor" ) term }
TNodeP TCompiler::ParseSimple() {
  TNodeP a;
  int line = tok_.line, col = tok_.col;
  // The sign applies to the whole first term, not just its first factor: -a * b is -(a * b), and
  // -a + b is (-a) + b because the loop below handles the plus.
  if (Accept(TTok::Minus)) {
    TNodeP t = ParseTerm();
    if (t->type->kind != TKind::Int && t->type->kind != TKind::Dbl) ErrorAt(line, col, "Operator not applicable to this operand type");
    a = NewNode(TNodeKind::Unary, t->type, line, col);
    a->op = kOpNeg;
    AddKid(a, std::move(t));
    // Must happen before Fold, which wraps the result to this type's width. Negating Byte(200)
    // gives -200 as an Integer; left as a Byte it would wrap to 56. 64-bit operands keep their
    // type.
    if (a->type->kind == TKind::Int && a->type->width != kWidthI64) a->type = tInteger_;
    a = Fold(std::move(a));
  } else {
    // A leading plus is skipped without a node and without a check of the operand's type.
    Accept(TTok::Plus);
    a = ParseTerm();
  }
  for (;;) {
    uint32_t op;
    switch (tok_.kind) {
      case TTok::Plus: op = kOpAdd; break;
      case TTok::Minus: op = kOpSub; break;
      case TTok::KOr: op = kOpOr; break;
      case TTok::KXor: op = kOpXor; break;
      default: return a;
    }
    line = tok_.line;
    col = tok_.col;
    NextToken();
    // ParseTerm reads a full term first, so multiplication binds tighter; feeding the result back
    // into a makes 10 - 3 - 2 come out as (10 - 3) - 2 = 5.
    a = MakeBinary(op, std::move(a), ParseTerm(), line, col);
  }
}

// term = factor { ( "*" | "/" | "div" | "mod" | "and" | "shl" | "shr" ) factor }
TNodeP TCompiler::ParseTerm() {
  // Same pattern as ParseSimple one level down. The operators here include "and", the shifts and
  // "as", so a + b shl 2 is read as a + (b shl 2).
  TNodeP a = ParseFactor();
  for (;;) {
    uint32_t op;
    switch (tok_.kind) {
      case TTok::Star: op = kOpMul; break;
      case TTok::Slash: op = kOpDivide; break;
      case TTok::KDiv: op = kOpDiv; break;
      case TTok::KMod: op = kOpMod; break;
      case TTok::KAnd: op = kOpAnd; break;
      case TTok::KShl: op = kOpShl; break;
      case TTok::KShr: op = kOpShr; break;
      case TTok::KAs: {
        // expr "as" ClassName: a checked class cast, like ClassName(expr)
        int line = tok_.line, col = tok_.col;
        NextToken();
        TType* t = Is(TTok::Ident) ? FindType(tok_.upper) : nullptr;
        if (!t || t->kind != TKind::Class) Error("Class type expected");
        NextToken();
        if (a->type->kind != TKind::Class && a->type->kind != TKind::Nil) ErrorAt(line, col, "Object expected");
        // The result goes back into the operator loop, not through ParsePostfix, so reaching a
        // member of it takes parentheses: (x as TFoo).Bar.
        a = MakeClassCast(std::move(a), t, line, col);
        continue;
      }
      default: return a;
    }
    int line = tok_.line, col = tok_.col;
    NextToken();
    a = MakeBinary(op, std::move(a), ParseFactor(), line, col);
  }
}

// factor = number | string | "nil" | "(" expr ")" | "not" factor | "@" ident | set | designator
TNodeP TCompiler::ParseFactor() {
  // ParseFactor calls itself for "not" and comes back through ParseExpr for parentheses, sets and
  // arguments, so the guard lives for the whole call and covers every path out of it, errors
  // included.
  TNestGuard guard(*this);
  int line = tok_.line, col = tok_.col;
  switch (tok_.kind) {
    case TTok::Int: {
      int64_t v = tok_.ival;
      NextToken();
      // A literal is an Integer if it fits and an Int64 if not. The token is positive here, since
      // a minus sign is handled by ParseSimple.
      TNodeP n = MakeConst(Fits(v, tInteger_) ? tInteger_ : tInt64_, v);
      n->line = line;  // errors about the number point at it
      n->col = col;
      return n;
    }
    case TTok::Real: {
      TNodeP n = NewNode(TNodeKind::Const, tDouble_, line, col);
      n->cval.type = tDouble_;
      n->cval.d = tok_.dval;
      NextToken();
      return n;
    }
    case TTok::Str: {
      TNodeP n;
      // A one-character literal is a Char, not a String; Coerce turns it into a String where one
      // is wanted. The empty literal has size 0 and so is a String. The cast to unsigned char
      // keeps codes above 127 positive, which set elements and comparisons depend on.
      if (tok_.text.size() == 1) {
        n = MakeConst(tChar_, static_cast<unsigned char>(tok_.text[0]));
      } else {
        n = NewNode(TNodeKind::Const, tString_, line, col);
        n->cval.type = tString_;
        n->cval.s = tok_.text;
      }
      NextToken();
      return n;
    }
    case TTok::KNil: {
      NextToken();
      // nil starts with a type of its own; Coerce later gives the node the class, procedure or
      // dynamic array type that the context asks for.
      TNodeP n = NewNode(TNodeKind::ObjNil, tNil_, line, col);
      return n;
    }
    case TTok::LParen: {
      NextToken();
      TNodeP n = ParseExpr();
      Expect(TTok::RParen);
      // The inner expression may be followed by a member, an index or a call, as in (x as
      // TFoo).Bar.
      return ParsePostfix(std::move(n));
    }
    case TTok::KNot: {
      NextToken();
      // Takes a single factor, so "not a and b" means (not a) and b. For integers the operator
      // flips bits and keeps the operand's type: not Byte(5) folds to 250.
      TNodeP a = ParseFactor();
      if (a->type->kind != TKind::Bool && a->type->kind != TKind::Int) ErrorAt(line, col, "Operator not applicable to this operand type");
      TNodeP n = NewNode(TNodeKind::Unary, a->type, line, col);
      n->op = kOpNot;
      AddKid(n, std::move(a));
      return Fold(std::move(n));
    }
    case TTok::At: {
      NextToken();
      // Copied because ExpectIdent moves tok_ on, while the name and position are still needed for
      // the lookup and the messages.
      TToken id = tok_;
      ExpectIdent();
      TSymbol* s = Lookup(id.upper);
      if (!s || s->kind != TSymKind::Proc) ErrorAt(id.line, id.col, "Procedure expected after '@'");
      if (!procInfo_[s->index].outer.empty()) ErrorAt(id.line, id.col, "A nested routine cannot be a procedure value");
      // Each use of "@" makes its own unnamed type holding the routine's signature. That works
      // because Coerce compares procedure types by signature rather than by identity.
      TType* t = NewType(TKind::ProcType, "");
      t->sig = procInfo_[s->index].sig;
      TNodeP n = NewNode(TNodeKind::ProcRef, t, line, col);
      n->index = s->index;
      return n;
    }
    case TTok::LBrack: return ParseSetCtor(nullptr);
    case TTok::Ident: return ParseDesignator();
    default: Error(std::string("Expression expected but ") + TokenText(tok_.kind) + " found");
  }
}

// set = "[" [ expr [ ".." expr ] { "," expr [ ".." expr ] } ] "]"
TNodeP TCompiler::ParseSetCtor(TType* expected) {
  int line = tok_.line, col = tok_.col;
  // Each element becomes a small SetCtor node with one kid for a single value or two for a range,
  // and these are the kids of the outer node. If all bounds turn out constant, the tree is
  // replaced by one Const at the end.
  Expect(TTok::LBrack);
  TNodeP n = NewNode(TNodeKind::SetCtor, tEmptySet_, line, col);
  TType* elemType = nullptr;
  bool allConst = true;
  if (!Is(TTok::RBrack)) {
    do {
      TNodeP a = ParseExpr();
      TNodeP b;
      if (Accept(TTok::DotDot)) b = ParseExpr();
      for (TNode* e : {a.get(), b.get()}) {
        if (!e) continue;
        if (!IsOrdinal(e->type)) ErrorAt(e->line, e->col, "Ordinal type required");
        // The first element decides the element type of the whole set; later ones only have to be
        // ordinal.
        if (!elemType) elemType = e->type;
        if (e->kind != TNodeKind::Const) allConst = false;
        else if (e->cval.i < 0 || e->cval.i > 255) ErrorAt(e->line, e->col, "Set element out of range 0..255");
      }
      TNodeP pair = NewNode(TNodeKind::SetCtor, nullptr, a->line, a->col);
      AddKid(pair, std::move(a));
      if (b) AddKid(pair, std::move(b));
      AddKid(n, std::move(pair));
    } while (Accept(TTok::Comma));
  }
  Expect(TTok::RBrack);
  // Without elements the node keeps tEmptySet_, which Coerce and MakeBinary let adapt to whatever
  // set type stands on the other side.
  if (elemType) {
    TType* st = NewType(TKind::Set, "");
    st->elem = elemType;
    n->type = st;
  }
  (void)expected;
  // An empty set gets here too, as allConst is never cleared, and becomes a constant with no bits
  // set.
  if (allConst) {
    TNodeP c = NewNode(TNodeKind::Const, n->type, line, col);
    c->cval.type = n->type;
    for (auto& pair : n->kids) {
      int64_t lo = pair->kids[0]->cval.i, hi = pair->kids.size() > 1 ? pair->kids[1]->cval.i : lo;
      // Element v is bit v mod 64 of word v div 64, so 70 is bit 6 of word 1, and [1, 3..5] sets
      // word 0 to 2 + 8 + 16 + 32 = 58. The range check above keeps the word number within 0..3. A
      // range such as 5..3 adds nothing.
      for (int64_t v = lo; v <= hi; ++v) c->cval.set[v >> 6] |= 1ull << (v & 63);
    }
    return c;
  }
  return n;
}

TNodeP TCompiler::ParseDesignator() {
  // A copy, because NextToken overwrites tok_. ParseIdentifier is entered with the identifier
  // already consumed, so that it can look at the following token to tell a cast, a constructor or
  // an assignment to the function's name apart.
  TToken t = tok_;
  NextToken();
  return ParsePostfix(ParseIdentifier(t));
}

TNodeP TCompiler::ParseIdentifier(const TToken& t) {
  // with-scopes: fields of the records (and members of the objects) named by enclosing "with"
  for (size_t w = withs_.size(); w-- > 0;) {
    // Scopes are searched from the innermost "with" outward, and before Lookup, so a field or
    // member hides a variable, routine or type of the same name.
    TType* wt = withs_[w].type;
    if (wt->kind == TKind::Record) {
      for (size_t i = 0; i < wt->fields.size(); ++i) {
        if (wt->fields[i].upper != t.upper) continue;
        TNodeP base = NewNode(TNodeKind::Local, wt, t.line, t.col);
        // The value named by "with" lives in a local slot, so the field is built as a Field node
        // over that Local. It remains a designator and can be assigned or passed as a var
        // parameter.
        base->index = withs_[w].slot;
        TNodeP f = NewNode(TNodeKind::Field, wt->fields[i].type, t.line, t.col);
        f->index = static_cast<uint32_t>(i);
        AddKid(f, std::move(base));
        return f;
      }
    } else if (wt->kind == TKind::Class) {
      // Climbs from the object's class to its ancestors, so the nearest declaration of a name
      // wins; within one class a property is preferred to a method.
      for (TClassInfo* c = wt->cls; c; c = c->parent) {
        if (c->props.count(t.upper) || c->methods.count(t.upper)) {
          TNodeP base = NewNode(TNodeKind::Local, wt, t.line, t.col);
          base->index = withs_[w].slot;
          // re-enter the member path as "base.member"
          TToken save = tok_;
          (void)save;
          TNodeP dot = NewNode(TNodeKind::Local, wt, t.line, t.col);
          dot->index = withs_[w].slot;
          // Build through ParsePostfix's member logic by faking the member token.
          TType* ct = wt;
          TClassInfo* owner = c;
          if (owner->props.count(t.upper)) {
            const TPropInfo& pi = owner->props.at(t.upper);
            if (!pi.indexTypes.empty()) ErrorAt(t.line, t.col, "Indexed properties need an index");
            TNodeP p = NewNode(TNodeKind::Prop, pi.type, t.line, t.col);
            AddKid(p, std::move(dot));
            // A Prop node carries both accessors, the getter in index and the setter in member2,
            // because the parser does not know yet whether the property will be read or assigned.
            if (pi.canRead) { p->hasGetter = true; p->index = AddMember(ct->cls->upper, t.upper, 0, 0, true); }
            if (pi.canWrite) { p->hasSetter = true; p->member2 = AddMember(ct->cls->upper, t.upper, 1, 0, false); }
            return p;
          }
          const TMethodInfo& mi = owner->methods.at(t.upper);
          TNodeP call = NewNode(TNodeKind::CallMethod, mi.sig.result ? mi.sig.result : tVoid_, t.line, t.col);
          // The object has to be the first kid before ParseCallArgs appends the arguments after
          // it.
          AddKid(call, std::move(dot));
          call->index = AddMember(ct->cls->upper, t.upper, 2, static_cast<uint8_t>(mi.sig.params.size()), mi.sig.result != nullptr);
          return ParseCallArgs(std::move(call), mi.sig, t.line, t.col);
        }
      }
    }
  }
  TSymbol* s = Lookup(t.upper);
  if (!s) ErrorAt(t.line, t.col, "Unknown identifier '" + t.text + "'");
  switch (s->kind) {
    case TSymKind::Const: {
      TNodeP n = NewNode(TNodeKind::Const, s->type, t.line, t.col);
      // The whole value is copied into the node, so later folding and retyping change the node and
      // not the declared constant.
      n->cval = s->value;
      return n;
    }
    case TSymKind::Type: {
      // A type name in an expression is either the start of a constructor call, when a class is
      // followed by a dot, or a typecast, which needs the parenthesis.
      if (Is(TTok::Dot) && s->type->kind == TKind::Class) return ParseConstructor(s->type, t.line, t.col);
      if (!Is(TTok::LParen)) ErrorAt(t.line, t.col, "'(' expected after type name");
      NextToken();
      TNodeP a = ParseExpr();
      Expect(TTok::RParen);
      TType* to = s->type;
      TType* from = a->type;
      if (IsOrdinal(to) && IsOrdinal(from)) {
        if (a->kind == TNodeKind::Const) {
          // An explicit cast of a constant wraps instead of failing: Byte(300) is 300 - 256 = 44,
          // whereas Coerce rejects 300 for a Byte. Enumerations use the 64-bit width, which leaves
          // the ordinal value as it is.
          a->cval.i = WrapTo(a->cval.i, to->kind == TKind::Enum ? kWidthI64 : to->width);
          a->type = a->cval.type = to;
          return a;
        }
        TNodeP n = NewNode(TNodeKind::Convert, to, t.line, t.col);
        // The same wrap done when the program runs; index holds the target width.
        n->op = kConvWrap;
        n->index = to->kind == TKind::Enum ? kWidthI64 : to->width;
        AddKid(n, std::move(a));
        return n;
      }
      if (to->kind == TKind::Class && (from->kind == TKind::Class || from->kind == TKind::Nil))
        return MakeClassCast(std::move(a), to, t.line, t.col);
      if (to->kind == TKind::Str && (from->kind == TKind::Str || from->kind == TKind::Char)) return Coerce(std::move(a), to, "typecast");
      if (to->kind == TKind::Dbl && (from->kind == TKind::Int || from->kind == TKind::Dbl)) return Coerce(std::move(a), to, "typecast");
      // Reached for types without a rule above, for example a record cast to its own type, where
      // the value passes through unchanged.
      if (SameType(to, from)) return a;
      ErrorAt(t.line, t.col, "Invalid typecast");
    }
    case TSymKind::Local: {
      TNodeP n = NewNode(TNodeKind::Local, s->type, t.line, t.col);
      n->index = s->index;
      n->isVarParam = s->isVarParam;
      return n;
    }
    case TSymKind::Global: {
      TNodeP n = NewNode(TNodeKind::Global, s->type, t.line, t.col);
      n->index = s->index;
      n->readOnly = s->readOnly;
      return n;
    }
    case TSymKind::Proc: {
      const TProcInfo& pi = procInfo_[s->index];
      // Inside a function its own name followed by ":=" means the result variable, whose slot
      // comes right after the parameters. Anywhere else, such as in Fact(n - 1) within Fact, the
      // name is a call.
      if (curInfo_ == &pi && pi.sig.result && Is(TTok::Assign)) {
        TNodeP n = NewNode(TNodeKind::Local, pi.sig.result, t.line, t.col);
        n->index = nparams_;
        return n;
      }
      TNodeP call = NewNode(TNodeKind::Call, pi.sig.result ? pi.sig.result : tVoid_, t.line, t.col);
      call->index = s->index;
      call->fresh = true;
      return ParseCallArgs(std::move(call), pi.sig, t.line, t.col);
    }
    case TSymKind::Import: {
      // An import keeps its signature in the symbol's type, unlike a script routine, whose
      // signature is in procInfo_.
      const TSignature& sig = s->type->sig;
      TNodeP call = NewNode(TNodeKind::CallImport, sig.result ? sig.result : tVoid_, t.line, t.col);
      call->index = s->index;
      call->fresh = true;
      call = ParseCallArgs(std::move(call), sig, t.line, t.col);
      // Only imports with a DLL name take this path. Testing the kids by position is right because
      // a CallImport has no object kid: kid i, varArgs[i] and parameter i belong together.
      if (!out_.imports[s->index].dll.empty()) {
        // A DLL gets a string variable's own characters (a buffer it may fill),
        // so the variable is passed by reference; the runtime makes it unique first.
        for (size_t i = 0; i < sig.params.size() && i < call->kids.size(); ++i) {
          // Looks at the argument after coercion. A Char turned into a String is then a Convert or
          // Const node and no designator, so it stays an ordinary value argument.
          const TNode* k = call->kids[i].get();
          if (!sig.params[i].isVar && sig.params[i].type->kind == TKind::Str && k->type->kind == TKind::Str &&
              IsDesignator(k) && !IsReadOnlyDesignator(k))
            call->varArgs[i] = 1;
        }
      }
      return call;
    }
    case TSymKind::Intrinsic: return ParseIntrinsic(s->index, t.line, t.col);
  }
  // Symbol kinds without a case above end here with the same message as an unknown name.
  ErrorAt(t.line, t.col, "Unknown identifier '" + t.text + "'");
}

// constructor = ClassName "." ident [ args ]
// Exception classes: EFoo.Create(Msg) makes an exception object; engine
// classes: the constructor the class (or its nearest ancestor) declares.
TNodeP TCompiler::ParseConstructor(TType* cls, int line, int col) {
  // Called with the dot as the current token, the class name being consumed already.
  Expect(TTok::Dot);
  TToken m = tok_;
  ExpectIdent();
  if (cls->cls->isException) {
    TNodeP msg;
    if (m.upper == "CREATEFMT") {
      // EFoo.CreateFmt(Fmt, [Args]): the message as Format makes it
      TSymbol* format = Lookup("FORMAT");
      // Format is found by an ordinary lookup, so CreateFmt works only where that name is visible
      // and denotes an import; a script routine called Format makes this fail.
      if (!format || format->kind != TSymKind::Import) ErrorAt(m.line, m.col, "Format is not available");
      const TSignature& sig = format->type->sig;
      TNodeP call = NewNode(TNodeKind::CallImport, sig.result ? sig.result : tVoid_, m.line, m.col);
      call->index = format->index;
      call->fresh = true;
      // The arguments go through ParseCallArgs like those of any Format call, so the format string
      // and the bracketed list are checked against its signature.
      msg = Coerce(ParseCallArgs(std::move(call), sig, m.line, m.col), tString_, "message");
    } else {
      if (m.upper != "CREATE") ErrorAt(m.line, m.col, "Unknown constructor '" + m.text + "' of " + cls->name);
      Expect(TTok::LParen);
      msg = Coerce(ParseExpr(), tString_, "message");
      Expect(TTok::RParen);
    }
    TNodeP n = NewNode(TNodeKind::Convert, cls, line, col);
    n->op = kConvExcNew;
    n->index = ExceptionChainConst(cls->cls);
    n->fresh = true;
    AddKid(n, std::move(msg));
    return n;
  }
  // Starts at the named class and stops at the first one that declares the constructor.
  TClassInfo* owner = nullptr;
  for (TClassInfo* c = cls->cls; c && !owner; c = c->parent)
    if (c->ctors.count(m.upper)) owner = c;
  if (!owner) ErrorAt(m.line, m.col, "Unknown constructor '" + m.text + "' of " + cls->name);
  // A copy of the signature, since the result is replaced: an inherited constructor must yield the
  // class written in the source, not the ancestor that declares it. The member below is registered
  // under the named class for the same reason.
  TSignature sig = owner->ctors.at(m.upper).sig;
  sig.result = cls;
  TNodeP call = NewNode(TNodeKind::CallMethod, cls, m.line, m.col);
  // There is no object yet, so nil fills the first kid. This keeps the layout of other CallMethod
  // nodes, with arguments from kid 1 on.
  AddKid(call, NewNode(TNodeKind::ObjNil, tNil_, line, col));
  call->index = AddMember(cls->cls->upper, m.upper, 4, static_cast<uint8_t>(sig.params.size()), true);
  call->fresh = true;
  return ParseCallArgs(std::move(call), sig, m.line, m.col);
}

// args = [ "(" [ expr { "," expr } ] ")" ]
TNodeP TCompiler::ParseCallArgs(TNodeP call, const TSignature& sig, int line, int col) {
  // Arguments are collected first, then counted, then matched to the parameters, so a wrong count
  // is reported before any type mismatch. Without parentheses the list is empty, which is how a
  // call without parameters may be written.
  std::vector<TNodeP> args;
  if (Accept(TTok::LParen)) {
    if (!Is(TTok::RParen)) {
      do {
        size_t i = args.size();
        // The parameter type decides what a bracket means. For an array parameter it opens a list
        // of values; otherwise ParseExpr reads it as a set.
        if (i < sig.params.size() && Is(TTok::LBrack) &&
            (sig.params[i].type->kind == TKind::ArrayConst || sig.params[i].type->kind == TKind::DynArray)) {
          // an open array constructor: [a, b, c]
          int l = tok_.line, c = tok_.col;
          NextToken();
          TNodeP arr = NewNode(TNodeKind::ArrayCtor, sig.params[i].type, l, c);
          if (!Is(TTok::RBrack)) {
            do {
              TNodeP e = ParseExpr();
              // For a dynamic array the elements must convert to its element type. An ArrayConst
              // list may mix types, so its elements keep their own, except that a Char becomes a
              // String.
              if (sig.params[i].type->kind == TKind::DynArray) e = Coerce(std::move(e), sig.params[i].type->elem, "array element");
              else if (e->type->kind == TKind::Char) e = Coerce(std::move(e), tString_, "array element");
              AddKid(arr, std::move(e));
            } while (Accept(TTok::Comma));
          }
          Expect(TTok::RBrack);
          arr->fresh = true;
          args.push_back(std::move(arr));
        } else {
          args.push_back(ParseExpr());
        }
      } while (Accept(TTok::Comma));
    }
    Expect(TTok::RParen);
  }
  if (args.size() != sig.params.size())
    ErrorAt(line, col, args.size() < sig.params.size() ? "Not enough actual parameters" : "Too many actual parameters");
  for (size_t i = 0; i < args.size(); ++i) {
    const TParam& p = sig.params[i];
    // A var parameter needs real storage and an exactly matching type, as the callee works on the
    // caller's variable and no converted copy can stand in. Passing a Byte variable for a var
    // Integer is an error. The one relaxation is AnyArray, which takes any dynamic array.
    if (p.isVar) {
      if (!IsDesignator(args[i].get()) || IsReadOnlyDesignator(args[i].get()))
        ErrorAt(args[i]->line, args[i]->col, "Variable required");
      if (!SameType(p.type, args[i]->type) && !(p.type->kind == TKind::AnyArray && args[i]->type->kind == TKind::DynArray))
        ErrorAt(args[i]->line, args[i]->col, "Types of actual and formal var parameters must be identical");
      call->varArgs.push_back(1);
      AddKid(call, std::move(args[i]));
    } else {
      // varArgs has one entry per parameter and none for the object of a method call. In a
      // CallMethod node entry i therefore describes kid i + 1, in the other calls kid i.
      call->varArgs.push_back(0);
      // The word "parameter" is more than a label: Coerce compares it to decide whether a static
      // array may be passed to an open array, so it must not be reworded.
      AddKid(call, Coerce(std::move(args[i]), p.type, "parameter"));
    }
  }
  return call;
}

// Each round wraps the current tree in one more node and tries again: r.items[2].name becomes a
// Field over an Index over a Field over r. The loop ends at the first token that cannot continue a
// designator.
TNodeP TCompiler::ParsePostfix(TNodeP base) {
  for (;;) {
    int line = tok_.line, col = tok_.col;
    if (Accept(TTok::Dot)) {
      TToken m = tok_;
      ExpectIdent();
      TType* bt = base->type;
      if (bt->kind == TKind::Record) {
        bool found = false;
        for (size_t i = 0; i < bt->fields.size(); ++i) {
          if (bt->fields[i].upper != m.upper) continue;
          TNodeP f = NewNode(TNodeKind::Field, bt->fields[i].type, m.line, m.col);
          f->index = static_cast<uint32_t>(i);
          // The old base moves into the new node before base is replaced; the other order would
          // lose the tree built so far.
          AddKid(f, std::move(base));
          base = std::move(f);
          found = true;
          break;
        }
        if (!found) ErrorAt(m.line, m.col, "Unknown field '" + m.text + "'");
        continue;
      }
      if (bt->kind == TKind::Class) {
        TClassInfo* owner = nullptr;
        for (TClassInfo* c = bt->cls; c && !owner; c = c->parent)
          if (c->props.count(m.upper) || c->methods.count(m.upper)) owner = c;
        // Free, ClassName and Message are built in only while no class in the chain declares a
        // member of that name; a declared one takes precedence.
        if (!owner && m.upper == "FREE") {
          // Obj.Free: the runtime asks the object's class to free it
          TNodeP call = NewNode(TNodeKind::CallMethod, tVoid_, m.line, m.col);
          AddKid(call, std::move(base));
          call->index = AddMember(bt->cls->upper, "FREE", 5, 0, false);
          if (Accept(TTok::LParen)) Expect(TTok::RParen);
          base = std::move(call);
          continue;
        }
        if (!owner && (m.upper == "CLASSNAME" || (m.upper == "MESSAGE" && bt->cls->isException))) {
          TNodeP n = NewNode(TNodeKind::Convert, tString_, m.line, m.col);
          n->op = kConvObjInfo;
          // Selects what is asked of the object: 0 is the exception message, 1 the class name.
          // Message is offered for exception classes only.
          n->index = m.upper == "MESSAGE" ? 0 : 1;
          n->fresh = true;
          AddKid(n, std::move(base));
          base = std::move(n);
          continue;
        }
        if (!owner) ErrorAt(m.line, m.col, "Unknown member '" + m.text + "' of " + bt->name);
        if (owner->props.count(m.upper)) {
          const TPropInfo& pi = owner->props.at(m.upper);
          TNodeP p = NewNode(TNodeKind::Prop, pi.type, m.line, m.col);
          // Kid 0 is the object and the index values follow in declaration order, each converted
          // to the type the property declares.
          AddKid(p, std::move(base));
          if (!pi.indexTypes.empty()) {
            Expect(TTok::LBrack);
            for (size_t k = 0; k < pi.indexTypes.size(); ++k) {
              if (k) Expect(TTok::Comma);
              AddKid(p, Coerce(ParseExpr(), pi.indexTypes[k], "index"));
            }
            Expect(TTok::RBrack);
          }
          // Counts the index values only; for the setter the assigned value is not included.
          uint8_t nidx = static_cast<uint8_t>(pi.indexTypes.size());
          if (pi.canRead) { p->hasGetter = true; p->index = AddMember(owner->upper, m.upper, 0, nidx, true); }
          if (pi.canWrite) { p->hasSetter = true; p->member2 = AddMember(owner->upper, m.upper, 1, nidx, false); }
          base = std::move(p);
          continue;
        }
        const TMethodInfo& mi = owner->methods.at(m.upper);
        TNodeP call = NewNode(TNodeKind::CallMethod, mi.sig.result ? mi.sig.result : tVoid_, m.line, m.col);
        AddKid(call, std::move(base));
        call->index = AddMember(owner->upper, m.upper, 2, static_cast<uint8_t>(mi.sig.params.size()), mi.sig.result != nullptr);
        call->fresh = true;
        // ParseCallArgs appends the arguments after the object.
        base = ParseCallArgs(std::move(call), mi.sig, m.line, m.col);
        continue;
      }
      ErrorAt(m.line, m.col, "Record or object type required");
    }
    if (Is(TTok::LBrack)) {
      TType* bt = base->type;
      if (bt->kind == TKind::Class) {
        std::string dp;
        TClassInfo* owner = nullptr;
        // obj[i] stands for the default property of the nearest class in the chain that has one.
        // From here on it is built just like obj.Prop[i].
        for (TClassInfo* c = bt->cls; c && !owner; c = c->parent)
          if (!c->defaultProp.empty()) { owner = c; dp = c->defaultProp; }
        if (!owner) Error("Class has no default property");
        const TPropInfo& pi = owner->props.at(dp);
        NextToken();
        TNodeP p = NewNode(TNodeKind::Prop, pi.type, line, col);
        AddKid(p, std::move(base));
        for (size_t k = 0; k < pi.indexTypes.size(); ++k) {
          if (k) Expect(TTok::Comma);
          AddKid(p, Coerce(ParseExpr(), pi.indexTypes[k], "index"));
        }
        Expect(TTok::RBrack);
        uint8_t nidx = static_cast<uint8_t>(pi.indexTypes.size());
        if (pi.canRead) { p->hasGetter = true; p->index = AddMember(owner->upper, dp, 0, nidx, true); }
        if (pi.canWrite) { p->hasSetter = true; p->member2 = AddMember(owner->upper, dp, 1, nidx, false); }
        base = std::move(p);
        continue;
      }
      NextToken();
      do {
        // The type is read again for each index, since base is by then the element picked by the
        // previous one. That makes a[i, j] the same tree as a[i][j].
        bt = base->type;
        TNodeP idx = ParseExpr();
        if (bt->kind == TKind::Str) {
          idx = Coerce(std::move(idx), tInt64_, "index");
          // A character of a string gets its own node kind, which IsDesignator does not accept, so
          // s[1] cannot be passed as a var parameter.
          TNodeP n = NewNode(TNodeKind::StrIndex, tChar_, line, col);
          AddKid(n, std::move(base));
          AddKid(n, std::move(idx));
          base = std::move(n);
        } else if (bt->kind == TKind::StaticArray || bt->kind == TKind::DynArray || bt->kind == TKind::ArrayConst) {
          if (!IsOrdinal(idx->type)) ErrorAt(idx->line, idx->col, "Ordinal index expected");
          // Only a static array has bounds known at compile time, and only a constant index can be
          // tested against them here.
          if (bt->kind == TKind::StaticArray && idx->kind == TNodeKind::Const && (idx->cval.i < bt->low || idx->cval.i > bt->high))
            ErrorAt(idx->line, idx->col, "Constant index out of bounds");
          TNodeP n = NewNode(TNodeKind::Index, bt->kind == TKind::ArrayConst ? tString_ : bt->elem, line, col);
          // Keeps the lower bound with the index: in an array declared 5..9, a[7] is the element
          // at offset 7 - 5 = 2. Dynamic and open arrays start at 0.
          n->low = bt->kind == TKind::StaticArray ? bt->low : 0;
          AddKid(n, std::move(base));
          AddKid(n, std::move(idx));
          base = std::move(n);
        } else {
          ErrorAt(line, col, "Array type required");
        }
      } while (Accept(TTok::Comma));
      Expect(TTok::RBrack);
      continue;
    }
    // A procedure value is called only when a parenthesis follows; the bare name stays a value, so
    // it can be assigned or compared. The excluded kinds mean that the direct result of a Call or
    // CallImport, or an "@" reference, is not called by a further pair of parentheses.
    if (Is(TTok::LParen) && base->type->kind == TKind::ProcType && base->kind != TNodeKind::Call &&
        base->kind != TNodeKind::CallImport && base->kind != TNodeKind::ProcRef) {
      const TSignature& sig = base->type->sig;
      TNodeP call = NewNode(TNodeKind::CallValue, sig.result ? sig.result : tVoid_, line, col);
      // Set aside until the arguments are in, so that argument i is kid i and lines up with
      // varArgs[i].
      TNodeP callee = std::move(base);
      call = ParseCallArgs(std::move(call), sig, line, col);
      AddKid(call, std::move(callee));  // the procedure value comes last
      call->fresh = true;
      base = std::move(call);
      continue;
    }
    // The caret is accepted and adds no node: p^.x is parsed as p.x.
    if (Accept(TTok::Caret)) continue;
    return base;
  }
}

TNodeP TCompiler::ParseIntrinsic(uint32_t which, int line, int col) {
  auto node = [&](TType* t) {
    TNodeP n = NewNode(TNodeKind::Intrinsic, t, line, col);
    n->index = which;
    return n;
  };
  // These three are statements. Refusing them before the parenthesis is expected gives the more
  // useful message.
  if (which == kExit || which == kBreak || which == kContinue) ErrorAt(line, col, "Statement expected");
  Expect(TTok::LParen);
  // Low, High and SizeOf also take a type name.
  TType* typeArg = nullptr;
  TNodeP arg;
  if ((which == kLow || which == kHigh || which == kSizeOf) && Is(TTok::Ident)) {
    TSymbol* s = Lookup(tok_.upper);
    // The name is consumed only if it denotes a type. Anything else, such as a variable, is left
    // for ParseExpr, which may find more after it, as in High(r.items).
    if (s && s->kind == TSymKind::Type) {
      typeArg = s->type;
      NextToken();
    }
  }
  if (!typeArg) arg = ParseExpr();
  // With a type name arg stays null, so the cases for Low, High and SizeOf must not touch arg
  // without checking it; the others always have an expression.
  TType* at = typeArg ? typeArg : arg->type;
  TNodeP n;
  switch (which) {
    case kLength: case kGetArrayLength:
      // The length of a static array comes from its bounds, 5..9 giving 9 - 5 + 1 = 5, and that of
      // a Char is 1. In both cases the argument is dropped and no code for it remains.
      if (at->kind == TKind::StaticArray) {
        n = MakeConst(tInteger_, at->high - at->low + 1);
      } else if (at->kind == TKind::Char) {
        n = MakeConst(tInteger_, 1);
      } else if (at->kind == TKind::Str || at->kind == TKind::DynArray || at->kind == TKind::ArrayConst) {
        if (arg->kind == TNodeKind::Const) n = MakeConst(tInteger_, static_cast<int64_t>(arg->cval.s.size()));
        else {
          n = node(tInteger_);
          AddKid(n, std::move(arg));
        }
      } else {
        ErrorAt(line, col, "Array or string expected");
      }
      break;
    case kSetLength: case kSetArrayLength: {
      // The variable is changed in place, so a property or the result of a call is refused.
      if (!IsDesignator(arg.get()) || (at->kind != TKind::Str && at->kind != TKind::DynArray))
        ErrorAt(line, col, "String or dynamic array variable expected");
      Expect(TTok::Comma);
      n = node(tVoid_);
      AddKid(n, std::move(arg));
      AddKid(n, Coerce(ParseExpr(), tInt64_, "length"));
      break;
    }
    case kInc: case kDec: {
      if (!IsDesignator(arg.get()) || !IsOrdinal(at)) ErrorAt(line, col, "Ordinal variable expected");
      n = node(tVoid_);
      AddKid(n, std::move(arg));
      if (Accept(TTok::Comma)) AddKid(n, Coerce(ParseExpr(), tInt64_, "increment"));
      else AddKid(n, MakeConst(tInteger_, 1));
      break;
    }
    case kLow: case kHigh: {
      bool high = which == kHigh;
      if (IsOrdinal(at) && (typeArg || true) && at->kind != TKind::Str) {
        if (!typeArg && !IsOrdinal(at)) ErrorAt(line, col, "Type expected");
        // For an ordinal variable the bounds of its type are meant, not its value; the argument is
        // discarded and the result is a constant of that type.
        n = MakeConst(at, high ? at->high : at->low);
        n->cval.type = at;
      } else if (at->kind == TKind::StaticArray) {
        n = MakeConst(tInteger_, high ? at->high : at->low);
      } else if (at->kind == TKind::DynArray || at->kind == TKind::Str || at->kind == TKind::ArrayConst) {
        if (!arg) ErrorAt(line, col, "Variable expected");
        // Strings are indexed from 1 and arrays from 0, so Low needs no code. High does: for a
        // length of 3 it is 3 for a string and 2 for an array.
        if (!high) n = MakeConst(tInteger_, at->kind == TKind::Str ? 1 : 0);
        else {
          n = node(tInteger_);
          AddKid(n, std::move(arg));
          n->op = at->kind == TKind::Str ? 0 : 1;  // High = Length - op
        }
      } else {
        ErrorAt(line, col, "Ordinal type or array expected");
      }
      break;
    }
    case kOrd:
      if (!IsOrdinal(at)) ErrorAt(line, col, "Ordinal type required");
      if (arg->kind == TNodeKind::Const) {
        n = MakeConst(at->width == kWidthI64 ? tInt64_ : tInteger_, arg->cval.i);
      } else {
        // The value is already an integer underneath, so no Convert node is needed: the node
        // itself is relabelled. Cardinal and 64-bit operands keep a type wide enough for their
        // range.
        n = std::move(arg);
        n->type = at->width == kWidthI64 ? tInt64_ : at->width == kWidthU32 ? tCardinal_ : tInteger_;
      }
      break;
    case kChr:
      if (!IsInt(at)) ErrorAt(line, col, "Integer expected");
      // A constant is cut to its low eight bits, so Chr(321) is Chr(65), the letter A. The branch
      // below does the same when the program runs.
      if (arg->kind == TNodeKind::Const) n = MakeConst(tChar_, static_cast<uint8_t>(arg->cval.i));
      else {
        n = NewNode(TNodeKind::Convert, tChar_, line, col);
        n->op = kConvWrap;
        n->index = kWidthU8;
        AddKid(n, std::move(arg));
      }
      break;
    case kSucc: case kPred: {
      if (!IsOrdinal(at)) ErrorAt(line, col, "Ordinal type required");
      TType* t = at;
      TNodeP one = MakeConst(tInteger_, 1);
      // Built by hand rather than with MakeBinary, which has no arithmetic for Char, Bool or
      // enumeration operands. The node's type is the argument's own, so Succ('a') folds to 97 + 1
      // = 98, the Char 'b'.
      TNodeP b = NewNode(TNodeKind::Binary, t, line, col);
      b->op = which == kSucc ? kOpAdd : kOpSub;
      b->index = t->kind == TKind::Int ? t->width : t->kind == TKind::Enum ? kWidthI64 : t->width;
      // Fold and the emitted instruction go by the operand type, so other ordinals are treated as
      // plain 64-bit integers here while index still gives the width to wrap to.
      b->cval.type = t->kind == TKind::Int ? t : tInt64_;
      AddKid(b, std::move(arg));
      AddKid(b, std::move(one));
      n = Fold(std::move(b));
      break;
    }
    case kAssigned:
      // Accepts the types whose value can be nil.
      if (at->kind != TKind::Class && at->kind != TKind::ProcType && at->kind != TKind::DynArray && at->kind != TKind::Nil)
        ErrorAt(line, col, "Object, procedure or array expected");
      n = node(tBoolean_);
      AddKid(n, std::move(arg));
      break;
    case kAbs:
      if (at->kind != TKind::Int && at->kind != TKind::Dbl) ErrorAt(line, col, "Number expected");
      if (arg->kind == TNodeKind::Const) {
        n = std::move(arg);
        if (at->kind == TKind::Int) n->cval.i = n->cval.i < 0 ? -n->cval.i : n->cval.i;
        else n->cval.d = std::fabs(n->cval.d);
      } else {
        n = node(at);
        AddKid(n, std::move(arg));
      }
      break;
    case kInclude: case kExclude: {
      if (!IsDesignator(arg.get()) || at->kind != TKind::Set) ErrorAt(line, col, "Set variable expected");
      Expect(TTok::Comma);
      TNodeP e = ParseExpr();
      // Any ordinal type is accepted as the element; it is not compared with the set's element
      // type.
      if (!IsOrdinal(e->type)) ErrorAt(e->line, e->col, "Ordinal type required");
      n = node(tVoid_);
      AddKid(n, std::move(arg));
      AddKid(n, std::move(e));
      break;
    }
    // Needs only the type, so an argument expression is dropped and never evaluated. A set takes
    // 32 bytes, matching its four 64-bit words of bits.
    case kSizeOf: {
      int64_t size = 4;
      switch (at->kind) {
        case TKind::Int: size = at->width == kWidthI64 ? 8 : (at->width == kWidthU8 || at->width == kWidthI8) ? 1 : (at->width == kWidthU16 || at->width == kWidthI16) ? 2 : 4; break;
        case TKind::Bool: case TKind::Char: case TKind::Enum: size = 1; break;
        case TKind::Dbl: size = 8; break;
        case TKind::Set: size = 32; break;
        default: size = 4; break;
      }
      n = MakeConst(tInteger_, size);
      break;
    }
    default: ErrorAt(line, col, "Unknown intrinsic");
  }
  // Shared by all cases above, which must therefore leave the closing parenthesis unread.
  Expect(TTok::RParen);
  return n;
}

// Implicit conversion with three outcomes: the same node, perhaps retyped, when no code is needed;
// a Convert node around it; or an error at the operand's position. Constants are converted on the
// spot so that they stay foldable. The fail helper reads n, so it must be called before n is moved
// away.
TNodeP TCompiler::Coerce(TNodeP n, TType* to, const char* what) {
  TType* from = n->type;
  auto fail = [&]() -> TNodeP {
    ErrorAt(n->line, n->col, "Incompatible types: '" + TypeName(to) + "' and '" + TypeName(from) + "'");
  };
  (void)what;
  if (from == to) return n;
  if (to->kind == TKind::AnyArray && from->kind == TKind::DynArray) return n;
  switch (to->kind) {
    case TKind::Int:
      if (from->kind != TKind::Int) return fail();
      if (n->kind == TNodeKind::Const) {
        // A constant has to fit: 300 for a Byte is an error here, while the explicit cast
        // Byte(300) wraps.
        if (!Fits(n->cval.i, to)) ErrorAt(n->line, n->col, "Constant expression violates subrange bounds");
        n->type = n->cval.type = to;
        return n;
      }
      // When the source range lies inside the target range no conversion is needed. With different
      // widths, as from Byte to Integer, the node even keeps its own type, so callers must not
      // assume that the result's type equals the requested one.
      if (from->low >= to->low && from->high <= to->high) {
        if (from->width == to->width) n->type = to;
        return n;
      }
      {
        // A variable whose range may exceed the target is wrapped to the target's width when the
        // program runs, without an error at compile time.
        TNodeP c = NewNode(TNodeKind::Convert, to, n->line, n->col);
        c->op = kConvWrap;
        c->index = to->width;
        AddKid(c, std::move(n));
        return c;
      }
    case TKind::Dbl:
      if (from->kind == TKind::Dbl) return n;
      if (from->kind != TKind::Int) return fail();
      if (n->kind == TNodeKind::Const) {
        n->cval.d = static_cast<double>(n->cval.i);
        n->type = n->cval.type = to;
        return n;
      } else {
        TNodeP c = NewNode(TNodeKind::Convert, to, n->line, n->col);
        c->op = kConvIntToDbl;
        AddKid(c, std::move(n));
        return c;
      }
    case TKind::Str:
      if (from->kind == TKind::Str) return n;
      if (from->kind != TKind::Char) return fail();
      if (n->kind == TNodeKind::Const) {
        n->cval.s = std::string(1, static_cast<char>(n->cval.i));
        n->type = n->cval.type = to;
        return n;
      } else {
        TNodeP c = NewNode(TNodeKind::Convert, to, n->line, n->col);
        c->op = kConvCharToStr;
        c->fresh = true;
        AddKid(c, std::move(n));
        return c;
      }
    case TKind::Char:
      if (from->kind == TKind::Char) return n;
      return fail();
    case TKind::Bool:
      if (from->kind == TKind::Bool) return n;
      return fail();
    case TKind::Enum:
      // Two type objects can describe the same enumeration, so their lists of names are compared;
      // empty lists prove nothing and do not match.
      if (from == to || (from->kind == TKind::Enum && from->enumNames == to->enumNames && !to->enumNames.empty())) return n;
      return fail();
    case TKind::Set:
      if (from->kind != TKind::Set) return fail();
      // The empty set is tested first, which accepts it without looking at its element type.
      // Otherwise the element types must be the same, both integers, of one kind other than Enum,
      // or enumerations with equal names.
      if (from == tEmptySet_ || SameType(from->elem, to->elem) || (IsInt(from->elem) && IsInt(to->elem)) ||
          (from->elem->kind == to->elem->kind && from->elem->kind != TKind::Enum) || from->elem->enumNames == to->elem->enumNames) {
        n->type = to;
        if (n->kind == TNodeKind::Const) n->cval.type = to;
        return n;
      }
      return fail();
    case TKind::Class:
      // nil fits any class and an object fits any ancestor of its class. The opposite direction is
      // refused here and takes an explicit cast, which MakeClassCast checks at run time.
      if (from->kind == TKind::Nil) {
        n->type = to;
        return n;
      }
      if (from->kind == TKind::Class) {
        for (TClassInfo* c = from->cls; c; c = c->parent)
          if (c == to->cls) return n;
      }
      return fail();
    case TKind::ProcType:
      if (from->kind == TKind::Nil) {
        n->type = to;
        return n;
      }
      if (from->kind == TKind::ProcType) {
        // Procedure types match by shape: the same number of parameters, equal var marks, the same
        // parameter types or two classes, and a result on both sides or on neither.
        const TSignature &a = to->sig, &b = from->sig;
        bool ok = a.params.size() == b.params.size() && (a.result == nullptr) == (b.result == nullptr);
        for (size_t i = 0; ok && i < a.params.size(); ++i)
          ok = a.params[i].isVar == b.params[i].isVar &&
               (SameType(a.params[i].type, b.params[i].type) ||
                (a.params[i].type->kind == TKind::Class && b.params[i].type->kind == TKind::Class));
        if (ok) {
          n->type = to;
          return n;
        }
      }
      return fail();
    case TKind::DynArray:
      if (from->kind == TKind::Nil) {
        n->type = to;
        return n;
      }
      // Identical array types pass as they are. The exception after this depends on the caller's
      // label, so a static array is accepted for a parameter but not in an assignment.
      if (SameType(to, from)) return n;
      // a static array passed to an open-array parameter (a copy, indexed from 0)
      if (from->kind == TKind::StaticArray && std::string(what) == "parameter" && SameType(to->elem, from->elem)) return n;
      return fail();
    case TKind::ArrayConst:
      if (from->kind == TKind::DynArray || from->kind == TKind::ArrayConst) return n;
      return fail();
    default:
      if (SameType(to, from)) return n;
      return fail();
  }
}

// Picks one common operand type, converts both sides to it and folds the node if both are
// constant. Three types are involved: the operand type in cval.type, the result type in type, and
// the integer width in index.
TNodeP TCompiler::MakeBinary(uint32_t op, TNodeP a, TNodeP b, int line, int col) {
  TType* ta = a->type;
  TType* tb = b->type;
  auto fail = [&]() -> TNodeP { ErrorAt(line, col, "Operator not applicable to this operand type"); };
  TNodeP n = NewNode(TNodeKind::Binary, nullptr, line, col);
  n->op = op;
  // Mixing Cardinal with a narrower or signed type gives Int64, because no 32-bit type holds both
  // ranges. Two Cardinals stay Cardinal, and small types grow to Integer, so Byte 200 + 100 is 300
  // and not 44.
  auto intWidth = [&](TType* x, TType* y) {
    if (x->width == kWidthI64 || y->width == kWidthI64) return tInt64_;
    if (x->width == kWidthU32 && y->width == kWidthU32) return tCardinal_;
    if (x->width == kWidthU32 || y->width == kWidthU32) return tInt64_;
    return tInteger_;
  };
  auto finish = [&](TType* operandType, TType* resultType) {
    a = Coerce(std::move(a), operandType, "operand");
    b = Coerce(std::move(b), operandType, "operand");
    AddKid(n, std::move(a));
    AddKid(n, std::move(b));
    n->type = resultType;
    // Operands that are not integers get the 64-bit width, so Fold's wrapping leaves their ordinal
    // values alone.
    n->index = operandType->kind == TKind::Int ? operandType->width : kWidthI64;
    n->cval.type = operandType;  // the operands' type decides the instruction
    return Fold(std::move(n));
  };
  // Relies on the comparison operators being numbered without a gap from kOpEq to kOpGe.
  bool isCmp = op >= kOpEq && op <= kOpGe;
  if (op == kOpIn) {
    if (!IsOrdinal(ta) || tb->kind != TKind::Set) return fail();
    // The two sides have different types by nature, so finish, which coerces both to one type,
    // cannot be used.
    AddKid(n, std::move(a));
    AddKid(n, std::move(b));
    n->type = tBoolean_;
    return Fold(std::move(n));
  }
  if (isCmp) {
    if (ta->kind == TKind::Dbl || tb->kind == TKind::Dbl) {
      if ((ta->kind != TKind::Int && ta->kind != TKind::Dbl) || (tb->kind != TKind::Int && tb->kind != TKind::Dbl)) return fail();
      return finish(tDouble_, tBoolean_);
    }
    // Integers are compared as Int64 whatever their types, so a Cardinal of 4000000000 is greater
    // than an Integer of -1.
    if (IsInt(ta) && IsInt(tb)) return finish(tInt64_, tBoolean_);
    if ((ta->kind == TKind::Str || ta->kind == TKind::Char) && (tb->kind == TKind::Str || tb->kind == TKind::Char)) {
      // Two Chars compare as numbers; once a String is involved both sides become strings.
      if (ta->kind == TKind::Char && tb->kind == TKind::Char) return finish(tChar_, tBoolean_);
      return finish(tString_, tBoolean_);
    }
    if (ta->kind == TKind::Bool && tb->kind == TKind::Bool) return finish(tBoolean_, tBoolean_);
    if (ta->kind == TKind::Enum && SameType(ta, tb)) return finish(ta, tBoolean_);
    if (ta->kind == TKind::Enum && tb->kind == TKind::Enum && ta->enumNames == tb->enumNames) return finish(ta, tBoolean_);
    if (ta->kind == TKind::Set && tb->kind == TKind::Set) {
      // Sets know =, <>, <= and >=, but no strict order.
      if (op == kOpLt || op == kOpGt) return fail();
      return finish(ta == tEmptySet_ ? tb : ta, tBoolean_);
    }
    bool refA = ta->kind == TKind::Class || ta->kind == TKind::Nil || ta->kind == TKind::ProcType || ta->kind == TKind::DynArray;
    bool refB = tb->kind == TKind::Class || tb->kind == TKind::Nil || tb->kind == TKind::ProcType || tb->kind == TKind::DynArray;
    // References can only be tested for equality. The nil operand type marks the node as such a
    // comparison, and it is returned unfolded.
    if (refA && refB && (op == kOpEq || op == kOpNe)) {
      AddKid(n, std::move(a));
      AddKid(n, std::move(b));
      n->type = tBoolean_;
      n->cval.type = tNil_;
      return n;
    }
    return fail();
  }
  switch (op) {
    case kOpAdd:
      if ((ta->kind == TKind::Str || ta->kind == TKind::Char) && (tb->kind == TKind::Str || tb->kind == TKind::Char))
        return finish(tString_, tString_);
      // A plus that does not join strings or characters goes on to the set and number rules it
      // shares with minus and times.
      [[fallthrough]];
    case kOpSub: case kOpMul:
      if (ta->kind == TKind::Set && tb->kind == TKind::Set) {
        // If one side is the empty set, the other side supplies the type; with two empty sets the
        // result is again tEmptySet_.
        TType* st = ta == tEmptySet_ ? tb : ta;
        return finish(st, st);
      }
      if ((ta->kind == TKind::Dbl || tb->kind == TKind::Dbl) && (IsInt(ta) || ta->kind == TKind::Dbl) && (IsInt(tb) || tb->kind == TKind::Dbl))
        return finish(tDouble_, tDouble_);
      if (IsInt(ta) && IsInt(tb)) {
        TType* t = intWidth(ta, tb);
        return finish(t, t);
      }
      return fail();
    case kOpDivide:
      // "/" yields a Double even for two integers: 7 / 2 is 3.5, while 7 div 2 is 3.
      if ((IsInt(ta) || ta->kind == TKind::Dbl) && (IsInt(tb) || tb->kind == TKind::Dbl)) return finish(tDouble_, tDouble_);
      return fail();
    case kOpDiv: case kOpMod: case kOpShl: case kOpShr:
      if (IsInt(ta) && IsInt(tb)) {
        TType* t = intWidth(ta, tb);
        // A shift takes its type from the left operand alone, so an Int64 count does not widen an
        // Integer being shifted.
        if (op == kOpShl || op == kOpShr) t = ta->width == kWidthI64 ? tInt64_ : ta->width == kWidthU32 ? tCardinal_ : tInteger_;
        return finish(t, t);
      }
      return fail();
    case kOpAnd: case kOpOr: case kOpXor:
      if (ta->kind == TKind::Bool && tb->kind == TKind::Bool) {
        // On Booleans "and" and "or" turn into their short-circuit forms, which lets a test on the
        // left protect the right side. "xor" always needs both sides and keeps its operator.
        if (op == kOpAnd) n->op = kOpAndThen;
        if (op == kOpOr) n->op = kOpOrElse;
        return finish(tBoolean_, tBoolean_);
      }
      if (IsInt(ta) && IsInt(tb)) {
        TType* t = intWidth(ta, tb);
        return finish(t, t);
      }
      return fail();
  }
  return fail();
}

// Constant folding of operators whose operands are all constants.
TNodeP TCompiler::Fold(TNodeP n) {
  // One operand that is not constant is enough to hand the node back untouched, so callers may
  // pass any tree.
  for (auto& k : n->kids)
    if (k->kind != TNodeKind::Const) return n;
  if (n->kids.empty()) return n;
  TConstVal r;
  r.type = n->type;
  if (n->kind == TNodeKind::Unary) {
    const TConstVal& a = n->kids[0]->cval;
    if (n->op == kOpNeg) {
      // The integer is negated as unsigned because negating the smallest int64 would be undefined
      // in C++; WrapTo then brings the result into the type's range.
      if (a.type->kind == TKind::Dbl) r.d = -a.d;
      else r.i = WrapTo(-static_cast<uint64_t>(a.i), n->type->width);
    } else {
      if (a.type->kind == TKind::Bool) r.i = !a.i;
      else r.i = WrapTo(~a.i, a.type->width);
    }
  } else if (n->kind == TNodeKind::Binary) {
    const TConstVal& a = n->kids[0]->cval;
    const TConstVal& b = n->kids[1]->cval;
    // The operand type picks the branch, not the result type: 1.5 < 2.5 has a Boolean result but
    // must compare the d fields.
    TType* ot = n->cval.type;
    uint32_t w = n->index;
    if (n->op == kOpIn) {
      // The range test comes first and guards the array access, so a value such as 300 is simply
      // not in the set.
      r.i = a.i >= 0 && a.i < 256 && ((b.set[a.i >> 6] >> (a.i & 63)) & 1);
    } else if (ot && ot->kind == TKind::Dbl) {
      switch (n->op) {
        case kOpAdd: r.d = a.d + b.d; break;
        case kOpSub: r.d = a.d - b.d; break;
        case kOpMul: r.d = a.d * b.d; break;
        case kOpDivide:
          // With constant operands a zero divisor is already an error at compile time.
          if (b.d == 0) ErrorAt(n->line, n->col, "Division by zero");
          r.d = a.d / b.d;
          break;
        case kOpEq: r.i = a.d == b.d; break;
        case kOpNe: r.i = a.d != b.d; break;
        case kOpLt: r.i = a.d < b.d; break;
        case kOpLe: r.i = a.d <= b.d; break;
        case kOpGt: r.i = a.d > b.d; break;
        case kOpGe: r.i = a.d >= b.d; break;
        default: return n;
      }
    } else if (ot && ot->kind == TKind::Str) {
      switch (n->op) {
        case kOpAdd: r.s = a.s + b.s; break;
        case kOpEq: r.i = a.s == b.s; break;
        case kOpNe: r.i = a.s != b.s; break;
        case kOpLt: r.i = a.s < b.s; break;
        case kOpLe: r.i = a.s <= b.s; break;
        case kOpGt: r.i = a.s > b.s; break;
        case kOpGe: r.i = a.s >= b.s; break;
        default: return n;
      }
    } else if (ot && ot->kind == TKind::Set) {
      for (int k = 0; k < 4; ++k) {
        if (n->op == kOpAdd) r.set[k] = a.set[k] | b.set[k];
        else if (n->op == kOpSub) r.set[k] = a.set[k] & ~b.set[k];
        else if (n->op == kOpMul) r.set[k] = a.set[k] & b.set[k];
      }
      // Set comparisons are not folded and stay for run time; this needs the set operators above
      // to be numbered below kOpEq.
      if (n->op >= kOpEq) return n;
    } else if (ot && ot->kind != TKind::Nil) {
      // Sums, differences and products are computed unsigned, where overflow is well defined, then
      // wrapped to the operand width: 2147483647 + 1 at a signed 32-bit width becomes -2147483648.
      uint64_t ua = static_cast<uint64_t>(a.i), ub = static_cast<uint64_t>(b.i);
      switch (n->op) {
        case kOpAdd: r.i = WrapTo(static_cast<int64_t>(ua + ub), w); break;
        case kOpSub: r.i = WrapTo(static_cast<int64_t>(ua - ub), w); break;
        case kOpMul: r.i = WrapTo(static_cast<int64_t>(ua * ub), w); break;
        case kOpDiv: case kOpMod:
          if (b.i == 0) ErrorAt(n->line, n->col, "Division by zero");
          // Dividing by -1 is done as a negation, since the smallest int64 divided by -1 overflows
          // in C++; the remainder is 0 for any value. Other divisions truncate toward zero: -7 div
          // 2 is -3 and -7 mod 2 is -1.
          if (b.i == -1) r.i = n->op == kOpDiv ? WrapTo(static_cast<int64_t>(0 - ua), w) : 0;
          else r.i = n->op == kOpDiv ? a.i / b.i : a.i % b.i;
          break;
        case kOpAnd: case kOpAndThen: r.i = a.i & b.i; break;
        case kOpOr: case kOpOrElse: r.i = a.i | b.i; break;
        case kOpXor: r.i = a.i ^ b.i; break;
        // Counts below 0 or from 64 up give 0, because C++ leaves such shifts undefined.
        case kOpShl: r.i = b.i >= 64 || b.i < 0 ? 0 : WrapTo(static_cast<int64_t>(ua << b.i), w); break;
        case kOpShr: {
          // The shift fills with zeros, so the copies of the sign bit above a 32-bit value are
          // masked off first: -1 shr 28 gives 15 for an Integer. Without the mask those high bits
          // would be shifted down into the result.
          uint64_t mask = w == kWidthI64 ? ~0ull : 0xFFFFFFFFull;
          r.i = b.i >= 64 || b.i < 0 ? 0 : WrapTo(static_cast<int64_t>((ua & mask) >> b.i), w);
          break;
        }
        case kOpEq: r.i = a.i == b.i; break;
        case kOpNe: r.i = a.i != b.i; break;
        case kOpLt: r.i = a.i < b.i; break;
        case kOpLe: r.i = a.i <= b.i; break;
        case kOpGt: r.i = a.i > b.i; break;
        case kOpGe: r.i = a.i >= b.i; break;
        default: return n;
      }
    } else {
      return n;
    }
  } else {
    return n;
  }
  // The constant takes the place and position of the whole operator node, and the operands are
  // released along with n. Its type is the result type, so an enclosing operator can fold it in
  // turn.
  TNodeP c = NewNode(TNodeKind::Const, n->type, n->line, n->col);
  c->cval = r;
  c->cval.type = n->type;
  return c;
}

}  // namespace orvo::pascal
