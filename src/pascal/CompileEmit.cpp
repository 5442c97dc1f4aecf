// Code for expression trees: loads, stores, references and conditions.
#include "pascal/CompilerImpl.h"

namespace orvo::pascal {
namespace {
// These values are matched against the index of Intrinsic nodes, so their order must agree with
// whatever fills that index in. Entries without a case in EmitExprAt, such as kOrd or kExit, end
// in its "Invalid use of intrinsic" error if they get that far.
enum TIntrinsic : uint32_t { kLength, kSetLength, kInc, kDec, kLow, kHigh, kOrd, kChr, kSucc, kPred, kAssigned,
                             kGetArrayLength, kSetArrayLength, kExit, kBreak, kContinue, kAbs, kSizeOf,
                             kInclude, kExclude };
// Relies on the comparison operators being contiguous from kOpEq to kOpGe. A smaller operator
// would wrap to a huge unsigned value, so callers test that range first.
uint32_t RelOf(uint32_t op) { return op - kOpEq; }
}  // namespace

// Values that fit in 24 signed bits travel inside the instruction; the rest go through the
// constant table. 8388607 is still inline, 8388608 is not.
void TCompiler::EmitPushInt(int64_t v) {
  if (v >= -(1 << 23) && v < (1 << 23)) {
    // The mask drops the upper sign bits, so -1 becomes 0xFFFFFF. The positive number 16777215 has
    // the same low bits but fails the range test, so the two cannot be confused.
    Emit(TOp::PushI, static_cast<uint32_t>(v) & 0xFFFFFF);
  } else {
    TConstant k;
    k.kind = TConstant::kInt;
    k.i = v;
    Emit(TOp::PushK, AddConstant(k));
  }
}

// The type t, not the constant itself, decides which field of v is read. Kinds without their own
// case are pushed as the integer v.i.
void TCompiler::EmitPushConst(const TConstVal& v, TType* t) {
  switch (t->kind) {
    case TKind::Dbl: {
      TConstant k;
      k.kind = TConstant::kDbl;
      k.d = v.d;
      Emit(TOp::PushK, AddConstant(k));
      break;
    }
    case TKind::Str:
      if (v.s.empty()) Emit(TOp::PushStr0);
      else {
        TConstant k;
        k.kind = TConstant::kStr;
        k.s = v.s;
        Emit(TOp::PushK, AddConstant(k));
      }
      break;
    case TKind::Set:
      Emit(TOp::SetNew);
      // Runs of neighbouring members are folded into one range. The set 1, 2, 3, 7 gives SetNew,
      // 1, 3, SetRange, 7, SetAdd.
      for (int e = 0; e < 256; ++e) {
        // Member e is bit e & 63 of word e >> 6, so 70 is bit 6 of word 1.
        if (!((v.set[e >> 6] >> (e & 63)) & 1)) continue;
        int hi = e;
        while (hi + 1 < 256 && ((v.set[(hi + 1) >> 6] >> ((hi + 1) & 63)) & 1)) ++hi;
        EmitPushInt(e);
        if (hi > e) {
          EmitPushInt(hi);
          Emit(TOp::SetRange);
        } else {
          Emit(TOp::SetAdd);
        }
        // Continue after the run: the loop's increment moves on to hi + 1, which is either not a
        // member or 256.
        e = hi;
      }
      break;
    default: EmitPushInt(v.i); break;
  }
}

// first counts the leading children that are not arguments, such as the object of a method call,
// while varArgs is indexed from zero. The loop stops at the shorter list, which keeps the trailing
// callee of a CallValue node from being emitted as an argument.
void TCompiler::EmitArgs(const TNode* call, size_t first) {
  for (size_t i = first; i < call->kids.size() && i - first < call->varArgs.size(); ++i) {
    if (call->varArgs[i - first]) EmitRef(call->kids[i].get());
    else EmitValue(call->kids[i].get());
  }
}

// Use this instead of EmitExpr wherever a value is stored or passed on. Records and static arrays
// get a Copy so that the receiver does not share the source's storage; nodes marked fresh skip it.
void TCompiler::EmitValue(const TNode* n) {
  EmitExpr(n);
  if ((n->type->kind == TKind::Record || n->type->kind == TKind::StaticArray) && !n->fresh) Emit(TOp::Copy);
}

// Sets the current source position for the node and restores it afterwards, so that what a parent
// emits after its operands falls under the parent's position again. Nodes without a line inherit
// the enclosing one.
void TCompiler::EmitExpr(const TNode* n) {
  const int saveLine = exprLine_, saveCol = exprCol_;
  if (n->line > 0) {
    exprLine_ = n->line;
    exprCol_ = n->col;
  }
  EmitExprAt(n);
  exprLine_ = saveLine;
  exprCol_ = saveCol;
}

void TCompiler::EmitExprAt(const TNode* n) {
  switch (n->kind) {
    case TNodeKind::Const: EmitPushConst(n->cval, n->type); break;
    case TNodeKind::ObjNil: Emit(TOp::PushNil); break;
    case TNodeKind::Local:
      Emit(TOp::LdL, n->index);
      // The slot of a var parameter holds a reference, so a second step is needed to reach the
      // value. EmitRef omits this step.
      if (n->isVarParam) Emit(TOp::LdRef);
      break;
    case TNodeKind::Global: Emit(TOp::LdG, n->index); break;
    case TNodeKind::Field:
      EmitExpr(n->kids[0].get());
      Emit(TOp::LdF, n->index);
      break;
    case TNodeKind::Index:
      EmitExpr(n->kids[0].get());
      EmitExpr(n->kids[1].get());
      // Elements are addressed from zero: with a lower bound of 5, index 7 becomes 2. A bound of
      // zero needs no code.
      if (n->low) {
        EmitPushInt(n->low);
        Emit(TOp::Sub, kWidthI64);
      }
      Emit(TOp::LdE);
      break;
    case TNodeKind::StrIndex:
      EmitExpr(n->kids[0].get());
      EmitExpr(n->kids[1].get());
      Emit(TOp::SIndex);
      break;
    case TNodeKind::Prop:
      if (!n->hasGetter) ErrorAt(n->line, n->col, "Property is write-only");
      for (auto& k : n->kids) EmitExpr(k.get());
      Emit(TOp::GetProp, n->index);
      break;
    case TNodeKind::Call:
      EmitArgs(n, 0);
      EmitHiddenArgs(n->index);
      Emit(TOp::Call, n->index);
      break;
    case TNodeKind::CallImport:
      EmitArgs(n, 0);
      Emit(TOp::CallI, n->index);
      break;
    case TNodeKind::CallValue: {
      EmitArgs(n, 0);
      // The callee is the last child and is pushed on top of its arguments.
      EmitExpr(n->kids.back().get());
      uint32_t nargs = static_cast<uint32_t>(n->varArgs.size());
      // The argument count sits in the low bits and 0x10000 marks a call that returns a result: a
      // function with two arguments gives 0x10002.
      Emit(TOp::CallV, nargs | (n->type->kind != TKind::Void ? 0x10000u : 0));
      break;
    }
    case TNodeKind::CallMethod:
      EmitExpr(n->kids[0].get());
      EmitArgs(n, 1);
      Emit(TOp::CallM, n->index);
      break;
    case TNodeKind::Unary: {
      const TNode* a = n->kids[0].get();
      EmitExpr(a);
      if (n->op == kOpNeg) {
        if (a->type->kind == TKind::Dbl) Emit(TOp::FNeg);
        else Emit(TOp::Neg, n->type->width);
      } else {
        if (a->type->kind == TKind::Bool) Emit(TOp::LNot);
        else Emit(TOp::BNot, a->type->width);
      }
      break;
    }
    case TNodeKind::Convert:
      // This conversion has no operand, so it must leave before kids[0] is touched.
      if (n->op == kConvExcCur) {
        Emit(TOp::ExcCur);
        break;
      }
      EmitExpr(n->kids[0].get());
      if (n->op == kConvExcNew) Emit(TOp::ExcNew, n->index);
      else if (n->op == kConvObjInfo) Emit(TOp::ObjInfo, n->index);
      else if (n->op == kConvIntToDbl) Emit(TOp::I2F);
      else if (n->op == kConvCharToStr) Emit(TOp::Chr2S);
      else if (n->op == kConvWrap && n->index != kWidthI64) Emit(TOp::Wrap, n->index);
      else if (n->op == kConvClass) Emit(TOp::ChkCls, n->index);
      else if (n->op == kConvIs) Emit(TOp::IsCls, n->index);
      break;
    case TNodeKind::SetCtor:
      Emit(TOp::SetNew);
      for (auto& pair : n->kids) {
        EmitExpr(pair->kids[0].get());
        if (pair->kids.size() > 1) {
          EmitExpr(pair->kids[1].get());
          Emit(TOp::SetRange);
        } else {
          Emit(TOp::SetAdd);
        }
      }
      break;
    case TNodeKind::ArrayCtor: {
      TShape s;
      s.isArray = true;
      s.count = static_cast<uint32_t>(n->kids.size());
      s.elemInit = kInitNil;
      out_.shapes.push_back(s);
      Emit(TOp::NewAgg, static_cast<uint32_t>(out_.shapes.size() - 1));
      for (size_t i = 0; i < n->kids.size(); ++i) {
        // StE uses up the array, index and value, so the array is duplicated for each element and
        // one copy remains as the result.
        Emit(TOp::Dup);
        EmitPushInt(static_cast<int64_t>(i));
        EmitValue(n->kids[i].get());
        Emit(TOp::StE);
      }
      break;
    }
    case TNodeKind::ProcRef: Emit(TOp::LdProc, n->index); break;
    case TNodeKind::Binary: {
      const TNode* a = n->kids[0].get();
      const TNode* b = n->kids[1].get();
      if (n->op == kOpAndThen || n->op == kOpOrElse) {
        EmitExpr(a);
        // Only one of the two paths runs, but depth_ is tracked in the order of emission. On the
        // short-circuit path the jump has popped the left operand and the right one was never
        // pushed, so the depth goes back to d - 1 before the constant is pushed. Both paths then
        // meet at depth d.
        int d = depth_;
        uint32_t j = Emit(n->op == kOpAndThen ? TOp::Jz : TOp::Jnz);
        EmitExpr(b);
        uint32_t j2 = Emit(TOp::Jmp);
        Patch(j, Here());
        depth_ = d - 1;
        EmitPushInt(n->op == kOpAndThen ? 0 : 1);
        Patch(j2, Here());
        break;
      }
      EmitExpr(a);
      EmitExpr(b);
      if (n->op == kOpIn) {
        Emit(TOp::SetIn);
        break;
      }
      // This is the type the operation works in, not the type of the result: comparing two strings
      // yields a Boolean but must select CmpS.
      TType* ot = n->cval.type;
      bool cmp = n->op >= kOpEq && n->op <= kOpGe;
      if (ot->kind == TKind::Dbl) {
        if (cmp) Emit(TOp::CmpF, RelOf(n->op));
        else Emit(n->op == kOpAdd ? TOp::FAdd : n->op == kOpSub ? TOp::FSub : n->op == kOpMul ? TOp::FMul : TOp::FDiv);
      } else if (ot->kind == TKind::Str) {
        if (cmp) Emit(TOp::CmpS, RelOf(n->op));
        else Emit(TOp::Concat);
      } else if (ot->kind == TKind::Set) {
        if (cmp) Emit(TOp::CmpSet, RelOf(n->op));
        else Emit(TOp::SetOp, n->op == kOpAdd ? 0 : n->op == kOpSub ? 1 : 2);
      } else if (cmp) {
        Emit(TOp::CmpI, RelOf(n->op));
      } else {
        // For integer arithmetic the node's index carries the operand width.
        uint32_t w = n->index;
        switch (n->op) {
          case kOpAdd: Emit(TOp::Add, w); break;
          case kOpSub: Emit(TOp::Sub, w); break;
          case kOpMul: Emit(TOp::Mul, w); break;
          case kOpDiv: Emit(TOp::IDiv, w); break;
          case kOpMod: Emit(TOp::IMod, w); break;
          case kOpShl: Emit(TOp::Shl, w); break;
          case kOpShr: Emit(TOp::Shr, w); break;
          case kOpAnd: Emit(TOp::BAnd); break;
          case kOpOr: Emit(TOp::BOr); break;
          case kOpXor: Emit(TOp::BXor); break;
          default: ErrorAt(n->line, n->col, "Operator not applicable to this operand type");
        }
      }
      break;
    }
    case TNodeKind::Intrinsic: {
      const TNode* a = n->kids.empty() ? nullptr : n->kids[0].get();
      switch (n->index) {
        case kLength: case kGetArrayLength:
          EmitExpr(a);
          Emit(TOp::Len);
          break;
        case kHigh:
          EmitExpr(a);
          Emit(TOp::Len);
          // With op set the result is the length less one, so five elements give 4 and an empty
          // array gives -1.
          if (n->op) {
            EmitPushInt(1);
            Emit(TOp::Sub, kWidthI64);
          }
          break;
        case kAssigned:
          EmitExpr(a);
          Emit(TOp::PushNil);
          Emit(TOp::CmpI, kRelNe);
          break;
        case kAbs: {
          EmitExpr(a);
          // The comparison consumes the duplicate and leaves the original to be negated. For -5
          // the test is true and Neg runs; for 5 the jump skips it.
          Emit(TOp::Dup);
          if (a->type->kind == TKind::Dbl) {
            TConstVal z;
            EmitPushConst(z, tDouble_);
            Emit(TOp::CmpF, kRelLt);
          } else {
            EmitPushInt(0);
            Emit(TOp::CmpI, kRelLt);
          }
          uint32_t j = Emit(TOp::Jz);
          if (a->type->kind == TKind::Dbl) Emit(TOp::FNeg);
          else Emit(TOp::Neg, a->type->width);
          Patch(j, Here());
          break;
        }
        case kSetLength: case kSetArrayLength: {
          EmitRef(a);
          EmitExpr(n->kids[1].get());
          Emit(TOp::SetLen, a->type->kind == TKind::Str ? kSetLenString : InitCode(a->type->elem));
          break;
        }
        case kInc: case kDec: {
          const TNode* amount = n->kids[1].get();
          uint32_t w = a->type->kind == TKind::Enum ? kWidthI64 : a->type->width;
          // Short form for a plain local and a constant step: IncL is followed by two extra words,
          // the signed step and the width. Dec by 3 is stored as -3.
          if (a->kind == TNodeKind::Local && !a->isVarParam && amount->kind == TNodeKind::Const &&
              amount->cval.i >= INT32_MIN && amount->cval.i <= INT32_MAX) {
            Emit(TOp::IncL, a->index);
            int64_t delta = n->index == kInc ? amount->cval.i : -amount->cval.i;
            EmitWord(static_cast<uint32_t>(static_cast<int32_t>(delta)));
            EmitWord(w);
            break;
          }
          // The reference is built once and duplicated for the load and the store, so an index
          // expression with side effects runs only once.
          EmitRef(a);
          Emit(TOp::Dup);
          Emit(TOp::LdRef);
          EmitExpr(amount);
          Emit(n->index == kInc ? TOp::Add : TOp::Sub, w);
          Emit(TOp::StRef);
          break;
        }
        // The element is wrapped in a one-member set, then joined to the variable's set with SetOp
        // 0 or removed from it with SetOp 1.
        case kInclude: case kExclude:
          EmitRef(a);
          Emit(TOp::Dup);
          Emit(TOp::LdRef);
          Emit(TOp::SetNew);
          EmitExpr(n->kids[1].get());
          Emit(TOp::SetAdd);
          Emit(TOp::SetOp, n->index == kInclude ? 0 : 1);
          Emit(TOp::StRef);
          break;
        default: ErrorAt(n->line, n->col, "Invalid use of intrinsic");
      }
      break;
    }
  }
}

// Pushes a reference rather than a value. Bases of fields and elements go through EmitExpr, not
// EmitValue, because a Copy would make the reference point into a temporary.
void TCompiler::EmitRef(const TNode* n) {
  switch (n->kind) {
    case TNodeKind::Local:
      // The slot already holds a reference, so it is passed on as it is; MkRefL would yield a
      // reference to a reference.
      if (n->isVarParam) Emit(TOp::LdL, n->index);
      else Emit(TOp::MkRefL, n->index);
      break;
    case TNodeKind::Global: Emit(TOp::MkRefG, n->index); break;
    case TNodeKind::Field:
      EmitExpr(n->kids[0].get());
      Emit(TOp::MkRefF, n->index);
      break;
    case TNodeKind::Index:
      EmitExpr(n->kids[0].get());
      EmitExpr(n->kids[1].get());
      if (n->low) {
        EmitPushInt(n->low);
        Emit(TOp::Sub, kWidthI64);
      }
      Emit(TOp::MkRefE);
      break;
    default: ErrorAt(n->line, n->col, "Variable required");
  }
}

// Whatever locates the target, such as a base, index or reference, is pushed before the value, so
// its side effects happen first.
void TCompiler::EmitStore(const TNode* target, const TNode* value) {
  switch (target->kind) {
    case TNodeKind::Local:
      if (target->isVarParam) {
        Emit(TOp::LdL, target->index);
        EmitValue(value);
        Emit(TOp::StRef);
      } else if (value->kind == TNodeKind::Binary && value->op == kOpAdd && value->cval.type &&
                 value->cval.type->kind == TKind::Str && value->kids[0]->kind == TNodeKind::Local &&
                 !value->kids[0]->isVarParam && value->kids[0]->index == target->index) {
        // S := S + X appends in place
        EmitExpr(value->kids[1].get());
        // Applies only when the left operand is the target local itself. (S + A) + B has a sum on
        // the left and takes the ordinary path, as does X + S.
        Emit(TOp::AppendL, target->index);
      } else {
        EmitValue(value);
        Emit(TOp::StL, target->index);
      }
      break;
    case TNodeKind::Global:
      EmitValue(value);
      Emit(TOp::StG, target->index);
      break;
    case TNodeKind::Field:
      EmitExpr(target->kids[0].get());
      EmitValue(value);
      Emit(TOp::StF, target->index);
      break;
    case TNodeKind::Index:
      EmitExpr(target->kids[0].get());
      EmitExpr(target->kids[1].get());
      if (target->low) {
        EmitPushInt(target->low);
        Emit(TOp::Sub, kWidthI64);
      }
      EmitValue(value);
      Emit(TOp::StE);
      break;
    case TNodeKind::StrIndex:
      // The string is changed through a reference, so it must be something EmitRef accepts; a
      // string held in a property is rejected there.
      EmitRef(target->kids[0].get());
      EmitExpr(target->kids[1].get());
      EmitValue(value);
      Emit(TOp::SSetCh);
      break;
    case TNodeKind::Prop:
      if (!target->hasSetter) ErrorAt(target->line, target->col, "Property is read-only");
      for (auto& k : target->kids) EmitExpr(k.get());
      EmitValue(value);
      // The setter is found through member2, whereas reading the property uses index.
      Emit(TOp::SetProp, target->member2);
      break;
    default: ErrorAt(target->line, target->col, "Left side cannot be assigned to");
  }
}

// Emits a jump taken when the condition equals jumpIf; the jumps to patch are
// appended. and/or short-circuit into jumps.
void TCompiler::EmitCond(const TNode* n, bool jumpIf, std::vector<uint32_t>& patches) {
  if (n->kind == TNodeKind::Binary && (n->op == kOpAndThen || n->op == kOpOrElse)) {
    bool isAnd = n->op == kOpAndThen;
    if (isAnd != jumpIf) {
      // and, jump if false: either false jumps; or, jump if true: either true jumps
      EmitCond(n->kids[0].get(), jumpIf, patches);
      EmitCond(n->kids[1].get(), jumpIf, patches);
    } else {
      // For "a and b" with a jump on true, a false a must bypass the test of b. Those jumps are
      // collected in skip and land just behind it, where control falls through; only b's jump
      // reaches the caller's list.
      std::vector<uint32_t> skip;
      EmitCond(n->kids[0].get(), !jumpIf, skip);
      EmitCond(n->kids[1].get(), jumpIf, patches);
      PatchAll(skip, Here());
    }
    return;
  }
  // Inverting the jump replaces an LNot. This holds for Booleans only: on integers "not" is
  // bitwise, and not 1 is -2, which is still nonzero.
  if (n->kind == TNodeKind::Unary && n->op == kOpNot && n->type->kind == TKind::Bool) {
    EmitCond(n->kids[0].get(), !jumpIf, patches);
    return;
  }
  EmitExpr(n);
  // The target is not known yet, so the caller has to patch every collected jump.
  patches.push_back(Emit(jumpIf ? TOp::Jnz : TOp::Jz));
}

}  // namespace orvo::pascal
