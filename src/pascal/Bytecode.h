// Compiled script code: procedures, constants, aggregate shapes, imports and
// globals, with its byte form. The byte form starts with the identification
// "OrvoPSC" and a version; LoadScriptCode validates everything (sizes, indexes,
// init codes, jump targets, stack depths) before anything can run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pascal/Opcodes.h"

namespace orvo::pascal {

// Type codes of parameters and results, as the call-by-name interface and the
// native functions see them. kTypeVar marks a var parameter.
enum TTypeCode : uint8_t {
  kTypeVoid = 0,
  kTypeInt32 = 1,
  kTypeInt64 = 2,
  kTypeUInt32 = 3,
  kTypeBool = 4,
  kTypeChar = 5,
  kTypeString = 6,
  kTypeDouble = 7,
  kTypeOrdinal = 8,     // enumerations, Byte, Word, ...
  kTypeOther = 9,       // records, static arrays, sets, procedure values
  kTypeArrayConst = 10, // "array of const": a dynamic array of mixed values
  kTypeArray = 11,      // dynamic array
  kTypeObject = 12,     // engine object
  kTypeVar = 0x80,
};

struct TConstant {
  enum TKind : uint8_t { kInt, kDbl, kStr } kind = kInt;
  int64_t i = 0;
  double d = 0;
  std::string s;
};

// The layout of a record (one init code per field) or a static array (count
// elements of one init code).
struct TShape {
  bool isArray = false;
  uint32_t count = 0;               // static arrays
  uint32_t elemInit = 0;            // static arrays
  std::vector<uint32_t> fieldInit;  // records
};

struct TProcCode {
  std::string name;  // as declared
  std::vector<uint8_t> params;  // TTypeCode per parameter
  uint8_t result = kTypeVoid;
  uint32_t nlocals = 0;             // parameters + Result + locals
  uint32_t maxStack = 0;            // operand stack above the locals
  std::vector<uint32_t> localInit;  // init codes of the slots after the parameters
  std::vector<uint32_t> code;
  bool IsFunction() const { return result != kTypeVoid; }
};

// A function the code calls outside itself: a native function registered by
// the engine (dll empty), or a DLL import whose text is
// "dll:" + DLL name + '\0' + function name + '\0' + options.
struct TImport {
  std::string name;  // upper-case
  std::string dll;
  std::vector<uint8_t> params;
  uint8_t result = kTypeVoid;
};

// A member of an engine class the code uses, resolved by name at load.
struct TMemberRef {
  std::string className;  // upper-case
  std::string member;     // upper-case
  uint8_t kind = 0;       // 0 property get, 1 property set, 2 method, 3 the class itself (casts)
  uint8_t nargs = 0;      // index arguments (properties) or arguments (methods)
  bool hasResult = false;
};

// A global that starts with a constant's value instead of its init code's
// ("var X: Integer = 5;"); the constant's kind matches the global's init code.
// Since version 3 an entry may set one element of a global array or record:
// path holds the element (or field) index at each level
// ("const Names: array[0..2] of String = (...)").
struct TGlobalValue {
  uint32_t global = 0;
  uint32_t constant = 0;
  std::vector<uint32_t> path;
};
constexpr size_t kMaxGlobalValuePath = 16;

struct TScriptCode {
  std::vector<TConstant> constants;
  std::vector<TShape> shapes;
  std::vector<TProcCode> procs;
  std::vector<TImport> imports;
  std::vector<TMemberRef> members;
  std::vector<uint32_t> globalInit;  // one init code per global
  std::vector<TGlobalValue> globalValues;  // since version 2
};

constexpr char kCodeMagic[8] = {'O', 'r', 'v', 'o', 'P', 'S', 'C', 0x1A};
// Version 2 added globalValues, version 3 their element paths, the exception
// instructions (ExcNew, RaiseO, ExcCur, ObjInfo) and the constructor and Free
// members (kinds 4 and 5); code of versions 1 and 2 still loads.
constexpr uint32_t kCodeVersion = 3;

std::string SaveScriptCode(const TScriptCode& code);
// Parses and validates; throws Exception with a clear text on damaged code.
TScriptCode LoadScriptCode(const std::string& bytes);
// The validation alone (LoadScriptCode runs it); also used on compiler output in tests.
void ValidateScriptCode(const TScriptCode& code);

// A listing of the code, one instruction per line, for tests and debugging.
std::string Disassemble(const TScriptCode& code);

}  // namespace orvo::pascal
