// One argument of a call into the script by name: a 32-bit integer, a
// Boolean, a reference to a Boolean the script may change (Cancel, Confirm),
// or a string.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvo {

// One argument of a call by name.
struct TScriptArg {
  enum TKind { kInteger, kBoolean, kBooleanRef, kString, kDouble, kPointer } kind = kInteger;
  int32_t i = 0;
  bool b = false;
  bool* ref = nullptr;
  std::string s;
  static TScriptArg Int(int32_t v) { TScriptArg a; a.kind = kInteger; a.i = v; return a; }
  static TScriptArg Bool(bool v) { TScriptArg a; a.kind = kBoolean; a.b = v; return a; }
  static TScriptArg BoolRef(bool& v) { TScriptArg a; a.kind = kBooleanRef; a.ref = &v; return a; }
  static TScriptArg Str(std::string v) { TScriptArg a; a.kind = kString; a.s = std::move(v); return a; }
  // The single empty string passed to events without parameters.
  static TScriptArg Placeholder() { return Str(""); }
};
using TScriptArgs = std::vector<TScriptArg>;

}  // namespace orvo
