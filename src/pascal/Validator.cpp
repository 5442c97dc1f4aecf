// Validation of compiled code before it runs: every index in range, every jump
// on an instruction, every init code and shape sound, and the operand stack
// depth at each instruction the same on every path and within the procedure's
// declared maximum. What remains for run time (types of values, indexes of
// elements, nesting of blocks) the interpreter checks itself.
#include "base/Exception.h"
#include "base/StrFormat.h"
#include "pascal/Bytecode.h"
#include "pascal/CodeInfo.h"
#include "pascal/Value.h"

namespace orvo::pascal {
namespace {

// Throws and never returns, so the code after a failed test can rely on what was tested, and
// validation stops at the first fault found.
[[noreturn]] void Invalid(const std::string& what) {
  throw Exception("The compiled script code is damaged (" + what + ")");
}

// Masks off the kTypeVar flag before the range test, so a var parameter passes with the same base
// codes as a value parameter. Results must not carry the flag; callers test that separately.
bool ValidTypeCode(uint8_t t) {
  uint8_t base = t & ~kTypeVar;
  return base <= kTypeObject;
}

// Keeps a reference to the code, which must outlive the validator. Sizes computed by CheckShapes
// are reused by the later checks, so one object serves one Run.
class TValidator {
public:
  explicit TValidator(const TScriptCode& c) : c_(c) {}

  void Run() {
    // Must come first: InitSize reads shapeSize_, which this call fills.
    CheckShapes();
    uint64_t globalSlots = 0;
    if (c_.globalInit.size() > (1u << 20)) Invalid("too many globals");
    for (uint32_t init : c_.globalInit) globalSlots += InitSize(init);
    if (globalSlots > 4 * kMaxShapeSlots) Invalid("globals too large");
    // Each preset value names a global, a path into it and a constant. The walk starts at the
    // global's init code and steps one level per index. For a record whose field 1 is an array of
    // 3 integers, path {1, 2} goes to fieldInit[1], then to elemInit as 2 < 3, and ends at
    // kInitInt. An empty path means the global itself.
    for (const TGlobalValue& g : c_.globalValues) {
      if (g.global >= c_.globalInit.size() || g.constant >= c_.constants.size()) Invalid("global value");
      if (g.path.size() > kMaxGlobalValuePath) Invalid("global value path");
      uint32_t init = c_.globalInit[g.global];
      for (uint32_t idx : g.path) {
        // A path may only step into a shape. The lower bound is tested first so that the unsigned
        // subtraction cannot wrap.
        if (init < kInitShape || init - kInitShape >= c_.shapes.size()) Invalid("global value path");
        const TShape& sh = c_.shapes[init - kInitShape];
        if (sh.isArray ? idx >= sh.count : idx >= sh.fieldInit.size()) Invalid("global value path");
        init = sh.isArray ? sh.elemInit : sh.fieldInit[idx];
      }
      // The path must end at a plain slot of exactly the constant's kind: an integer constant is
      // refused for a double slot, and a path that stops at a whole record or array fails too.
      const TConstant::TKind kind = c_.constants[g.constant].kind;
      if (!((kind == TConstant::kInt && init == kInitInt) || (kind == TConstant::kDbl && init == kInitDbl) ||
            (kind == TConstant::kStr && init == kInitStr)))
        Invalid("global value type");
    }
    for (const auto& imp : c_.imports) {
      if (imp.name.empty() || imp.params.size() > 255) Invalid("import");
      for (uint8_t t : imp.params)
        if (!ValidTypeCode(t)) Invalid("import parameter type");
      if (!ValidTypeCode(imp.result) || (imp.result & kTypeVar)) Invalid("import result type");
    }
    // Kind 3 refers to a class alone, so only there may the member name be empty. Kind 5 must take
    // no arguments.
    for (const auto& m : c_.members)
      if (m.kind > 5 || m.className.empty() || (m.member.empty() && m.kind != 3) || (m.kind == 5 && m.nargs != 0))
        Invalid("class member");
    if (c_.procs.size() > (1u << 20)) Invalid("too many procedures");
    // A call may name a later procedure that has not been checked yet. Only its parameter count
    // and result are read for that, and a fault in it still fails the whole run.
    for (size_t i = 0; i < c_.procs.size(); ++i) CheckProc(c_.procs[i], i);
  }

private:
  // Codes up to kInitSet are plain values; from kInitShape on they index a shape, which must lie
  // below shapeLimit. CheckShapes passes the current shape's index as the limit, later callers the
  // full count.
  bool ValidInit(uint32_t init, size_t shapeLimit) const {
    if (init <= kInitSet) return true;
    return init >= kInitShape && init - kInitShape < shapeLimit;
  }

  // Slots taken by a value with this init code: 1 for a plain one, the precomputed total for a
  // shape.
  uint64_t InitSize(uint32_t init) const {
    if (!ValidInit(init, c_.shapes.size())) Invalid("init code");
    return init >= kInitShape ? shapeSize_[init - kInitShape] : 1;
  }

  // Shapes may only contain shapes defined before them, so they form no cycles
  // and their sizes are known; each is capped.
  void CheckShapes() {
    for (size_t k = 0; k < c_.shapes.size(); ++k) {
      const TShape& s = c_.shapes[k];
      // The aggregate itself counts as one slot. An array of 10 integers takes 1 + 10 = 11, and a
      // record holding that array and one integer takes 1 + 11 + 1 = 13.
      uint64_t size = 1;
      if (s.isArray) {
        // With k as the limit, the element's size is already in shapeSize_ when it is read below.
        // The count is capped before it is multiplied.
        if (!ValidInit(s.elemInit, k) || s.count > kMaxArrayLength || !s.fieldInit.empty()) Invalid("array shape");
        uint64_t elem = s.elemInit >= kInitShape ? shapeSize_[s.elemInit - kInitShape] : 1;
        size += elem * s.count;
      } else {
        if (s.fieldInit.size() > 65535) Invalid("record shape");
        for (uint32_t f : s.fieldInit) {
          if (!ValidInit(f, k)) Invalid("record shape");
          size += f >= kInitShape ? shapeSize_[f - kInitShape] : 1;
        }
      }
      if (size > kMaxShapeSlots) Invalid("shape too large");
      shapeSize_.push_back(size);
    }
  }

  void CheckProc(const TProcCode& p, size_t index) {
    std::string where = Format("procedure %u", static_cast<unsigned>(index));
    if (p.params.size() > 255) Invalid(where + ": parameters");
    for (uint8_t t : p.params)
      if (!ValidTypeCode(t)) Invalid(where + ": parameter type");
    if (!ValidTypeCode(p.result) || (p.result & kTypeVar)) Invalid(where + ": result type");
    // A function needs one local for its result besides its parameters. Parameters have no init
    // code: with 2 parameters, a result and 3 variables, nlocals is 6 and localInit has 4 entries.
    // Testing nlocals < fixed first keeps the subtraction from wrapping.
    size_t fixed = p.params.size() + (p.IsFunction() ? 1 : 0);
    if (p.nlocals < fixed || p.nlocals > 65535 || p.localInit.size() != p.nlocals - p.params.size())
      Invalid(where + ": locals");
    uint64_t localSlots = 0;
    for (uint32_t init : p.localInit) localSlots += InitSize(init);
    if (localSlots > kMaxShapeSlots) Invalid(where + ": locals too large");
    if (p.maxStack > 4096) Invalid(where + ": stack");
    if (p.code.empty() || p.code.size() > (1u << 24) - 1) Invalid(where + ": code size");
    CheckCode(p, where);
  }

  // Works in two passes. The first decodes the words in order and marks where instructions start;
  // the second follows control flow from word 0 with a work list, checking operands and recording
  // the stack depth at each instruction it reaches.
  void CheckCode(const TProcCode& p, const std::string& where) {
    const auto& code = p.code;
    const size_t n = code.size();
    // Operand words stay 0 here, so a jump into the middle of a longer instruction is refused.
    std::vector<uint8_t> start(n, 0);
    for (size_t pc = 0; pc < n;) {
      TOp op = WordOp(code[pc]);
      if (op >= TOp::Count_ || op == TOp::Case) Invalid(where + ": opcode");
      start[pc] = 1;
      pc += OpWords(op);
      // Ensures that the last instruction's extra words exist, which lets the second pass read
      // w[1] and w[2] without bounds tests.
      if (pc > n) Invalid(where + ": truncated instruction");
    }
    auto target = [&](uint32_t t) {
      if (t >= n || !start[t]) Invalid(where + ": jump target");
      return t;
    };
    // Depth on entry to each instruction, -1 while unreached. An instruction is queued only when
    // its depth is first set, so loops in the code are walked once and the work list runs empty.
    std::vector<int32_t> depth(n, -1);
    std::vector<uint32_t> work;
    auto flow = [&](uint32_t to, int32_t d) {
      if (to >= n) Invalid(where + ": code runs off its end");
      if (depth[to] < 0) {
        depth[to] = d;
        work.push_back(to);
      } else if (depth[to] != d) {
        Invalid(where + ": stack depth differs between paths");
      }
    };
    flow(0, 0);
    while (!work.empty()) {
      uint32_t pc = work.back();
      work.pop_back();
      const uint32_t* w = &code[pc];
      TOp op = WordOp(*w);
      uint32_t a = WordA(*w);
      // Must precede flow: this is where jump targets are confirmed to be instruction starts.
      CheckOperands(p, op, w, a, where, target);
      int pops = 0, pushes = 0;
      InstrEffect(c_, w, pops, pushes);
      // An Add reached at depth 2 pops 2 and pushes 1, leaving 1; reached at depth 1 it is an
      // underflow. The maximum is compared with the depth after the instruction.
      int32_t d = depth[pc];
      if (d < pops) Invalid(where + ": stack underflow");
      int32_t nd = d - pops + pushes;
      if (nd > static_cast<int32_t>(p.maxStack)) Invalid(where + ": stack overflow");
      uint32_t next = pc + OpWords(op);
      switch (op) {
        case TOp::Jmp: flow(a, nd); break;
        case TOp::Jz: case TOp::Jnz: flow(next, nd); flow(a, nd); break;
        // Paths end here with an empty stack, so a function's result cannot be handed back as a
        // leftover operand.
        case TOp::Ret: case TOp::ReRaise:
          if (d != 0) Invalid(where + ": return with values on the stack");
          break;
        // Also ends the path, but values may remain below the one popped.
        case TOp::Raise: case TOp::RaiseO: break;
        case TOp::Leave: case TOp::EndTryX:
          if (d != 0) Invalid(where + ": block exit with values on the stack");
          flow(a, 0);
          break;
        // The code at a is entered at depth 0 as well as the block body, so it is checked even if
        // no jump in the body leads to it.
        case TOp::TryX: case TOp::TryF:
          if (d != 0) Invalid(where + ": block entry with values on the stack");
          flow(a, 0);
          flow(next, 0);
          break;
        case TOp::EndTryF: case TOp::EndFin: case TOp::EndExc:
          if (d != 0) Invalid(where + ": block end with values on the stack");
          flow(next, 0);
          break;
        case TOp::ForNext: case TOp::ForPrev: flow(next, nd); flow(w[2], nd); break;
        default: flow(next, nd); break;
      }
    }
  }

  template <class F>
  void CheckOperands(const TProcCode& p, TOp op, const uint32_t* w, uint32_t a, const std::string& where, F target) {
    auto need = [&](bool ok, const char* what) {
      if (!ok) Invalid(where + ": " + what);
    };
    switch (op) {
      case TOp::PushK: need(a < c_.constants.size(), "constant index"); break;
      // Two local indexes packed in 12 bits each: a = 12293 is 3 * 4096 + 5, meaning locals 5 and
      // 3.
      case TOp::LdL2: need((a & 0xFFF) < p.nlocals && (a >> 12) < p.nlocals, "local index"); break;
      case TOp::LdL: case TOp::StL: case TOp::MkRefL: case TOp::AppendL: need(a < p.nlocals, "local index"); break;
      case TOp::LdG: case TOp::StG: case TOp::MkRefG: need(a < c_.globalInit.size(), "global index"); break;
      case TOp::Add: case TOp::Sub: case TOp::Mul: case TOp::IDiv: case TOp::IMod: case TOp::Neg:
      case TOp::Shl: case TOp::Shr: case TOp::BNot: case TOp::Wrap:
        need(a < kWidthCount, "width");
        break;
      case TOp::CmpI: case TOp::CmpF: case TOp::CmpS: need(a < kRelCount, "relation"); break;
      case TOp::CmpSet: need(a == kRelEq || a == kRelNe || a == kRelLe || a == kRelGe, "set relation"); break;
      case TOp::Jmp: case TOp::Jz: case TOp::Jnz: case TOp::EndTryX: case TOp::TryX: case TOp::TryF:
      case TOp::Leave:
        target(a);
        break;
      case TOp::Call: case TOp::LdProc: need(a < c_.procs.size(), "procedure index"); break;
      case TOp::CallI: need(a < c_.imports.size(), "import index"); break;
      // The low 16 bits hold the argument count and bit 16 tells whether a result is pushed;
      // higher bits must be clear. 0x10002 is two arguments with a result.
      case TOp::CallV: need((a & 0xFFFF) <= 255 && (a & ~0x1FFFFu) == 0, "call arguments"); break;
      case TOp::IncL: need(a < p.nlocals && w[2] < kWidthCount, "increment"); break;
      case TOp::ForNext: case TOp::ForPrev:
        need(a < p.nlocals && w[1] < p.nlocals, "loop variable");
        target(w[2]);
        break;
      case TOp::NewAgg: need(a < c_.shapes.size(), "shape index"); break;
      case TOp::SetLen: need(a == kSetLenString || ValidInit(a, c_.shapes.size()), "init code"); break;
      case TOp::SetOp: need(a < 3, "set operation"); break;
      // Each member instruction accepts only its own kinds: 0 for GetProp, 1 for SetProp, 2, 4 and
      // 5 for CallM, 3 for the class tests.
      case TOp::GetProp: need(a < c_.members.size() && c_.members[a].kind == 0, "property"); break;
      case TOp::SetProp: need(a < c_.members.size() && c_.members[a].kind == 1, "property"); break;
      case TOp::CallM:
        need(a < c_.members.size() && (c_.members[a].kind == 2 || c_.members[a].kind == 4 || c_.members[a].kind == 5),
             "method");
        break;
      case TOp::ChkCls: case TOp::IsCls: need(a < c_.members.size() && c_.members[a].kind == 3, "class"); break;
      case TOp::ExcNew:
        need(a < c_.constants.size() && c_.constants[a].kind == TConstant::kStr && !c_.constants[a].s.empty(),
             "exception class");
        break;
      case TOp::ObjInfo: need(a < 2, "object information"); break;
      default: break;
    }
  }

  const TScriptCode& c_;
  // Slot totals, parallel to c_.shapes and each at most kMaxShapeSlots.
  std::vector<uint64_t> shapeSize_;
};

}  // namespace

// Reports how many values an instruction takes from the stack and how many it leaves. An index
// outside its table yields 0 and 0 instead of a read out of range; instructions not listed, such
// as Jmp and Ret, also leave the stack alone.
void InstrEffect(const TScriptCode& c, const uint32_t* w, int& pops, int& pushes) {
  TOp op = WordOp(*w);
  uint32_t a = WordA(*w);
  pops = 0;
  pushes = 0;
  switch (op) {
    case TOp::PushI: case TOp::PushK: case TOp::PushNil: case TOp::PushStr0: case TOp::LdL: case TOp::LdG:
    case TOp::MkRefL: case TOp::MkRefG: case TOp::LdProc: case TOp::NewAgg: case TOp::SetNew:
      pushes = 1;
      break;
    case TOp::StL: case TOp::StG: case TOp::Pop: case TOp::AppendL: case TOp::Jz: case TOp::Jnz: case TOp::Raise:
    case TOp::RaiseO: pops = 1; break;
    case TOp::ExcCur: pushes = 1; break;
    case TOp::ExcNew: case TOp::ObjInfo: pops = 1; pushes = 1; break;
    case TOp::MkRefE: case TOp::LdE: case TOp::Add: case TOp::Sub: case TOp::Mul: case TOp::IDiv: case TOp::IMod:
    case TOp::Shl: case TOp::Shr: case TOp::BAnd: case TOp::BOr: case TOp::BXor: case TOp::FAdd: case TOp::FSub:
    case TOp::FMul: case TOp::FDiv: case TOp::CmpI: case TOp::CmpF: case TOp::CmpS: case TOp::CmpSet:
    case TOp::Concat: case TOp::SIndex: case TOp::SetAdd: case TOp::SetIn: case TOp::SetOp:
      pops = 2; pushes = 1;
      break;
    case TOp::MkRefF: case TOp::LdRef: case TOp::LdF: case TOp::Neg: case TOp::BNot: case TOp::LNot:
    case TOp::FNeg: case TOp::I2F: case TOp::Wrap: case TOp::Chr2S: case TOp::Copy: case TOp::Len:
    case TOp::ChkCls: case TOp::IsCls:
      pops = 1; pushes = 1;
      break;
    // Counting I2F1 as 2 and 2 rather than 0 and 0 makes the underflow test demand that both
    // values are present.
    case TOp::I2F1: case TOp::Dup:
      pops = op == TOp::Dup ? 1 : 2; pushes = 2;
      break;
    case TOp::LdL2: pushes = 2; break;
    case TOp::StRef: case TOp::StF: case TOp::SetLen: pops = 2; break;
    case TOp::StE: case TOp::SSetCh: pops = 3; break;
    case TOp::SetRange: pops = 3; pushes = 1; break;
    case TOp::Call:
      if (a < c.procs.size()) {
        pops = static_cast<int>(c.procs[a].params.size());
        pushes = c.procs[a].IsFunction() ? 1 : 0;
      }
      break;
    case TOp::CallI:
      if (a < c.imports.size()) {
        pops = static_cast<int>(c.imports[a].params.size());
        pushes = c.imports[a].result != kTypeVoid ? 1 : 0;
      }
      break;
    case TOp::CallV:
      // One more than the arguments, for the procedure value being called.
      pops = static_cast<int>(a & 0xFFFF) + 1;
      pushes = (a & 0x10000) ? 1 : 0;
      break;
    case TOp::GetProp: case TOp::SetProp: case TOp::CallM:
      if (a < c.members.size()) {
        const TMemberRef& m = c.members[a];
        // One for the object, then the arguments, then the assigned value for SetProp: setting a
        // property with one index pops 3. A kind 4 call pushes a result whatever hasResult says.
        pops = 1 + m.nargs + (op == TOp::SetProp ? 1 : 0);
        pushes = (op == TOp::GetProp || (op == TOp::CallM && (m.hasResult || m.kind == 4))) ? 1 : 0;
      }
      break;
    default: break;
  }
}

// Returns normally only if every check passed; otherwise the Exception from Invalid reaches the
// caller.
void ValidateScriptCode(const TScriptCode& code) { TValidator(code).Run(); }

}  // namespace orvo::pascal
