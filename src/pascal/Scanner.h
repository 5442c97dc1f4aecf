// The scanner: turns script source into tokens. Identifiers and keywords are
// case-insensitive; comments are { }, (* *) and //. String literals are
// 'quoted' with '' for a quote, and #nn / #$hh character codes join them.
#pragma once
#include <cstdint>
#include <string>

namespace orvo::pascal {

enum class TTok {
  End, Ident, Int, Real, Str,
  // punctuation
  Plus, Minus, Star, Slash, Eq, Ne, Lt, Le, Gt, Ge, LParen, RParen, LBrack, RBrack,
  Comma, Semi, Colon, Assign, Dot, DotDot, At, Caret,
  // keywords
  KAnd, KArray, KBegin, KCase, KConst, KDiv, KDo, KDownto, KElse, KEnd, KExcept, KExternal, KFinally,
  KFor, KForward, KFunction, KIf, KIn, KMod, KNil, KNot, KOf, KOr, KProcedure, KProgram, KRaise,
  KRecord, KRepeat, KSet, KShl, KShr, KThen, KTo, KTry, KType, KUntil, KUses, KVar, KWhile, KWith, KXor,
  KOut, KIs, KAs,
};

struct TToken {
  TTok kind = TTok::End;
  std::string text;   // identifier as written, or the string literal's bytes
  std::string upper;  // identifier upper-case
  int64_t ival = 0;
  double dval = 0;
  int line = 1, col = 1;
};

class TScanner {
public:
  TScanner(const std::string& source, const std::string& fileName);
  // The next token; throws TCompileError on a malformed token.
  TToken Next();

private:
  [[noreturn]] void Fail(const std::string& msg, int line, int col);
  void SkipSpaceAndComments();
  int Peek(size_t ahead = 0) const { return pos_ + ahead < src_.size() ? static_cast<unsigned char>(src_[pos_ + ahead]) : -1; }
  void Advance();

  const std::string& src_;
  std::string file_;
  size_t pos_ = 0;
  int line_ = 1, col_ = 1;
};

const char* TokenText(TTok t);

}  // namespace orvo::pascal
