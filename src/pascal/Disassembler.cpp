// A listing of compiled code: one instruction per line, "proc N NAME" headers.
#include "base/StrFormat.h"
#include "pascal/Bytecode.h"

namespace orvo::pascal {

// The names must stand in the order of TOp, since the opcode's value is the index. The assertion
// below catches a missing or extra name, but not two that are swapped.
const char* OpName(TOp op) {
  static const char* const names[] = {
      "Nop", "PushI", "PushK", "PushNil", "PushStr0", "LdL", "StL", "LdG", "StG", "MkRefL", "MkRefG", "MkRefE",
      "MkRefF", "LdRef", "StRef", "LdE", "StE", "LdF", "StF", "Add", "Sub", "Mul", "IDiv", "IMod", "Neg", "Shl",
      "Shr", "BAnd", "BOr", "BXor", "BNot", "LNot", "FAdd", "FSub", "FMul", "FDiv", "FNeg", "I2F", "I2F1", "Wrap",
      "CmpI", "CmpF", "CmpS", "CmpSet", "Concat", "Chr2S", "SIndex", "SSetCh", "Jmp", "Jz", "Jnz", "Call", "CallI",
      "CallV", "Ret", "LdProc", "Pop", "Dup", "IncL", "ForNext", "ForPrev", "NewAgg", "Copy", "Len", "SetLen",
      "SetNew", "SetAdd", "SetRange", "SetIn", "SetOp", "TryX", "TryF", "EndTryX", "EndTryF", "EndFin", "EndExc",
      "Leave", "Raise", "ReRaise", "GetProp", "SetProp", "CallM", "Case", "AppendL", "ChkCls", "IsCls", "LdL2",
      "ExcNew", "RaiseO", "ExcCur", "ObjInfo"};
  static_assert(sizeof names / sizeof *names == static_cast<size_t>(TOp::Count_), "one name per opcode");
  return op < TOp::Count_ ? names[static_cast<size_t>(op)] : "?";
}

// Walks each procedure word by word, stepping by the length of each instruction.
std::string Disassemble(const TScriptCode& code) {
  std::string out;
  for (size_t p = 0; p < code.procs.size(); ++p) {
    const TProcCode& proc = code.procs[p];
    out += Format("proc %u %s params=%u locals=%u stack=%u\n", static_cast<unsigned>(p), proc.name.c_str(),
                  static_cast<unsigned>(proc.params.size()), proc.nlocals, proc.maxStack);
    for (size_t pc = 0; pc < proc.code.size();) {
      TOp op = WordOp(proc.code[pc]);
      // PushI carries a signed operand, so it is read with WordSA; the other opcodes show theirs
      // unsigned through WordA.
      out += Format("  %4u %-8s %d", static_cast<unsigned>(pc), OpName(op),
                    op == TOp::PushI ? WordSA(proc.code[pc]) : static_cast<int>(WordA(proc.code[pc])));
      // An unknown opcode counts as one word, so the listing always moves on and ends.
      int words = op < TOp::Count_ ? OpWords(op) : 1;
      // The second bound stops an instruction cut off at the end of the code from reading past it.
      for (int k = 1; k < words && pc + k < proc.code.size(); ++k) out += Format(" %d", static_cast<int>(proc.code[pc + k]));
      // A call target gets its name only when the index is in range, so a listing of damaged code
      // still prints the number.
      if (op == TOp::CallI && WordA(proc.code[pc]) < code.imports.size()) out += "  ; " + code.imports[WordA(proc.code[pc])].name;
      if (op == TOp::Call && WordA(proc.code[pc]) < code.procs.size()) out += "  ; " + code.procs[WordA(proc.code[pc])].name;
      out += "\n";
      pc += words;
    }
  }
  return out;
}

}  // namespace orvo::pascal
