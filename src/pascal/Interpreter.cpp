// The interpreter loop. Every instruction checks the tags of its operands, so
// validated code can at worst raise a script error; the operand stack never
// leaves the space the validator allowed for the frame.
#include <cstring>

#include "pascal/Runtime.h"

namespace orvo::pascal {

namespace {
// Shared texts, so the same fault reads the same from every instruction.
const char kTypeMismatch[] = "Type mismatch";
const char kIndexRange[] = "Index out of range";

// Identity for = and <> on objects, arrays and procedure values.
bool IdentityOf(const TValue& v, int& kind, const void*& p, uint32_t& aux) {
  aux = 0;
  switch (v.tag) {
    case TTag::Nil: kind = 0; p = nullptr; return true;
    case TTag::Obj:
      kind = 1;
      p = static_cast<THostObject*>(v.o)->ptr;
      if (!p) kind = 0;
      return true;
    case TTag::Arr: kind = 2; p = v.o; return true;
    case TTag::Proc: kind = 3; p = v.o; aux = v.aux; return true;
    default: return false;
  }
}

// c is the sign of a three-way comparison, as std::string::compare gives it. The default branch
// serves >=.
bool Compare(int c, uint32_t rel) {
  switch (rel) {
    case kRelEq: return c == 0;
    case kRelNe: return c != 0;
    case kRelLt: return c < 0;
    case kRelLe: return c <= 0;
    case kRelGt: return c > 0;
    default: return c >= 0;
  }
}

// Gives v a set that nobody else holds, so it can be changed in place. A null object is the empty
// set and gets a real one here.
TSetValue* UniqueSet(TValue& v) {
  if (!v.o) {
    v.o = new TSetValue;
    return static_cast<TSetValue*>(v.o);
  }
  auto* s = static_cast<TSetValue*>(v.o);
  if (s->refs == 1) return s;
  auto* c = new TSetValue(*s);
  // The copy constructor copied the count of the shared set too; the new one has a single holder.
  c->refs = 1;
  --s->refs;
  v.o = c;
  return c;
}

// Copy on write for strings. The object must not be null: callers handle the empty string, which
// has none, beforehand.
std::string& UniqueStr(TValue& v) {
  auto* s = static_cast<TStrObject*>(v.o);
  if (s->refs != 1) {
    auto* c = new TStrObject;
    c->s = s->s;
    // The count was not 1, so the old object stays alive for its other holders.
    --s->refs;
    v.o = c;
    s = c;
  }
  return s->s;
}
}  // namespace

// Resolves both kinds of reference: RefS points straight at a stack or global slot, RefH holds an
// aggregate and an item index. The index is tested again at each use, against the size the
// aggregate has now. Fault is called directly, so instructions must SAVE first for the right
// position.
TValue* TScriptRuntime::Deref(const TValue& ref) {
  if (ref.tag == TTag::RefS) return ref.p;
  if (ref.tag == TTag::RefH) {
    auto* a = static_cast<TAggregate*>(ref.o);
    if (ref.aux >= a->items.size()) Fault(kIndexRange);
    return &a->items[ref.aux];
  }
  Fault(kTypeMismatch);
}

// Runs from the top frame until the frame count falls back to entryFrame, which lets native code
// start a nested run above frames that are still active. The members ip, sp and base are kept in
// local variables for speed; sp_ and the frame's pc are stale until SAVE writes them back.
template <bool Debug>
void TScriptRuntime::Dispatch(size_t entryFrame) {
  TFrame* fr = &frames_.back();
  const TProcCode* proc = &code_.procs[fr->proc];
  const uint32_t* code = proc->code.data();
  const uint32_t* ip = code + fr->pc;
  TValue* base = fr->base;
  TValue* sp = sp_;
  // Taken once and not refreshed by RELOAD, so globals_ must not be resized while this loop runs.
  TValue* const g = globals_.data();

// Stores the position of the current instruction, hence the minus 1. It is right only while ip
// stands just past the opcode word, so it must come before any operand words are skipped.
#define SAVE() (fr->pc = static_cast<uint32_t>(ip - 1 - code), sp_ = sp)
#define FAIL(msg) \
  do {            \
    SAVE();       \
    Fault(msg);   \
  } while (0)
#define NEED_INT(v) \
  if ((v).tag != TTag::Int) FAIL(kTypeMismatch)
// Runs the step limit and hook test, at the cost of two checks when neither is set. Instructions
// that can repeat use it, so endless loops can be stopped.
#define STEP() \
  if (stepLimit_ || stepHook_) { SAVE(); StepCheck(); }
// After a native call the same frame is on top again, but frames_ may have moved in memory if the
// call ran script code. ip and base still hold.
#define RELOAD_KEEP_IP() (fr = &frames_.back())
// The caller's pc first names the call itself, so an error while entering is reported there. Once
// the new frame exists, the caller's pc is moved to the next instruction, where Ret resumes.
#define DO_CALL(t)                                       \
  do {                                                   \
    SAVE();                                              \
    EnterProc(t);                                        \
    frames_[frames_.size() - 2].pc = static_cast<uint32_t>(ip - code); \
    sp = sp_;                                            \
    RELOAD();                                            \
    if (stepLimit_ || stepHook_) StepCheck();            \
  } while (0)
#define RELOAD()                              \
  do {                                        \
    fr = &frames_.back();                     \
    proc = &code_.procs[fr->proc];            \
    code = proc->code.data();                 \
    ip = code + fr->pc;                       \
    base = fr->base;                          \
  } while (0)

  for (;;) {
    if constexpr (Debug) {
      uint32_t pos = static_cast<uint32_t>(ip - code);
      // Positions outside the table count as no line start, so procedures without line data simply
      // run through.
      if (fr->proc < lineStarts_.size() && pos < lineStarts_[fr->proc].size() && lineStarts_[fr->proc][pos]) {
        // SAVE expects ip one past the instruction, which has not been fetched yet; the step
        // forward and back makes the saved pc equal pos.
        ++ip;
        SAVE();
        --ip;
        OnLine(fr->proc, pos);
        // The hook may have run script code and so moved frames_.
        fr = &frames_.back();
      }
    }
    // A word holds the opcode in its low 8 bits and the operand in the upper 24.
    const uint32_t w = *ip++;
    const uint32_t a = w >> 8;
    switch (static_cast<TOp>(w & 0xFF)) {
      case TOp::Nop: break;
      // The signed shift extends the 24-bit operand: a word whose upper 24 bits are all ones
      // pushes -1.
      case TOp::PushI: *sp++ = MakeInt(static_cast<int32_t>(w) >> 8); break;
      case TOp::PushK: {
        const TValue& k = constants_[a];
        Retain(k);
        *sp++ = k;
        break;
      }
      case TOp::PushNil: *sp++ = MakeNil(); break;
      case TOp::PushStr0: *sp++ = MakeEmptyStr(); break;
      // Loads add a count for the new holder on the stack; stores move the stack's count into the
      // slot and add none.
      case TOp::LdL: {
        const TValue& v = base[a];
        Retain(v);
        *sp++ = v;
        break;
      }
      // Two loads in one instruction, with 12 bits for each slot: operand 0x002001 pushes slot 1,
      // then slot 2.
      case TOp::LdL2: {
        const TValue& x = base[a & 0xFFF];
        Retain(x);
        sp[0] = x;
        const TValue& y = base[a >> 12];
        Retain(y);
        sp[1] = y;
        sp += 2;
        break;
      }
      case TOp::StL: {
        --sp;
        // The old value is released only after the slot holds the new one, so whatever the release
        // sets off never finds a dead value there.
        TValue old = base[a];
        base[a] = *sp;
        Release(old);
        break;
      }
      case TOp::LdG: {
        const TValue& v = g[a];
        Retain(v);
        *sp++ = v;
        break;
      }
      case TOp::StG: {
        // A RefS is a bare pointer that may lead into a stack frame. Globals, items and fields can
        // outlive that frame, so none of them may take one.
        if (sp[-1].tag == TTag::RefS) FAIL("Invalid reference");
        --sp;
        TValue old = g[a];
        g[a] = *sp;
        Release(old);
        break;
      }
      case TOp::MkRefL: {
        TValue r;
        r.tag = TTag::RefS;
        r.aux = 0;
        r.p = &base[a];
        *sp++ = r;
        break;
      }
      case TOp::MkRefG: {
        TValue r;
        r.tag = TTag::RefS;
        r.aux = 0;
        r.p = &g[a];
        *sp++ = r;
        break;
      }
      // Replaces array and index by a reference to the item. The value keeps its object and its
      // count and only changes its tag, so nothing is retained or released. Indexes are zero-based
      // here.
      case TOp::MkRefE: {
        TValue& agg = sp[-2];
        TValue& idx = sp[-1];
        NEED_INT(idx);
        // Nil is an array without items, so indexing it is a range error and not a type error.
        if (agg.tag != TTag::Arr) FAIL(agg.tag == TTag::Nil ? kIndexRange : kTypeMismatch);
        auto* arr = static_cast<TAggregate*>(agg.o);
        if (idx.i < 0 || static_cast<uint64_t>(idx.i) >= arr->items.size()) FAIL(kIndexRange);
        agg.tag = TTag::RefH;
        agg.aux = static_cast<uint32_t>(idx.i);
        --sp;
        break;
      }
      // As MkRefE, with the field number fixed in the instruction.
      case TOp::MkRefF: {
        TValue& agg = sp[-1];
        if (agg.tag != TTag::Arr) FAIL(kTypeMismatch);
        if (a >= static_cast<TAggregate*>(agg.o)->items.size()) FAIL(kIndexRange);
        agg.tag = TTag::RefH;
        agg.aux = a;
        break;
      }
      case TOp::LdRef: {
        SAVE();
        TValue* t = Deref(sp[-1]);
        TValue v = *t;
        // Retain comes before the release of the reference, which may hold the last count on the
        // aggregate that contains the value.
        Retain(v);
        Release(sp[-1]);
        sp[-1] = v;
        break;
      }
      case TOp::StRef: {
        if (sp[-1].tag == TTag::RefS) FAIL("Invalid reference");
        SAVE();
        TValue* t = Deref(sp[-2]);
        TValue old = *t;
        *t = sp[-1];
        Release(old);
        Release(sp[-2]);
        sp -= 2;
        break;
      }
      // Takes array and index, leaves the item.
      case TOp::LdE: {
        TValue& agg = sp[-2];
        const TValue& idx = sp[-1];
        NEED_INT(idx);
        if (agg.tag != TTag::Arr) FAIL(agg.tag == TTag::Nil ? kIndexRange : kTypeMismatch);
        auto* arr = static_cast<TAggregate*>(agg.o);
        if (idx.i < 0 || static_cast<uint64_t>(idx.i) >= arr->items.size()) FAIL(kIndexRange);
        TValue v = arr->items[static_cast<size_t>(idx.i)];
        // The array may be a temporary that dies with the Release below, so the item needs its own
        // count first.
        Retain(v);
        Release(agg);
        agg = v;
        --sp;
        break;
      }
      // Takes array, index and value, in that order from below. All checks run before the slot is
      // touched, so a failed store changes nothing.
      case TOp::StE: {
        TValue& agg = sp[-3];
        const TValue& idx = sp[-2];
        NEED_INT(idx);
        if (sp[-1].tag == TTag::RefS) FAIL("Invalid reference");
        if (agg.tag != TTag::Arr) FAIL(agg.tag == TTag::Nil ? kIndexRange : kTypeMismatch);
        auto* arr = static_cast<TAggregate*>(agg.o);
        if (idx.i < 0 || static_cast<uint64_t>(idx.i) >= arr->items.size()) FAIL(kIndexRange);
        TValue& slot = arr->items[static_cast<size_t>(idx.i)];
        TValue old = slot;
        slot = sp[-1];
        Release(old);
        Release(agg);
        sp -= 3;
        break;
      }
      case TOp::LdF: {
        TValue& agg = sp[-1];
        if (agg.tag != TTag::Arr) FAIL(kTypeMismatch);
        auto* arr = static_cast<TAggregate*>(agg.o);
        if (a >= arr->items.size()) FAIL(kIndexRange);
        TValue v = arr->items[a];
        Retain(v);
        Release(agg);
        agg = v;
        break;
      }
      // Takes the record and the value; the value's count moves into the field.
      case TOp::StF: {
        TValue& agg = sp[-2];
        if (sp[-1].tag == TTag::RefS) FAIL("Invalid reference");
        if (agg.tag != TTag::Arr) FAIL(kTypeMismatch);
        auto* arr = static_cast<TAggregate*>(agg.o);
        if (a >= arr->items.size()) FAIL(kIndexRange);
        TValue old = arr->items[a];
        arr->items[a] = sp[-1];
        Release(old);
        Release(agg);
        sp -= 2;
        break;
      }
// The sums are done on unsigned copies because signed overflow is undefined in C++; WrapTo then
// cuts the result to the width in the operand. The result overwrites the left operand, whose tag
// is already Int. The macro ends with its own break, so the cases need none.
#define INT_BINARY(expr)                               \
  {                                                    \
    TValue& x = sp[-2];                                \
    const TValue& y = sp[-1];                          \
    if (x.tag != TTag::Int || y.tag != TTag::Int) FAIL(kTypeMismatch); \
    const uint64_t ux = static_cast<uint64_t>(x.i), uy = static_cast<uint64_t>(y.i); \
    (void)ux; (void)uy;                                \
    x.i = (expr);                                      \
    --sp;                                              \
    break;                                             \
  }
      case TOp::Add: INT_BINARY(WrapTo(static_cast<int64_t>(ux + uy), a))
      case TOp::Sub: INT_BINARY(WrapTo(static_cast<int64_t>(ux - uy), a))
      case TOp::Mul: INT_BINARY(WrapTo(static_cast<int64_t>(ux * uy), a))
      case TOp::BAnd: INT_BINARY(x.i & y.i)
      case TOp::BOr: INT_BINARY(x.i | y.i)
      case TOp::BXor: INT_BINARY(x.i ^ y.i)
      case TOp::Shl: INT_BINARY(y.i < 0 || y.i >= 64 ? 0 : WrapTo(static_cast<int64_t>(ux << y.i), a))
      case TOp::Shr:
        // Narrower widths shift the low 32 bits without sign: -1 shr 28 takes 4294967295 and gives
        // 15. Counts below 0 or from 64 up give 0, since C++ leaves such shifts undefined.
        INT_BINARY(y.i < 0 || y.i >= 64 ? 0
                   : WrapTo(static_cast<int64_t>((a == kWidthI64 ? ux : (ux & 0xFFFFFFFFull)) >> y.i), a))
      case TOp::IDiv: case TOp::IMod: {
        TValue& x = sp[-2];
        const TValue& y = sp[-1];
        if (x.tag != TTag::Int || y.tag != TTag::Int) FAIL(kTypeMismatch);
        if (y.i == 0) FAIL("Division by zero");
        bool div = static_cast<TOp>(w & 0xFF) == TOp::IDiv;
        // Dividing the smallest 64-bit integer by -1 overflows, so this divisor is handled by an
        // unsigned negation, and the remainder is 0. Other divisions truncate toward zero: -7 div
        // 2 is -3, and -7 mod 2 is -1.
        if (y.i == -1) x.i = div ? WrapTo(static_cast<int64_t>(0 - static_cast<uint64_t>(x.i)), a) : 0;
        else x.i = WrapTo(div ? x.i / y.i : x.i % y.i, a);
        --sp;
        break;
      }
      case TOp::Neg:
        NEED_INT(sp[-1]);
        sp[-1].i = WrapTo(static_cast<int64_t>(0 - static_cast<uint64_t>(sp[-1].i)), a);
        break;
      case TOp::BNot:
        NEED_INT(sp[-1]);
        sp[-1].i = WrapTo(~sp[-1].i, a);
        break;
      // Logical not: 0 becomes 1 and anything else 0, unlike BNot, which flips every bit.
      case TOp::LNot:
        NEED_INT(sp[-1]);
        sp[-1].i = sp[-1].i == 0;
        break;
      case TOp::Wrap:
        NEED_INT(sp[-1]);
        sp[-1].i = WrapTo(sp[-1].i, a);
        break;
#define DBL_BINARY(expr)                                                   \
  {                                                                        \
    TValue& x = sp[-2];                                                    \
    const TValue& y = sp[-1];                                              \
    if (x.tag != TTag::Dbl || y.tag != TTag::Dbl) FAIL(kTypeMismatch);     \
    x.d = (expr);                                                          \
    --sp;                                                                  \
    break;                                                                 \
  }
      case TOp::FAdd: DBL_BINARY(x.d + y.d)
      case TOp::FSub: DBL_BINARY(x.d - y.d)
      case TOp::FMul: DBL_BINARY(x.d * y.d)
      case TOp::FDiv:
        // Tested ahead of the macro, and only for a double; another tag falls through to the
        // macro's type error. Negative zero equals 0 and fails too.
        if (sp[-1].tag == TTag::Dbl && sp[-1].d == 0) FAIL("Division by zero");
        DBL_BINARY(x.d / y.d)
      case TOp::FNeg:
        if (sp[-1].tag != TTag::Dbl) FAIL(kTypeMismatch);
        sp[-1].d = -sp[-1].d;
        break;
      case TOp::I2F:
        NEED_INT(sp[-1]);
        sp[-1] = MakeDbl(static_cast<double>(sp[-1].i));
        break;
      // Converts the value below the top: the left operand, when the right one has already been
      // pushed.
      case TOp::I2F1:
        NEED_INT(sp[-2]);
        sp[-2] = MakeDbl(static_cast<double>(sp[-2].i));
        break;
      // Integers compare by value; objects, arrays and procedure values by identity, and only for
      // = and <>.
      case TOp::CmpI: {
        TValue& x = sp[-2];
        const TValue& y = sp[-1];
        bool r;
        if (x.tag == TTag::Int && y.tag == TTag::Int) {
          r = Compare(x.i < y.i ? -1 : x.i > y.i ? 1 : 0, a);
        } else {
          int kx, ky;
          const void *px, *py;
          uint32_t ax, ay;
          if (!(a == kRelEq || a == kRelNe) || !IdentityOf(x, kx, px, ax) || !IdentityOf(y, ky, py, ay)) FAIL(kTypeMismatch);
          // Two nils are equal whatever pointers they carry; otherwise kind, pointer and aux must
          // all match.
          bool same = (kx == 0 && ky == 0) || (kx == ky && px == py && ax == ay);
          // For = this is same itself, for <> its opposite: with <> and two different objects,
          // false == false gives 1.
          r = (a == kRelEq) == same;
          Release(sp[-1]);
          Release(x);
        }
        x = MakeInt(r);
        --sp;
        break;
      }
      case TOp::CmpF: {
        TValue& x = sp[-2];
        const TValue& y = sp[-1];
        if (x.tag != TTag::Dbl || y.tag != TTag::Dbl) FAIL(kTypeMismatch);
        x = MakeInt(Compare(x.d < y.d ? -1 : x.d > y.d ? 1 : x.d == y.d ? 0 : 2, a) && !(x.d != x.d || y.d != y.d));
        --sp;
        break;
      }
      case TOp::CmpS: {
        TValue& x = sp[-2];
        TValue& y = sp[-1];
        if (x.tag != TTag::Str || y.tag != TTag::Str) FAIL(kTypeMismatch);
        int c = StrOf(x).compare(StrOf(y));
        bool r = Compare(c, a);
        Release(y);
        Release(x);
        x = MakeInt(r);
        --sp;
        break;
      }
      case TOp::CmpSet: {
        TValue& x = sp[-2];
        TValue& y = sp[-1];
        if (x.tag != TTag::Set || y.tag != TTag::Set) FAIL(kTypeMismatch);
        // Stands in for a null object, which is how an empty set is held.
        static const TSetValue empty;
        const TSetValue* s = x.o ? static_cast<TSetValue*>(x.o) : &empty;
        const TSetValue* t = y.o ? static_cast<TSetValue*>(y.o) : &empty;
        bool eq = true, sub = true, sup = true;
        for (int k = 0; k < 4; ++k) {
          eq = eq && s->bits[k] == t->bits[k];
          sub = sub && (s->bits[k] & ~t->bits[k]) == 0;
          sup = sup && (t->bits[k] & ~s->bits[k]) == 0;
        }
        // <= asks for a subset, the remaining relation for a superset. With [1,2] and [1,2,3] the
        // first words are 6 and 14: 6 & ~14 is 0, so <= holds, while 14 & ~6 is 8, so >= does not.
        bool r = a == kRelEq ? eq : a == kRelNe ? !eq : a == kRelLe ? sub : sup;
        Release(y);
        Release(x);
        x = MakeInt(r);
        --sp;
        break;
      }
      case TOp::Concat: {
        TValue& x = sp[-2];
        TValue& y = sp[-1];
        if (x.tag != TTag::Str || y.tag != TTag::Str) FAIL(kTypeMismatch);
        // An empty string has no object, so there is no count to give back, only the slot to drop.
        if (!y.o) {
          --sp;
          break;
        }
        if (!x.o) {
          // Moves the right string and its count into the left slot.
          x = y;
          --sp;
          break;
        }
        if (StrOf(x).size() + StrOf(y).size() > kMaxStringLength) FAIL("Out of string space");
        // Appends in place when x has one holder. If x and y are the same object, its count is at
        // least 2, so x gets its own copy and y still reads the old text.
        UniqueStr(x) += StrOf(y);
        Release(y);
        --sp;
        break;
      }
      // Appends to a local without loading it. A load would add a second holder and make UniqueStr
      // copy the whole text on each append in a loop.
      case TOp::AppendL: {
        TValue& x = base[a];
        TValue& y = sp[-1];
        if (x.tag != TTag::Str || y.tag != TTag::Str) FAIL(kTypeMismatch);
        if (y.o) {
          if (!x.o) {
            x = y;
          } else {
            if (StrOf(x).size() + StrOf(y).size() > kMaxStringLength) FAIL("Out of string space");
            UniqueStr(x) += StrOf(y);
            Release(y);
          }
        }
        --sp;
        break;
      }
      // Leaves the value where it is; nil passes a cast to any class.
      case TOp::ChkCls:
        if (sp[-1].tag == TTag::Obj) {
          if (!ObjectIs(sp[-1], a)) FAIL("Invalid typecast");
        } else if (sp[-1].tag != TTag::Nil) {
          FAIL(kTypeMismatch);
        }
        break;
      // Nil, and an object whose ptr is null, are of no class and give 0.
      case TOp::IsCls: {
        bool r = false;
        if (sp[-1].tag == TTag::Obj) r = static_cast<THostObject*>(sp[-1].o)->ptr && ObjectIs(sp[-1], a);
        else if (sp[-1].tag != TTag::Nil) FAIL(kTypeMismatch);
        Release(sp[-1]);
        sp[-1] = MakeInt(r);
        break;
      }
      case TOp::Chr2S: {
        NEED_INT(sp[-1]);
        // One-character strings are shared from a table, so no object is created here. Only the
        // low 8 bits count: 321 gives the same string as 65.
        TStrObject* s = charStrings_[static_cast<uint8_t>(sp[-1].i)];
        ++s->refs;
        sp[-1] = MakeObj(TTag::Str, s);
        break;
      }
      case TOp::SIndex: {
        TValue& s = sp[-2];
        const TValue& i = sp[-1];
        if (s.tag != TTag::Str || i.tag != TTag::Int) FAIL(kTypeMismatch);
        const std::string& str = StrOf(s);
        // String positions start at 1, so 0 fails, and an empty string fails for every index.
        if (i.i < 1 || static_cast<uint64_t>(i.i) > str.size()) FAIL(kIndexRange);
        // Read before the Release, which may free the text. The unsigned cast keeps the result
        // within 0 to 255.
        int64_t c = static_cast<unsigned char>(str[static_cast<size_t>(i.i - 1)]);
        Release(s);
        s = MakeInt(c);
        --sp;
        break;
      }
      // Takes a reference to the string, a position and a character code.
      case TOp::SSetCh: {
        NEED_INT(sp[-2]);
        NEED_INT(sp[-1]);
        SAVE();
        TValue* t = Deref(sp[-3]);
        if (t->tag != TTag::Str) FAIL(kTypeMismatch);
        int64_t i = sp[-2].i;
        if (i < 1 || static_cast<uint64_t>(i) > StrOf(*t).size()) FAIL(kIndexRange);
        // The range check has shown that the string is not empty, so UniqueStr gets a real object;
        // other holders of the same text keep the old one.
        UniqueStr(*t)[static_cast<size_t>(i - 1)] = static_cast<char>(sp[-1].i);
        Release(sp[-3]);
        sp -= 3;
        break;
      }
      case TOp::Jmp:
        // Only jumps backwards are counted, and a jump to itself is one, as ip is already past it.
        // A loop has to jump back, while forward jumps stay cheap.
        if (a < static_cast<uint32_t>(ip - code)) STEP();
        ip = code + a;
        break;
      case TOp::Jz:
        NEED_INT(sp[-1]);
        --sp;
        if (sp->i == 0) {
          if (a < static_cast<uint32_t>(ip - code)) STEP();
          ip = code + a;
        }
        break;
      case TOp::Jnz:
        NEED_INT(sp[-1]);
        --sp;
        if (sp->i != 0) {
          if (a < static_cast<uint32_t>(ip - code)) STEP();
          ip = code + a;
        }
        break;
      // The operand has the argument count in its low 16 bits and the wish for a result in bit 16:
      // 0x10002 means two arguments and a result. The target is known only now, so its parameter
      // count and kind are checked here.
      case TOp::CallV: {
        TValue& p = sp[-1];
        uint32_t nargs = a & 0xFFFF;
        bool wantResult = (a & 0x10000) != 0;
        if (p.tag != TTag::Proc || p.aux == 0 || p.aux > code_.procs.size()) FAIL("Invalid procedure call");
        // The value holds the procedure number plus 1, which leaves 0 for "no procedure".
        uint32_t target = p.aux - 1;
        const TProcCode& callee = code_.procs[target];
        if (callee.params.size() != nargs || callee.IsFunction() != wantResult) FAIL("Invalid procedure call");
        Release(p);
        // The procedure value lies above the arguments and has to go before the new frame takes
        // them over.
        --sp;
        DO_CALL(target);
        break;
      }
      case TOp::Call:
        DO_CALL(a);
        break;
      // The frame starts with the parameters, followed by the result slot of a function. With two
      // parameters the result is base[2]; it ends up at base[0], where the caller's first argument
      // was.
      case TOp::Ret: {
        const size_t np = proc->params.size();
        TValue result = MakeNil();
        const bool hasResult = proc->IsFunction();
        if (hasResult) {
          result = base[np];
          // Empties the slot so that the loop below does not release the result that was just
          // taken out.
          base[np] = MakeNil();
          if (result.tag == TTag::RefS) result = MakeNil();  // a reference never outlives its frame
        }
        for (TValue* v = base; v < sp; ++v) Release(*v);
        sp = base;
        if (hasResult) *sp++ = result;
        // blocks of this frame end with it (validated code leaves none open)
        while (!blocks_.empty() && blocks_.back().frame == frames_.size() - 1) blocks_.pop_back();
        frames_.pop_back();
        // The frame this run began with is gone: hand the stack back and return to the native
        // caller.
        if (frames_.size() == entryFrame) {
          sp_ = sp;
          return;
        }
        RELOAD();
        break;
      }
      case TOp::CallI:
        // The call reads its arguments through sp_ and may fail or run script code, so the state
        // must be written back first. The returned pointer is the new stack top.
        SAVE();
        sp = CallNative(a, sp);
        RELOAD_KEEP_IP();
        break;
      case TOp::CallM:
      case TOp::GetProp:
      case TOp::SetProp:
        SAVE();
        sp = CallMember(a, sp);
        RELOAD_KEEP_IP();
        break;
      case TOp::LdProc: {
        TValue v;
        v.tag = TTag::Proc;
        // One more than the number, as CallV expects.
        v.aux = a + 1;
        v.o = nullptr;
        *sp++ = v;
        break;
      }
      case TOp::Pop:
        --sp;
        Release(*sp);
        break;
      case TOp::Dup:
        Retain(sp[-1]);
        *sp = sp[-1];
        ++sp;
        break;
      // Two words follow: a signed step and the width. The cast through int32_t extends the sign,
      // so 0xFFFFFFFF adds -1 and not 4294967295.
      case TOp::IncL: {
        TValue& v = base[a];
        NEED_INT(v);
        v.i = WrapTo(static_cast<int64_t>(static_cast<uint64_t>(v.i) + static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(ip[0])))), ip[1]);
        ip += 2;
        break;
      }
      // Two words follow: the slot of the limit and the start of the loop body. The value is
      // compared before it is changed, so it never passes the limit or overflows: in a loop from 1
      // to 3 it runs the body with 3, then 3 < 3 fails and it stays 3.
      case TOp::ForNext: case TOp::ForPrev: {
        TValue& v = base[a];
        const TValue& lim = base[ip[0]];
        NEED_INT(v);
        NEED_INT(lim);
        bool up = static_cast<TOp>(w & 0xFF) == TOp::ForNext;
        if (up ? v.i < lim.i : v.i > lim.i) {
          v.i += up ? 1 : -1;
          STEP();
          ip = code + ip[1];
        } else {
          ip += 2;
        }
        break;
      }
      // sp rises only after the new value is in its slot.
      case TOp::NewAgg:
        SAVE();
        *sp = MakeShape(a);
        ++sp;
        break;
      case TOp::Copy: {
        TValue c = CopyValue(sp[-1]);
        Release(sp[-1]);
        sp[-1] = c;
        break;
      }
      case TOp::Len: {
        TValue& v = sp[-1];
        int64_t n;
        if (v.tag == TTag::Str) n = static_cast<int64_t>(StrOf(v).size());
        else if (v.tag == TTag::Arr) n = static_cast<int64_t>(static_cast<TAggregate*>(v.o)->items.size());
        else if (v.tag == TTag::Nil) n = 0;
        else FAIL(kTypeMismatch);
        Release(v);
        v = MakeInt(n);
        break;
      }
      case TOp::SetLen: {
        NEED_INT(sp[-1]);
        SAVE();
        SetLength(sp[-2], sp[-1].i, a);
        Release(sp[-2]);
        sp -= 2;
        break;
      }
      case TOp::SetNew: *sp++ = MakeObj(TTag::Set, nullptr); break;
      case TOp::SetAdd: case TOp::SetRange: {
        bool range = static_cast<TOp>(w & 0xFF) == TOp::SetRange;
        // SetAdd has one element on top, which serves as both lo and hi; SetRange has two.
        TValue& s = sp[range ? -3 : -2];
        const TValue& lo = sp[range ? -2 : -1];
        const TValue& hi = sp[-1];
        if (s.tag != TTag::Set || lo.tag != TTag::Int || hi.tag != TTag::Int) FAIL(kTypeMismatch);
        // Both ends are checked even for a reversed range such as 5..3, which then adds nothing.
        if (lo.i < 0 || lo.i > 255 || hi.i < 0 || hi.i > 255) FAIL("Set element out of range");
        TSetValue* set = UniqueSet(s);
        // Four words of 64 bits hold the 256 possible elements: 70 is bit 6 of word 1.
        for (int64_t e = lo.i; e <= hi.i; ++e) set->bits[e >> 6] |= 1ull << (e & 63);
        sp -= range ? 2 : 1;
        break;
      }
      case TOp::SetIn: {
        TValue& e = sp[-2];
        TValue& s = sp[-1];
        if (e.tag != TTag::Int || s.tag != TTag::Set) FAIL(kTypeMismatch);
        // An element outside 0 to 255 is in no set, so the test gives 0 where adding it would be
        // an error.
        bool r = s.o && e.i >= 0 && e.i < 256 && ((static_cast<TSetValue*>(s.o)->bits[e.i >> 6] >> (e.i & 63)) & 1);
        Release(s);
        e = MakeInt(r);
        --sp;
        break;
      }
      case TOp::SetOp: {
        TValue& x = sp[-2];
        TValue& y = sp[-1];
        if (x.tag != TTag::Set || y.tag != TTag::Set) FAIL(kTypeMismatch);
        auto* r = new TSetValue;
        for (int k = 0; k < 4; ++k) {
          uint64_t s = x.o ? static_cast<TSetValue*>(x.o)->bits[k] : 0;
          uint64_t t = y.o ? static_cast<TSetValue*>(y.o)->bits[k] : 0;
          // Operand 0 is union, 1 difference, anything else intersection. [1,2] minus [2,3] is 6 &
          // ~12, which is 2, the set [1].
          r->bits[k] = a == 0 ? (s | t) : a == 1 ? (s & ~t) : (s & t);
        }
        Release(y);
        Release(x);
        x = MakeObj(TTag::Set, r);
        --sp;
        break;
      }
      // Opens a block with the handler's position in the operand and the depth in the next word.
      // The limit also stops recursion that opens a block in each frame.
      case TOp::TryX: case TOp::TryF: {
        if (blocks_.size() >= kMaxBlocks) FAIL("Stack overflow");
        STEP();
        TBlock b;
        b.kind = static_cast<TOp>(w & 0xFF) == TOp::TryX ? TBlock::kTryExcept : TBlock::kTryFinally;
        b.depth = ip[0];
        // Ties the block to this frame, so that the End instructions of a called procedure cannot
        // close it.
        b.frame = static_cast<uint32_t>(frames_.size() - 1);
        b.handler = a;
        blocks_.push_back(std::move(b));
        ip += 1;
        break;
      }
      // The try part ended without an exception: drop the block and jump over the handler.
      case TOp::EndTryX:
        if (blocks_.empty() || blocks_.back().frame != frames_.size() - 1 || blocks_.back().kind != TBlock::kTryExcept)
          FAIL("Invalid block structure");
        blocks_.pop_back();
        ip = code + a;
        break;
      // The block stays, now marked as running its finally part with nothing pending, and
      // execution falls into that part. EndFin closes it.
      case TOp::EndTryF:
        if (blocks_.empty() || blocks_.back().frame != frames_.size() - 1 || blocks_.back().kind != TBlock::kTryFinally)
          FAIL("Invalid block structure");
        blocks_.back().kind = TBlock::kInFinally;
        blocks_.back().pending = TBlock::kNone;
        break;
      case TOp::EndExc:
        if (blocks_.empty() || blocks_.back().frame != frames_.size() - 1 || blocks_.back().kind != TBlock::kInExcept)
          FAIL("Invalid block structure");
        blocks_.pop_back();
        break;
      case TOp::EndFin: {
        if (blocks_.empty() || blocks_.back().frame != frames_.size() - 1 || blocks_.back().kind != TBlock::kInFinally)
          FAIL("Invalid block structure");
        // The block is removed before its pending action resumes, so that action meets only the
        // blocks further out.
        TBlock b = std::move(blocks_.back());
        blocks_.pop_back();
        if (b.pending == TBlock::kException) {
          SAVE();
          throw TThrow{b.exc};
        }
        if (b.pending == TBlock::kLeave) {
          SAVE();
          STEP();
          uint32_t target = DoLeave(b.leaveTarget, b.leaveDepth);
          ip = code + target;
        }
        break;
      }
      // Jumps out of open blocks. Execution goes on wherever DoLeave says; EndFin uses the same
      // call to resume a leave that had to wait for a finally part.
      case TOp::Leave: {
        SAVE();
        STEP();
        uint32_t target = DoLeave(a, ip[0]);
        ip = code + target;
        break;
      }
      case TOp::Raise: {
        if (sp[-1].tag != TTag::Str) FAIL(kTypeMismatch);
        // A copy, so the message does not depend on the string on the stack.
        std::string msg = StrOf(sp[-1]);
        FAIL(msg);
      }
      // Looks from the innermost block outwards for a running handler, passing over other blocks,
      // but only within this frame: a handler in a calling procedure does not count. The same
      // exception object is thrown again, so it keeps its first position.
      case TOp::ReRaise: {
        std::shared_ptr<EScriptError> exc;
        for (size_t i = blocks_.size(); i-- > 0 && blocks_[i].frame == frames_.size() - 1;)
          if (blocks_[i].kind == TBlock::kInExcept) {
            exc = blocks_[i].exc;
            break;
          }
        if (!exc) FAIL("(There is no current exception)");
        SAVE();
        throw TThrow{exc};
      }
      case TOp::ExcNew: {
        if (sp[-1].tag != TTag::Str) FAIL(kTypeMismatch);
        // constant A: the class, then its ancestors, one per line
        std::vector<std::string> names;
        const std::string& chain = StrOf(constants_[a]);
        // The bound includes the end of the text, so the last name is added too and the list is
        // never empty, which front() below relies on. A chain of EMine and Exception gives the
        // class EMine and one ancestor.
        for (size_t at = 0; at <= chain.size();) {
          size_t nl = chain.find('\n', at);
          if (nl == std::string::npos) nl = chain.size();
          names.push_back(chain.substr(at, nl - at));
          at = nl + 1;
        }
        auto* e = new TExceptionObject;
        // Pointing at itself makes the object count as not nil and gives it an identity of its
        // own.
        e->ptr = e;
        std::string cls = names.front();
        names.erase(names.begin());
        // Must precede the next line, which reads fr->pc as the place of creation.
        SAVE();
        e->exc = std::make_shared<EScriptError>(StrOf(sp[-1]), cls, fr->proc, fr->pc, nullptr);
        e->exc->SetParents(std::move(names));
        Release(sp[-1]);
        sp[-1] = MakeObj(TTag::Obj, e);
        break;
      }
      case TOp::RaiseO: {
        auto* e = sp[-1].tag == TTag::Obj ? dynamic_cast<TExceptionObject*>(sp[-1].o) : nullptr;
        // Tested before the general type check to give nil its own message.
        if (sp[-1].tag == TTag::Nil) FAIL("Nil object reference");
        if (!e || !e->exc) FAIL(kTypeMismatch);
        SAVE();
        // Throws a copy that carries the position of this raise, since the object may have been
        // created elsewhere; the script's object keeps its own.
        throw TThrow{std::make_shared<EScriptError>(*e->exc, fr->proc, fr->pc)};
      }
      case TOp::ExcCur: {
        std::shared_ptr<EScriptError> exc;
        for (size_t i = blocks_.size(); i-- > 0 && blocks_[i].frame == frames_.size() - 1;)
          if (blocks_[i].kind == TBlock::kInExcept) {
            exc = blocks_[i].exc;
            break;
          }
        if (exc) {
          // Each use makes a new wrapper around the shared exception, so two of them are not equal
          // under =. Outside a handler of this frame the result is nil.
          auto* e = new TExceptionObject;
          e->ptr = e;
          e->exc = std::move(exc);
          *sp++ = MakeObj(TTag::Obj, e);
        } else {
          *sp++ = MakeNil();
        }
        break;
      }
      case TOp::ObjInfo: {
        if (sp[-1].tag == TTag::Nil) FAIL("Nil object reference");
        if (sp[-1].tag != TTag::Obj) FAIL(kTypeMismatch);
        auto* host = static_cast<THostObject*>(sp[-1].o);
        auto* e = dynamic_cast<TExceptionObject*>(host);
        std::string text;
        // Operand 0 asks for the message, any other for the class name. Exception objects answer
        // both; other host objects have only a class name, and not once they are freed.
        if (e && e->exc) text = a == 0 ? e->exc->Message() : e->exc->ExceptionClass();
        else if (host->freed) FAIL("Access to a freed object");
        else if (a == 0) FAIL(kTypeMismatch);
        else if (host->classIndex >= 0 && static_cast<size_t>(host->classIndex) < classes_.size())
          text = classes_[static_cast<size_t>(host->classIndex)].decl.name;
        else text = "TObject";
        Release(sp[-1]);
        sp[-1] = MakeStr(std::move(text));
        break;
      }
      default: FAIL("Invalid instruction");
    }
  }
#undef SAVE
#undef FAIL
#undef NEED_INT
#undef STEP
#undef RELOAD
#undef RELOAD_KEEP_IP
#undef DO_CALL
}

// The template is defined only here, so both variants are instantiated for callers elsewhere. The
// false one has the line check compiled out.
template void TScriptRuntime::Dispatch<true>(size_t);
template void TScriptRuntime::Dispatch<false>(size_t);

}  // namespace orvo::pascal
