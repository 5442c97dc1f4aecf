// The built-in routines: string, conversion and exception helpers a Pascal
// author reaches for first. Each has its declaration text; the compiler checks
// calls against it and the runtime binds the handler below by name.
#include "pascal/Builtins.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "base/StrFormat.h"
#include "pascal/Compiler.h"

namespace orvo::pascal {
namespace {

// Changes only a to z, whatever the locale; bytes above 127 pass through as they are.
std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// Integer text as the language reads it: optional sign, decimal or $hex.
bool ParseInt(const std::string& text, int64_t& out, int64_t lo, int64_t hi) {
  // Leading blanks are skipped but trailing ones are not: " 12" parses and "12 " fails. `out` is
  // written only on success.
  size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool neg = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  bool hex = false;
  if (i < n && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A lone sign or a bare "$" or "0x" has no digits and is refused.
  if (i >= n) return false;
  uint64_t v = 0;
  for (; i < n; ++i) {
    char c = text[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    uint64_t base = hex ? 16 : 10;
    // Tested before multiplying, so `v` cannot wrap round and pass the range checks below as a
    // small number.
    if (v > (UINT64_MAX - d) / base) return false;
    v = v * base + d;
  }
  if (hex && !neg) {
    // hex text may give the bit pattern of a negative 32-bit value
    if (hi == INT32_MAX && v <= 0xFFFFFFFFull) {
      // "$FFFFFFFF" becomes -1 for a 32-bit target. With a minus sign, or for a 64-bit target, hex
      // text goes through the ordinary range check.
      out = static_cast<int32_t>(static_cast<uint32_t>(v));
      return true;
    }
  }
  if (neg) {
    // Finds the magnitude of `lo` without negating it, which would overflow for INT64_MIN. For 32
    // bits this is 2147483647 + 1, so "-2147483648" is accepted and "-2147483649" is not.
    if (v > static_cast<uint64_t>(-(lo + 1)) + 1) return false;
    out = static_cast<int64_t>(0 - v);
  } else {
    if (v > static_cast<uint64_t>(hi)) return false;
    out = static_cast<int64_t>(v);
  }
  return true;
}

// Fifteen significant digits hide binary rounding noise: 0.1 prints as "0.1", and 1e20 as "1E+20".
std::string FloatText(double d) {
  if (std::isnan(d)) return "NAN";
  if (std::isinf(d)) return d > 0 ? "INF" : "-INF";
  std::string s = Format("%.15g", d);
  // the language writes exponents as E+NN
  size_t e = s.find('e');
  if (e != std::string::npos) s[e] = 'E';
  return s;
}

using TFn = bool (*)(TNativeCall&);

// Built on the first call and kept. The keys are upper case, and the lambdas capture nothing, so
// each converts to a plain TFn pointer. Arguments are numbered from 0 in the order of the
// declaration text.
const std::map<std::string, TFn>& Table() {
  static const std::map<std::string, TFn> table = {
      {"INTTOSTR", [](TNativeCall& c) { c.SetResultStr(std::to_string(c.Int(0))); return true; }},
      {"STRTOINT", [](TNativeCall& c) {
         int64_t v;
         if (!ParseInt(c.Str(0), v, INT32_MIN, INT32_MAX)) throw Exception("'" + c.Str(0) + "' is not a valid integer value");
         c.SetResultInt(v);
         return true;
       }},
      {"STRTOINTDEF", [](TNativeCall& c) {
         int64_t v;
         // `v` has no value unless ParseInt succeeds; the caller's default is used for bad text
         // and for numbers out of range alike.
         c.SetResultInt(ParseInt(c.Str(0), v, INT32_MIN, INT32_MAX) ? v : c.Int(1));
         return true;
       }},
      {"STRTOINT64", [](TNativeCall& c) {
         int64_t v;
         if (!ParseInt(c.Str(0), v, INT64_MIN, INT64_MAX)) throw Exception("'" + c.Str(0) + "' is not a valid integer value");
         c.SetResultInt(v);
         return true;
       }},
      {"STRTOINT64DEF", [](TNativeCall& c) {
         int64_t v;
         c.SetResultInt(ParseInt(c.Str(0), v, INT64_MIN, INT64_MAX) ? v : c.Int(1));
         return true;
       }},
      {"INTTOHEX", [](TNativeCall& c) {
         int64_t v = c.Int(0);
         // Digits is only a minimum width, held between 0 and 32; a longer number is not cut.
         int digits = static_cast<int>(std::min<int64_t>(std::max<int64_t>(c.Int(1), 0), 32));
         // Values that fit 32 bits, signed or unsigned, print as 32 bits: -1 gives FFFFFFFF.
         // Anything outside that range prints as 64 bits.
         std::string s = v >= INT32_MIN && v <= UINT32_MAX ? Format("%X", static_cast<uint32_t>(v))
                                                           : Format("%llX", static_cast<unsigned long long>(v));
         if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
         c.SetResultStr(s);
         return true;
       }},
      {"COPY", [](TNativeCall& c) {
         std::string s = c.Str(0);
         int64_t index = c.Int(1), count = c.Int(2);
         // Moving the index up to 1 leaves the count alone, so Copy('abc', -1, 2) gives 'ab'.
         if (index < 1) index = 1;
         if (count < 0 || index > static_cast<int64_t>(s.size())) {
           c.SetResultStr("");
           return true;
         }
         // The count is limited while still 64 bits wide, before the cast to size_t; substr then
         // stops at the end of the text.
         c.SetResultStr(s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(s.size())))));
         return true;
       }},
      {"POS", [](TNativeCall& c) {
         std::string sub = c.Str(0), s = c.Str(1);
         // Positions start at 1, and 0 means not found. An empty search text is never found,
         // although find would report it at the start.
         size_t p = sub.empty() ? std::string::npos : s.find(sub);
         c.SetResultInt(p == std::string::npos ? 0 : static_cast<int64_t>(p) + 1);
         return true;
       }},
      {"DELETE", [](TNativeCall& c) {
         std::string s = c.Str(0);
         int64_t index = c.Int(1), count = c.Int(2);
         // Unlike Copy, an index below 1 is not moved: the call does nothing and the variable is
         // not written back.
         if (index >= 1 && index <= static_cast<int64_t>(s.size()) && count > 0) {
           s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(s.size()))));
           c.SetVarStr(0, s);
         }
         return true;
       }},
      {"INSERT", [](TNativeCall& c) {
         std::string src = c.Str(0), s = c.Str(1);
         int64_t index = c.Int(2);
         // The index is pulled into 1 to length + 1. Inserting into 'ab' at 9 therefore uses 3 and
         // appends.
         if (index < 1) index = 1;
         if (index > static_cast<int64_t>(s.size()) + 1) index = static_cast<int64_t>(s.size()) + 1;
         if (s.size() + src.size() > kMaxStringLength) throw Exception("Out of string space");
         s.insert(static_cast<size_t>(index - 1), src);
         c.SetVarStr(1, s);
         return true;
       }},
      {"UPPERCASE", [](TNativeCall& c) { c.SetResultStr(UpperAscii(c.Str(0))); return true; }},
      {"LOWERCASE", [](TNativeCall& c) { c.SetResultStr(LowerAscii(c.Str(0))); return true; }},
      {"ANSIUPPERCASE", [](TNativeCall& c) { c.SetResultStr(UpperAscii(c.Str(0))); return true; }},
      {"ANSILOWERCASE", [](TNativeCall& c) { c.SetResultStr(LowerAscii(c.Str(0))); return true; }},
      {"STRINGOFCHAR", [](TNativeCall& c) {
         int64_t n = c.Int(1);
         if (n < 0) n = 0;
         // The limit is checked before the string is built, so an oversized count gives a script
         // error and no allocation.
         if (static_cast<uint64_t>(n) > kMaxStringLength) throw Exception("Out of string space");
         c.SetResultStr(std::string(static_cast<size_t>(n), static_cast<char>(c.Int(0))));
         return true;
       }},
      {"TRIM", [](TNativeCall& c) {
         std::string s = c.Str(0);
         // Trims every byte up to and including the space, so tabs and line breaks go too. The
         // unsigned comparison keeps bytes above 127, which could otherwise look negative. A text
         // of blanks only ends with b equal to e and gives an empty string.
         size_t b = 0, e = s.size();
         while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
         while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
         c.SetResultStr(s.substr(b, e - b));
         return true;
       }},
      {"TRIMLEFT", [](TNativeCall& c) {
         std::string s = c.Str(0);
         size_t b = 0;
         while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ') ++b;
         c.SetResultStr(s.substr(b));
         return true;
       }},
      {"TRIMRIGHT", [](TNativeCall& c) {
         std::string s = c.Str(0);
         size_t e = s.size();
         while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
         c.SetResultStr(s.substr(0, e));
         return true;
       }},
      {"FLOATTOSTR", [](TNativeCall& c) { c.SetResultStr(FloatText(c.Dbl(0))); return true; }},
      {"STRTOFLOAT", [](TNativeCall& c) {
         std::string s = c.Str(0);
         char* end = nullptr;
         // strtod sets errno on a range error but does not clear it, so an old value would make
         // good text fail.
         errno = 0;
         double d = std::strtod(s.c_str(), &end);
         // `*end` is nonzero when anything is left after the number, so "1.5x" and "1.5 " are both
         // refused.
         if (s.empty() || !end || *end || errno) throw Exception("'" + s + "' is not a valid floating point value");
         c.SetResultDbl(d);
         return true;
       }},
      {"ROUND", [](TNativeCall& c) {
         double d = c.Dbl(0);
         // Written as a negated range so that NaN, for which both comparisons are false, is
         // refused as well. The bounds lie just inside the Int64 range, which keeps the cast below
         // defined.
         if (!(d > -9.2e18 && d < 9.2e18)) throw Exception("Invalid floating point operation");
         // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
         // 4.
         c.SetResultInt(static_cast<int64_t>(std::nearbyint(d)));
         return true;
       }},
      {"TRUNC", [](TNativeCall& c) {
         double d = c.Dbl(0);
         if (!(d > -9.2e18 && d < 9.2e18)) throw Exception("Invalid floating point operation");
         // The cast drops the fraction toward zero, so -1.7 gives -1.
         c.SetResultInt(static_cast<int64_t>(d));
         return true;
       }},
      {"SQRT", [](TNativeCall& c) { c.SetResultDbl(std::sqrt(c.Dbl(0))); return true; }},
      {"COMPARESTR", [](TNativeCall& c) {
         // compare promises only the sign of its result, so it is reduced to -1, 0 or 1 for
         // scripts.
         int r = c.Str(0).compare(c.Str(1));
         c.SetResultInt(r < 0 ? -1 : r > 0 ? 1 : 0);
         return true;
       }},
      {"COMPARETEXT", [](TNativeCall& c) {
         int r = UpperAscii(c.Str(0)).compare(UpperAscii(c.Str(1)));
         c.SetResultInt(r < 0 ? -1 : r > 0 ? 1 : 0);
         return true;
       }},
      {"SAMETEXT", [](TNativeCall& c) { c.SetResultBool(UpperAscii(c.Str(0)) == UpperAscii(c.Str(1))); return true; }},
      {"FORMAT", [](TNativeCall& c) { c.SetResultStr(FormatValues(c.Str(0), c.Items(1))); return true; }},
      {"RAISEEXCEPTION", [](TNativeCall& c) -> bool { throw Exception(c.Str(0)); }},
      {"GETEXCEPTIONMESSAGE", [](TNativeCall& c) { c.SetResultStr(c.Runtime().CurrentExceptionMessage()); return true; }},
      {"GETEXCEPTIONCLASSNAME", [](TNativeCall& c) { c.SetResultStr(c.Runtime().CurrentExceptionClass()); return true; }},
      {"ABORT", [](TNativeCall&) -> bool { throw EAbort(); }},
      {"BOOLTOSTR", [](TNativeCall& c) { c.SetResultStr(c.Bool(0) ? "True" : "False"); return true; }},
  };
  return table;
}

}  // namespace

// Each name, in upper case, needs an entry in Table(), and the parameter order has to match the
// indexes its handler reads. The var parameters are the ones written back: argument 0 of Delete
// and argument 1 of Insert.
const std::vector<std::string>& BuiltinDeclarations() {
  static const std::vector<std::string> decls = {
      "function IntToStr(I: Int64): String;",
      "function StrToInt(S: String): Integer;",
      "function StrToIntDef(S: String; Def: Integer): Integer;",
      "function StrToInt64(S: String): Int64;",
      "function StrToInt64Def(S: String; Def: Int64): Int64;",
      "function IntToHex(Value: Int64; Digits: Integer): String;",
      "function Copy(S: String; Index, Count: Integer): String;",
      "function Pos(SubStr, S: String): Integer;",
      "procedure Delete(var S: String; Index, Count: Integer);",
      "procedure Insert(Source: String; var Dest: String; Index: Integer);",
      "function UpperCase(S: String): String;",
      "function LowerCase(S: String): String;",
      "function AnsiUpperCase(S: String): String;",
      "function AnsiLowerCase(S: String): String;",
      "function StringOfChar(C: Char; Count: Integer): String;",
      "function Trim(S: String): String;",
      "function TrimLeft(S: String): String;",
      "function TrimRight(S: String): String;",
      "function FloatToStr(E: Double): String;",
      "function StrToFloat(S: String): Double;",
      "function Round(E: Double): Int64;",
      "function Trunc(E: Double): Int64;",
      "function Sqrt(E: Double): Double;",
      "function CompareStr(S1, S2: String): Integer;",
      "function CompareText(S1, S2: String): Integer;",
      "function SameText(S1, S2: String): Boolean;",
      "function Format(Fmt: String; Args: array of const): String;",
      "procedure RaiseException(Msg: String);",
      "function GetExceptionMessage: String;",
      "function GetExceptionClassName: String;",
      "procedure Abort;",
      "function BoolToStr(B: Boolean): String;",
  };
  return decls;
}

// The lookup is exact, so the caller must pass the name in upper case; an unknown name gives
// nullptr.
TNativeHandler BuiltinHandler(const std::string& upperName) {
  auto it = Table().find(upperName);
  if (it == Table().end()) return nullptr;
  TFn fn = it->second;
  return [fn](TNativeCall& c) { return fn(c); };
}

// Copies plain text and expands each % item in one pass. `next` is the argument cursor: every
// conversion takes the value there and moves it on, and an explicit index resets it.
std::string FormatValues(const std::string& fmt, const std::vector<TVar>& args) {
  std::string out;
  size_t next = 0;
  // Always throws. The string return type exists only so that `return bad();` fits this function.
  auto bad = [&]() -> std::string { throw Exception("Format '" + fmt + "' invalid or incompatible with argument"); };
  for (size_t i = 0; i < fmt.size(); ++i) {
    char ch = fmt[i];
    if (ch != '%') {
      out += ch;
      continue;
    }
    if (++i >= fmt.size()) bad();
    if (fmt[i] == '%') {
      out += '%';
      continue;
    }
    // [index:][-][width][.prec]type
    size_t j = i;
    int num = -1;
    auto readNum = [&](int& v) {
      v = -1;
      if (j < fmt.size() && fmt[j] == '*') {
        if (next >= args.size() || args[next].Get().tag != TTag::Int) bad();
        v = static_cast<int>(args[next++].Get().i);
        ++j;
        return;
      }
      while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9') {
        v = (v < 0 ? 0 : v) * 10 + (fmt[j] - '0');
        // Stops long runs of digits before `v` could overflow.
        if (v > 1000) bad();
        ++j;
      }
    };
    readNum(num);
    if (j < fmt.size() && fmt[j] == ':') {
      if (num < 0) bad();
      // The index starts at 0, and later items carry on from it: "%1:s %s" with a, b, c gives "b
      // c".
      next = static_cast<size_t>(num);
      ++j;
      num = -1;
    } else {
      // The digits were not followed by a colon, so they were no index. Scanning goes back, and
      // the 5 of "%5d" is read again as the width.
      j = i;
    }
    bool left = false;
    if (j < fmt.size() && fmt[j] == '-') {
      left = true;
      ++j;
    }
    int width = -1, prec = -1;
    readNum(width);
    if (j < fmt.size() && fmt[j] == '.') {
      ++j;
      readNum(prec);
      // A point without digits means precision 0, so "%.f" prints no decimals; -1 remains the mark
      // for no precision at all.
      if (prec < 0) prec = 0;
    }
    if (j >= fmt.size()) bad();
    char type = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[j])));
    // Leaves `i` on the type letter; the loop's own step then moves past it.
    i = j;
    if (next >= args.size()) bad();
    const TValue& v = args[next++].Get();
    std::string piece;
    switch (type) {
      case 'd': case 'u': {
        if (v.tag != TTag::Int) bad();
        // %u reads the low 32 bits as unsigned, so -1 prints as 4294967295.
        int64_t x = type == 'u' ? static_cast<int64_t>(static_cast<uint32_t>(v.i)) : v.i;
        piece = std::to_string(x < 0 ? -x : x);
        // Zeros go in before the sign is put back, so "%.5d" of -42 gives "-00042".
        if (prec > 0 && static_cast<int>(piece.size()) < prec) piece.insert(0, static_cast<size_t>(prec) - piece.size(), '0');
        if (x < 0) piece.insert(0, "-");
        break;
      }
      case 'x': {
        if (v.tag != TTag::Int) bad();
        piece = v.i >= INT32_MIN && v.i <= UINT32_MAX ? Format("%X", static_cast<uint32_t>(v.i))
                                                      : Format("%llX", static_cast<unsigned long long>(v.i));
        if (prec > 0 && static_cast<int>(piece.size()) < prec) piece.insert(0, static_cast<size_t>(prec) - piece.size(), '0');
        break;
      }
      case 's':
        if (v.tag == TTag::Str) piece = StrOf(v);
        else bad();
        // For strings the precision is a maximum length: "%.3s" of "Setup" gives "Set".
        if (prec >= 0 && static_cast<size_t>(prec) < piece.size()) piece.resize(static_cast<size_t>(prec));
        break;
      case 'f': case 'e': case 'g': case 'n': case 'm': {
        double d;
        if (v.tag == TTag::Dbl) d = v.d;
        else if (v.tag == TTag::Int) d = static_cast<double>(v.i);
        else return bad();
        // Without a precision, %g uses 15 significant digits and the other float types 2 decimals.
        // %g rounds through text and back so that FloatText gives it the same spelling as
        // FloatToStr.
        int p = prec < 0 ? (type == 'g' ? 15 : 2) : std::min(prec, 40);
        if (type == 'e') piece = Format("%.*E", p, d);
        else if (type == 'g') piece = FloatText(std::stod(Format("%.*g", p, d)));
        else piece = Format("%.*f", p, d);
        if (type == 'n' || type == 'm') {
          size_t dot = piece.find('.');
          size_t intEnd = dot == std::string::npos ? piece.size() : dot;
          // A leading minus is not counted as a digit, so "-123.00" does not turn into "-,123.00".
          size_t start = piece[0] == '-' ? 1 : 0;
          // Commas go in from right to left, so the positions still to come stay valid:
          // "1234567.50" becomes "1234,567.50" and then "1,234,567.50".
          for (size_t k = intEnd; k > start + 3; k -= 3) piece.insert(k - 3, ",");
        }
        break;
      }
      case 'p':
        if (v.tag != TTag::Int) bad();
        // Always eight digits from the low 32 bits: 255 gives 000000FF.
        piece = Format("%08X", static_cast<uint32_t>(v.i));
        break;
      default: bad();
    }
    // Width only pads with spaces and never cuts: 42 under "%5d" gets three in front, under "%-5d"
    // three behind.
    if (width > 0 && static_cast<int>(piece.size()) < width) {
      if (left) piece.append(static_cast<size_t>(width) - piece.size(), ' ');
      else piece.insert(0, static_cast<size_t>(width) - piece.size(), ' ');
    }
    out += piece;
    if (out.size() > kMaxStringLength) throw Exception("Out of string space");
  }
  return out;
}

}  // namespace orvo::pascal
