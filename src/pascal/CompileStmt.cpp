// Statements.
#include <optional>

#include "pascal/CompilerImpl.h"

namespace orvo::pascal {

// Slots are numbered parameters first, then locals in order of creation, so the index must be
// taken before the push: with 2 parameters and 3 locals the new slot is 5. localInit_ and
// localVars_ grow together, and a slot is not handed back afterwards, so nested statements that
// need temporaries get distinct ones.
uint32_t TCompiler::NewTemp(TType* t) {
  uint32_t slot = static_cast<uint32_t>(nparams_ + localInit_->size());
  localInit_->push_back(InitCode(t));
  // The empty name marks a temporary; ParseTry fills it in when the slot turns out to be a named
  // exception variable.
  localVars_->push_back(TDebugVar{"", TypeName(t), {}});
  return slot;
}

// Emits a jump whose destination is not known yet and records its position in patches for the
// caller to resolve. A plain Jmp is enough while the try depth stays the same; otherwise Leave
// carries the depth to return to. A Break at depth 1 for a loop begun at depth 0 emits Leave
// followed by the word 0.
void TCompiler::EmitLeave(uint32_t targetDepth, std::vector<uint32_t>& patches) {
  if (static_cast<int>(targetDepth) == tryDepth_) {
    patches.push_back(Emit(TOp::Jmp));
  } else {
    patches.push_back(Emit(TOp::Leave));
    EmitWord(targetDepth);
  }
}

// stmts = stmt { ";" stmt }
void TCompiler::ParseStatementList(TTok end1, TTok end2) {
  for (;;) {
    // TTok::End as end2 means there is no second terminator. A terminator here means an empty
    // statement, as after the last ';' in "A; end", and it is left for the caller to consume.
    if (!Is(TTok::Semi) && !Is(end1) && !(end2 != TTok::End && Is(end2))) ParseStatement();
    if (!Accept(TTok::Semi)) break;
    // "if C then A; else B": the ';' ended the if statement
    if (Is(TTok::KElse)) ErrorAt(prev_.line, prev_.col, "';' not allowed before 'ELSE'");
  }
  if (!Is(end1) && !(end2 != TTok::End && Is(end2)))
    Error(std::string("';' expected but ") + TokenText(tok_.kind) + " found");
}

void TCompiler::ParseStatement() {
  TNestGuard guard(*this);
  MarkLine(tok_.line, tok_.col);
  depth_ = 0;
  // the statement's own instructions (stores, jumps) belong to its first line
  struct TLineScope {
    // The scope object captures the enclosing statement's position before the two assignments
    // below replace it, and its destructor restores it on every return path. Without that, the
    // closing jump of a loop would be attributed to the last statement of its body.
    TCompiler& c;
    int line, col;
    ~TLineScope() {
      c.exprLine_ = line;
      c.exprCol_ = col;
    }
  } scope{*this, exprLine_, exprCol_};
  exprLine_ = tok_.line;
  exprCol_ = tok_.col;
  switch (tok_.kind) {
    case TTok::Semi: case TTok::KEnd: case TTok::KElse: case TTok::KUntil: case TTok::KExcept: case TTok::KFinally:
      return;  // the empty statement
    case TTok::KBegin: ParseCompound(); return;
    case TTok::KIf: ParseIf(); return;
    case TTok::KWhile: ParseWhile(); return;
    case TTok::KRepeat: ParseRepeat(); return;
    case TTok::KFor: ParseFor(); return;
    case TTok::KCase: ParseCase(); return;
    case TTok::KTry: ParseTry(); return;
    case TTok::KWith: ParseWith(); return;
    case TTok::KRaise: ParseRaise(); return;
    case TTok::Ident: {
      TSymbol* s = Lookup(tok_.upper);
      // The test is on the resolved symbol, not just the spelling, so an identifier called Exit
      // that resolves to something other than the intrinsic goes on to ParseAssignOrCall.
      if (s && s->kind == TSymKind::Intrinsic && (s->name == std::string("EXIT") || s->name == std::string("BREAK") ||
                                                  s->name == std::string("CONTINUE"))) {
        std::string which = s->name;
        int line = tok_.line, col = tok_.col;
        NextToken();
        // Empty parentheses are allowed, as in "Exit()", but nothing may stand between them.
        if (Accept(TTok::LParen)) Expect(TTok::RParen);
        if (which == "EXIT") {
          // Depth 0 is outside every try block of the routine, so Exit from inside one becomes a
          // Leave.
          EmitLeave(0, exitPatches_);
        } else {
          // ErrorAt must not return here, because back() on an empty vector is undefined.
          if (loops_.empty()) ErrorAt(line, col, which == "BREAK" ? "BREAK outside a loop" : "CONTINUE outside a loop");
          TLoop& l = loops_.back();
          // The depth recorded when the loop began decides between Jmp and Leave: a try that
          // encloses the whole loop is not left, one opened inside the body is.
          EmitLeave(static_cast<uint32_t>(l.tryDepth), which == "BREAK" ? l.breaks : l.continues);
        }
        return;
      }
      ParseAssignOrCall();
      return;
    }
    default: Error(std::string("Statement expected but ") + TokenText(tok_.kind) + " found");
  }
}

// compound = "begin" stmts "end"
void TCompiler::ParseCompound() {
  Expect(TTok::KBegin);
  ParseStatementList(TTok::KEnd);
  Expect(TTok::KEnd);
}

// assignment = designator ":=" expr ; call = designator
void TCompiler::ParseAssignOrCall() {
  int line = tok_.line, col = tok_.col;
  // An assignment and a call begin alike, so the designator is parsed first and the presence of
  // ':=' decides which it was.
  TNodeP target = ParseDesignator();
  if (Accept(TTok::Assign)) {
    TNodeP value = ParseExpr();
    if (target->kind == TNodeKind::Call || target->kind == TNodeKind::CallImport || target->kind == TNodeKind::Const ||
        target->kind == TNodeKind::Intrinsic || target->kind == TNodeKind::Convert || IsReadOnlyDesignator(target.get()))
      ErrorAt(line, col, "Left side cannot be assigned to");
    value = Coerce(std::move(value), target->type, "assignment");
    EmitStore(target.get(), value.get());
    return;
  }
  // A procedural variable standing alone as a statement is a call through it, provided it takes no
  // parameters. Any other plain variable falls through to the error below.
  if ((target->kind == TNodeKind::Local || target->kind == TNodeKind::Global) && target->type->kind == TKind::ProcType &&
      target->type->sig.params.empty()) {
    TNodeP call = NewNodeForCall(std::move(target));
    target = std::move(call);
  }
  switch (target->kind) {
    case TNodeKind::Call: case TNodeKind::CallImport: case TNodeKind::CallValue: case TNodeKind::CallMethod:
    case TNodeKind::Intrinsic:
      EmitExpr(target.get());
      // A function called as a statement leaves its result on the stack; it is dropped so that the
      // stack is level again for the next statement.
      if (target->type->kind != TKind::Void) Emit(TOp::Pop);
      return;
    default: ErrorAt(line, col, "Statement expected");
  }
}

// Wraps a procedural value in a CallValue node that owns it. The callee must be non-null and of a
// procedural type; a signature without a result gives tVoid_, which tells ParseAssignOrCall that
// there is nothing to pop.
TNodeP TCompiler::NewNodeForCall(TNodeP callee) {
  auto call = std::make_unique<TNode>();
  call->kind = TNodeKind::CallValue;
  call->line = callee->line;
  call->col = callee->col;
  const TSignature& sig = callee->type->sig;
  call->type = sig.result ? sig.result : tVoid_;
  AddKid(call, std::move(callee));
  return call;
}

TNodeP TCompiler::ParseCondition() {
  int line = tok_.line, col = tok_.col;
  TNodeP c = ParseExpr();
  if (c->type->kind != TKind::Bool) ErrorAt(line, col, "Type of expression must be BOOLEAN");
  return c;
}

// if = "if" expr "then" stmt [ "else" stmt ]
void TCompiler::ParseIf() {
  Expect(TTok::KIf);
  TNodeP c = ParseCondition();
  Expect(TTok::KThen);
  std::vector<uint32_t> elses;
  // With a constant true condition elses stays empty and the patching below does nothing. The else
  // branch is still parsed and emitted, but the Jmp after the then branch passes over it.
  if (c->kind == TNodeKind::Const && c->cval.i) {
    // always true: no test
  } else {
    EmitCond(c.get(), false, elses);
  }
  depth_ = 0;
  // An 'else' directly after 'then' is an empty then branch. Since the nested ParseStatement takes
  // any 'else' it meets first, an 'else' belongs to the nearest open 'if'.
  if (!Is(TTok::KElse)) ParseStatement();
  if (Accept(TTok::KElse)) {
    // This jump has to be emitted before elses is patched, so that a false condition lands behind
    // it, at the start of the else branch.
    uint32_t j = Emit(TOp::Jmp);
    PatchAll(elses, Here());
    ParseStatement();
    Patch(j, Here());
  } else {
    PatchAll(elses, Here());
  }
}

// while = "while" expr "do" stmt
void TCompiler::ParseWhile() {
  Expect(TTok::KWhile);
  // Taken before the condition is emitted, so both the closing jump and Continue evaluate the
  // condition again.
  uint32_t top = Here();
  TNodeP c = ParseCondition();
  Expect(TTok::KDo);
  std::vector<uint32_t> exits;
  EmitCond(c.get(), false, exits);
  depth_ = 0;
  // Breaks and continues are gathered while the body is parsed and resolved once it ends; the
  // entry must be popped so that a later Break finds the enclosing loop.
  loops_.push_back(TLoop{tryDepth_, {}, {}});
  ParseStatement();
  Emit(TOp::Jmp, top);
  PatchAll(exits, Here());
  PatchAll(loops_.back().breaks, Here());
  PatchAll(loops_.back().continues, top);
  loops_.pop_back();
}

// repeat = "repeat" stmts "until" expr
void TCompiler::ParseRepeat() {
  Expect(TTok::KRepeat);
  uint32_t top = Here();
  loops_.push_back(TLoop{tryDepth_, {}, {}});
  ParseStatementList(TTok::KUntil);
  Expect(TTok::KUntil);
  // Continue goes to the 'until' test, not to the top, so it can still end the loop.
  uint32_t cont = Here();
  TNodeP c = ParseCondition();
  std::vector<uint32_t> back;
  // The jumps collected here are taken when the condition is false and lead back to the top; a
  // true condition falls through to the code after the loop.
  EmitCond(c.get(), false, back);
  PatchAll(back, top);
  PatchAll(loops_.back().breaks, Here());
  PatchAll(loops_.back().continues, cont);
  loops_.pop_back();
}

// for = "for" ident ":=" expr ( "to" | "downto" ) expr "do" stmt
void TCompiler::ParseFor() {
  Expect(TTok::KFor);
  int line = tok_.line, col = tok_.col;
  TNodeP var = ParseDesignator();
  if ((var->kind != TNodeKind::Local && var->kind != TNodeKind::Global) || var->isVarParam || !IsOrdinal(var->type))
    ErrorAt(line, col, "For loop control variable must be a simple ordinal variable");
  Expect(TTok::Assign);
  // Integer bounds are widened to 64 bits, while other ordinals must fit the variable's own type.
  TNodeP from = Coerce(ParseExpr(), var->type->kind == TKind::Int ? tInt64_ : var->type, "for");
  bool down = false;
  if (Accept(TTok::KDownto)) down = true;
  else Expect(TTok::KTo);
  TNodeP to = Coerce(ParseExpr(), var->type->kind == TKind::Int ? tInt64_ : var->type, "for");
  Expect(TTok::KDo);
  // A local variable serves as the counter itself. A global one gets a hidden local counter, so
  // assigning to the global in the body does not change the number of rounds.
  uint32_t counter = var->kind == TNodeKind::Local ? var->index : NewTemp(tInt64_);
  uint32_t limit = NewTemp(tInt64_);
  EmitExpr(from.get());
  Emit(TOp::StL, counter);
  EmitExpr(to.get());
  Emit(TOp::StL, limit);
  // Both bounds are evaluated once, then an empty range skips the loop: "5 to 3" jumps because 5 >
  // 3, while "3 to 3" runs once.
  Emit(TOp::LdL, counter);
  Emit(TOp::LdL, limit);
  Emit(TOp::CmpI, down ? kRelLt : kRelGt);
  uint32_t skip = Emit(TOp::Jnz);
  uint32_t body = Here();
  // The copy sits at the start of the body, where the loop instruction jumps back to, so the
  // global is refreshed on each round. An empty range leaves it untouched.
  if (var->kind == TNodeKind::Global) {
    Emit(TOp::LdL, counter);
    Emit(TOp::StG, var->index);
  }
  loops_.push_back(TLoop{tryDepth_, {}, {}});
  ParseStatement();
  depth_ = 0;
  // Continue must land on the stepping instruction; jumping to the body instead would repeat with
  // the same counter.
  uint32_t cont = Here();
  Emit(down ? TOp::ForPrev : TOp::ForNext, counter);
  EmitWord(limit);
  EmitWord(body);
  Patch(skip, Here());
  PatchAll(loops_.back().breaks, Here());
  PatchAll(loops_.back().continues, cont);
  loops_.pop_back();
}

// case = "case" expr "of" { label { "," label } ":" stmt ";" } [ "else" stmts ] "end"
// label = constexpr [ ".." constexpr ]
void TCompiler::ParseCase() {
  Expect(TTok::KCase);
  int line = tok_.line, col = tok_.col;
  TNodeP sel = ParseExpr();
  TType* st = sel->type;
  bool isStr = st->kind == TKind::Str || st->kind == TKind::Char;
  if (!IsOrdinal(st) && st->kind != TKind::Str) ErrorAt(line, col, "Ordinal or string expression expected");
  // Characters are compared as ordinals, so only a Str selector takes the string paths below.
  if (st->kind == TKind::Char) isStr = false;
  Expect(TTok::KOf);
  TType* tempType = st->kind == TKind::Str ? tString_ : tInt64_;
  // The selector is evaluated once into a temporary, because each label test loads it again and a
  // call in it must not be repeated.
  uint32_t temp = NewTemp(tempType);
  EmitExpr(sel.get());
  Emit(TOp::StL, temp);
  std::vector<uint32_t> ends;
  // labels seen so far: a value or range that overlaps an earlier one is an error
  std::vector<std::pair<int64_t, int64_t>> seen;
  std::vector<std::pair<std::string, std::string>> seenStr;
  while (!Is(TTok::KElse) && !Is(TTok::KEnd)) {
    std::vector<uint32_t> hits;
    do {
      int labelLine = tok_.line, labelCol = tok_.col;
      TConstVal lo = ParseConstExpr(st->kind == TKind::Str ? tString_ : nullptr);
      bool range = Accept(TTok::DotDot);
      // A single label is treated as a range with equal ends, so one overlap test covers both
      // forms.
      TConstVal hi = range ? ParseConstExpr(st->kind == TKind::Str ? tString_ : nullptr) : lo;
      if (!isStr && st->kind != TKind::Str && (!IsOrdinal(lo.type) || !IsOrdinal(hi.type))) Error("Ordinal constant expected");
      if (st->kind == TKind::Str) {
        for (const auto& [a, b] : seenStr)
          if (!(hi.s < a || lo.s > b)) ErrorAt(labelLine, labelCol, "Duplicate case label");
        seenStr.emplace_back(lo.s, hi.s);
      } else {
        if (range && hi.i < lo.i) ErrorAt(labelLine, labelCol, "Low bound exceeds high bound");
        // Two ranges are disjoint only if one ends before the other starts. After 1..5, the label
        // 5..9 is rejected: 9 < 1 and 5 > 5 are both false.
        for (const auto& [a, b] : seen)
          if (!(hi.i < a || lo.i > b)) ErrorAt(labelLine, labelCol, "Duplicate case label");
        seen.emplace_back(lo.i, hi.i);
      }
      Emit(TOp::LdL, temp);
      if (st->kind == TKind::Str) {
        EmitPushConst(lo, tString_);
        if (!range) {
          Emit(TOp::CmpS, kRelEq);
          hits.push_back(Emit(TOp::Jnz));
        } else {
          Emit(TOp::CmpS, kRelGe);
          uint32_t no = Emit(TOp::Jz);
          Emit(TOp::LdL, temp);
          EmitPushConst(hi, tString_);
          Emit(TOp::CmpS, kRelLe);
          hits.push_back(Emit(TOp::Jnz));
          Patch(no, Here());
        }
      } else {
        EmitPushInt(lo.i);
        if (!range) {
          Emit(TOp::CmpI, kRelEq);
          hits.push_back(Emit(TOp::Jnz));
        } else {
          // A range needs both tests. For 3..5 and the value 4, 4 >= 3 passes the Jz and 4 <= 5
          // takes the hit; the value 2 fails the first test and goes straight to the next label.
          Emit(TOp::CmpI, kRelGe);
          uint32_t no = Emit(TOp::Jz);
          Emit(TOp::LdL, temp);
          EmitPushInt(hi.i);
          Emit(TOp::CmpI, kRelLe);
          hits.push_back(Emit(TOp::Jnz));
          Patch(no, Here());
        }
      }
    } while (Accept(TTok::Comma));
    Expect(TTok::Colon);
    // Reached when none of this branch's labels matched; it leads to the next branch's tests. The
    // hits are patched behind it, to the statement itself.
    uint32_t next = Emit(TOp::Jmp);
    PatchAll(hits, Here());
    ParseStatement();
    ends.push_back(Emit(TOp::Jmp));
    Patch(next, Here());
    // Without a ';' no further branch may follow, only 'else' or 'end'.
    if (!Accept(TTok::Semi)) break;
  }
  // The last branch's next jump lands here, so an unmatched selector runs the else part or,
  // without one, simply leaves the case.
  if (Accept(TTok::KElse)) ParseStatementList(TTok::KEnd);
  Expect(TTok::KEnd);
  PatchAll(ends, Here());
}

// try = "try" stmts ( "except" handlers | "finally" stmts ) "end"
// handlers = stmts | { "on" [ ident ":" ] ExceptionClass "do" stmt ";" } [ "else" stmts ]
void TCompiler::ParseTry() {
  Expect(TTok::KTry);
  // The depth stays raised until the end of the method, so an Exit, or a Break to an outer loop,
  // inside the handler or the finally part is also emitted as a Leave.
  uint32_t depth = static_cast<uint32_t>(++tryDepth_);
  uint32_t at = Here();
  Emit(TOp::Nop);  // replaced by TryX or TryF once the kind is known
  EmitWord(depth);
  ParseStatementList(TTok::KExcept, TTok::KFinally);
  if (Accept(TTok::KExcept)) {
    // This replaces the whole instruction word, so it must come before Patch stores the handler's
    // position at the same place.
    code_->code[at] = MakeWord(TOp::TryX);
    // Ends the protected part when nothing was raised; its target is patched behind EndExc, past
    // the handlers.
    uint32_t endTry = Emit(TOp::EndTryX);
    Patch(at, Here());
    // Saved rather than cleared afterwards, since this try may itself stand inside another
    // handler, where a bare 'raise' must stay valid.
    bool saveExcept = inExcept_;
    inExcept_ = true;
    if (Is(TTok::Ident) && tok_.upper == "ON") {
      // Each clause tests the exception's class in turn; the first that
      // matches runs, the others are skipped. Without a match the else part
      // runs, or the exception goes on to the next handler.
      std::vector<uint32_t> done;
      while (Is(TTok::Ident) && tok_.upper == "ON") {
        MarkLine(tok_.line, tok_.col);
        depth_ = 0;
        NextToken();
        // The first identifier is a variable name if a ':' follows, as in "on E: EAbort do", and
        // otherwise the class itself.
        TToken first = tok_;
        ExpectIdent();
        TToken name, cls = first;
        bool bind = Accept(TTok::Colon);
        if (bind) {
          name = first;
          cls = tok_;
          ExpectIdent();
        }
        TClassInfo* ci = ExceptionClassNamed(cls);
        if (!Is(TTok::KDo)) Error("'do' expected");
        NextToken();
        std::optional<uint32_t> skip;
        // A clause for the root exception class matches any exception, so it gets no test and skip
        // stays empty.
        if (ci != tException_->cls) {
          Emit(TOp::ExcCur);
          Emit(TOp::IsCls, AddMember(ci->upper, "", 3, 0, false));
          skip = Emit(TOp::Jz);
        }
        std::optional<TSymbol> shadowed;
        if (bind) {
          // A copy of a local with the same name is kept, so the handler's variable can hide it
          // for this clause and it can be put back afterwards.
          if (auto it = locals_->find(name.upper); it != locals_->end()) shadowed = it->second;
          TSymbol sym{TSymKind::Local, name.text};
          sym.type = ci->type;
          sym.index = NewTemp(ci->type);
          // This relies on NewTemp having just appended the entry; another temporary created in
          // between would receive the name instead.
          localVars_->back().name = name.text;
          Emit(TOp::ExcCur);
          Emit(TOp::StL, sym.index);
          (*locals_)[name.upper] = sym;
        }
        ParseStatement();
        if (bind) {
          if (shadowed) (*locals_)[name.upper] = *shadowed;
          else locals_->erase(name.upper);
        }
        done.push_back(Emit(TOp::Jmp));
        if (skip) Patch(*skip, Here());
        if (!Accept(TTok::Semi)) break;
      }
      if (Accept(TTok::KElse)) {
        MarkLine(prev_.line, prev_.col);
        ParseStatementList(TTok::KEnd);
      } else {
        // Reached only when no clause matched, since each matching clause jumps through done to
        // the code behind it.
        Emit(TOp::ReRaise);
      }
      PatchAll(done, Here());
    } else {
      ParseStatementList(TTok::KEnd);
    }
    inExcept_ = saveExcept;
    Expect(TTok::KEnd);
    Emit(TOp::EndExc);
    Patch(endTry, Here());
  } else {
    Expect(TTok::KFinally);
    code_->code[at] = MakeWord(TOp::TryF);
    // The finally part is emitted once, directly after this instruction, and the try's target is
    // the same position, so normal completion and an exception share the same code.
    Emit(TOp::EndTryF);
    Patch(at, Here());
    ParseStatementList(TTok::KEnd);
    Expect(TTok::KEnd);
    Emit(TOp::EndFin);
  }
  --tryDepth_;
}

// with = "with" designator { "," designator } "do" stmt
void TCompiler::ParseWith() {
  Expect(TTok::KWith);
  size_t count = 0;
  do {
    int line = tok_.line, col = tok_.col;
    TNodeP d = ParseExpr();
    if (d->type->kind != TKind::Record && d->type->kind != TKind::Class) ErrorAt(line, col, "Record or object expected");
    // A record's slot is typed tAnyArray_, so the real type is kept in the TWith entry beside the
    // slot number.
    uint32_t slot = NewTemp(d->type->kind == TKind::Record ? tAnyArray_ : d->type);
    EmitExpr(d.get());  // the record itself (not a copy): fields change in place
    Emit(TOp::StL, slot);
    // Added before the next designator is parsed, so in "with A, B do" the entry for A is already
    // in place when B is read.
    withs_.push_back(TWith{slot, d->type});
    ++count;
  } while (Accept(TTok::Comma));
  Expect(TTok::KDo);
  ParseStatement();
  // Only the entries added by this statement are removed; those of an enclosing 'with' remain.
  withs_.resize(withs_.size() - count);
}

// raise = "raise" [ expr ]  -- an exception object (raise E, raise EAbort.Create(Msg)) or a message
void TCompiler::ParseRaise() {
  int line = tok_.line, col = tok_.col;
  Expect(TTok::KRaise);
  // Any token that can end a statement means there is no operand, so the current exception is
  // raised again. That is accepted only while inExcept_ is set.
  if (Is(TTok::Semi) || Is(TTok::KEnd) || Is(TTok::KElse) || Is(TTok::KExcept) || Is(TTok::KFinally) || Is(TTok::KUntil)) {
    if (!inExcept_) ErrorAt(line, col, "'raise' without an exception outside an exception handler");
    Emit(TOp::ReRaise);
    return;
  }
  TNodeP e = ParseExpr();
  // An object must belong to an exception class and is raised as it is with RaiseO; any other
  // operand must convert to a string, which Raise takes as the message.
  if (e->type->kind == TKind::Class) {
    if (!e->type->cls->isException) ErrorAt(e->line, e->col, "Exception object expected");
    EmitExpr(e.get());
    Emit(TOp::RaiseO);
    return;
  }
  TNodeP msg = Coerce(std::move(e), tString_, "message");
  EmitExpr(msg.get());
  Emit(TOp::Raise);
}

}  // namespace orvo::pascal
