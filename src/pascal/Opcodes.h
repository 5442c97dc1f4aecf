// The instruction set. Code is a sequence of 32-bit words; the low 8 bits of
// the first word are the opcode, the high 24 bits its operand A (signed where
// noted). Some instructions take further whole words. The machine works on an
// operand stack above the frame's locals; "a b -> c" notes the stack effect.
#pragma once
#include <cstdint>

namespace orvo::pascal {

enum class TOp : uint8_t {
  Nop,       // -
  PushI,     // -> A (signed 24-bit integer)
  PushK,     // -> constant A
  PushNil,   // -> nil
  PushStr0,  // -> ''
  LdL,       // -> local A
  StL,       // v -> ; local A := v
  LdG,       // -> global A
  StG,       // v -> ; global A := v
  MkRefL,    // -> reference to local A
  MkRefG,    // -> reference to global A
  MkRefE,    // agg i -> reference to element i
  MkRefF,    // agg -> reference to field A
  LdRef,     // ref -> value
  StRef,     // ref v -> ; stores through the reference
  LdE,       // agg i -> element i (index checked)
  StE,       // agg i v -> ; element i := v
  LdF,       // agg -> field A
  StF,       // agg v -> ; field A := v
  Add,       // a b -> a+b, wrapped to width A (TWidth)
  Sub,       // a b -> a-b, wrapped
  Mul,       // a b -> a*b, wrapped
  IDiv,      // a b -> a div b, wrapped; division by zero raises
  IMod,      // a b -> a mod b
  Neg,       // a -> -a, wrapped
  Shl,       // a b -> a shl b, wrapped
  Shr,       // a b -> a shr b (logical within width A)
  BAnd,      // a b -> a and b
  BOr,       // a b -> a or b
  BXor,      // a b -> a xor b
  BNot,      // a -> not a, wrapped to width A
  LNot,      // b -> not b (Boolean)
  FAdd,      // x y -> x+y (Double)
  FSub,      // x y -> x-y
  FMul,      // x y -> x*y
  FDiv,      // x y -> x/y (integers are converted)
  FNeg,      // x -> -x
  I2F,       // i -> Double(i)
  I2F1,      // i x -> Double(i) x
  Wrap,      // i -> i wrapped to width A
  CmpI,      // a b -> Boolean, relation A (TRel) on integers
  CmpF,      // x y -> Boolean, relation A on Doubles
  CmpS,      // s t -> Boolean, relation A on strings (byte order)
  CmpSet,    // s t -> Boolean: A = 0 equal, 1 not equal, 3 s <= t, 5 s >= t
  Concat,    // s t -> s+t
  Chr2S,     // c -> one-character string
  SIndex,    // s i -> character i (1-based, checked)
  SSetCh,    // ref i c -> ; character i of the referenced string := c
  Jmp,       // - ; jump to word A
  Jz,        // b -> ; jump to A when b = 0
  Jnz,       // b -> ; jump to A when b <> 0
  Call,      // args -> [result] ; calls procedure A
  CallI,     // args -> [result] ; calls import A (native or DLL function)
  CallV,     // args p -> [result] ; calls procedure value p; A = argument count | 0x10000 when a result is expected
  Ret,       // - ; returns (the result is the Result local)
  LdProc,    // -> procedure value of procedure A
  Pop,       // v ->
  Dup,       // v -> v v
  IncL,      // - ; local A += word1 (signed), wrapped to width word2
  ForNext,   // - ; if local A < local word1: local A += 1, jump to word2
  ForPrev,   // - ; if local A > local word1: local A -= 1, jump to word2
  NewAgg,    // -> new aggregate of shape A
  Copy,      // v -> copy of v (value-type aggregates are copied deeply)
  Len,       // s|arr -> length
  SetLen,    // ref n -> ; SetLength of the referenced string or dynamic array; new elements get init code A
  SetNew,    // -> empty set
  SetAdd,    // set e -> set with e (a new set when shared)
  SetRange,  // set lo hi -> set with lo..hi
  SetIn,     // e set -> Boolean
  SetOp,     // s t -> s op t; A = 0 union, 1 difference, 2 intersection
  TryX,      // - ; opens a try-except block, handler at A, nesting depth word1
  TryF,      // - ; opens a try-finally block, finally part at A, nesting depth word1
  EndTryX,   // - ; closes the try part of a try-except, jumps to A (past the handler)
  EndTryF,   // - ; closes the try part of a try-finally; the finally part follows
  EndFin,    // - ; ends a finally part: continues, re-raises or resumes a pending leave
  EndExc,    // - ; ends an except handler (its exception is done)
  Leave,     // - ; leaves blocks deeper than nesting depth word1 (running finally parts), then jumps to A
  Raise,     // msg -> ; raises an exception with the message
  ReRaise,   // - ; raises the exception being handled again
  GetProp,   // obj [index] -> value ; property A of the class table
  SetProp,   // obj [index] v -> ; property A
  CallM,     // obj args -> [result] ; method A of the class table
  Case,      // - (reserved)
  AppendL,   // s -> ; local A := local A + s, in place when the string is not shared
  ChkCls,    // obj -> obj ; raises "Invalid typecast" unless obj is nil or of class member A (or derived)
  IsCls,     // obj -> Boolean: obj is not nil and of class member A (or derived)
  LdL2,      // -> local (A & 0xFFF), local (A >> 12)  (two loads in one instruction)
  ExcNew,    // msg -> exception object; constant A (a string) names its class and ancestors, one per line
  RaiseO,    // obj -> ; raises the exception object
  ExcCur,    // -> the exception being handled in this frame (an exception object), nil when none
  ObjInfo,   // obj -> A = 0: the exception's message, 1: the object's class name
  Count_
};

enum TWidth : uint32_t {
  kWidthI32 = 0,  // Integer, Longint
  kWidthI64 = 1,  // Int64
  kWidthU32 = 2,  // Cardinal
  kWidthU8 = 3,   // Byte, Char
  kWidthU16 = 4,  // Word
  kWidthI8 = 5,   // ShortInt
  kWidthI16 = 6,  // SmallInt
  kWidthBool = 7, // Boolean: any non-zero value becomes 1
  kWidthCount
};

enum TRel : uint32_t { kRelEq, kRelNe, kRelLt, kRelLe, kRelGt, kRelGe, kRelCount };

inline int64_t WrapTo(int64_t v, uint32_t width) {
  if (width == kWidthI32) return static_cast<int32_t>(static_cast<uint32_t>(v));  // the common case first
  switch (width) {
    case kWidthI32: return static_cast<int32_t>(static_cast<uint32_t>(v));
    case kWidthU32: return static_cast<uint32_t>(v);
    case kWidthU8: return static_cast<uint8_t>(v);
    case kWidthU16: return static_cast<uint16_t>(v);
    case kWidthI8: return static_cast<int8_t>(static_cast<uint8_t>(v));
    case kWidthI16: return static_cast<int16_t>(static_cast<uint16_t>(v));
    case kWidthBool: return v != 0;
    default: return v;
  }
}

// Init codes say what a fresh slot holds: a scalar kind, or (kInitShape + k)
// a new aggregate of shape k.
enum TInit : uint32_t {
  kInitInt = 0,
  kInitDbl = 1,
  kInitStr = 2,
  kInitNil = 3,
  kInitSet = 4,
  kSetLenString = 5,  // SetLen's operand for SetLength of a string
  kInitShape = 0x100,
};

inline int OpWords(TOp op) {
  switch (op) {
    case TOp::TryX: case TOp::TryF: case TOp::Leave: return 2;
    case TOp::IncL: case TOp::ForNext: case TOp::ForPrev: return 3;
    default: return 1;
  }
}

inline uint32_t MakeWord(TOp op, uint32_t a = 0) { return static_cast<uint32_t>(op) | (a << 8); }
inline TOp WordOp(uint32_t w) { return static_cast<TOp>(w & 0xFF); }
inline uint32_t WordA(uint32_t w) { return w >> 8; }
inline int32_t WordSA(uint32_t w) { return static_cast<int32_t>(w) >> 8; }

const char* OpName(TOp op);

}  // namespace orvo::pascal
