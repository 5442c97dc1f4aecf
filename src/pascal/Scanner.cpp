/*
 * Walks a source text byte by byte and hands it out as tokens, one per call to Next, until the
 * text ends. Next first drops blanks and comments, then picks a branch by the first character, and
 * that branch consumes the token's characters. Peek looks ahead without moving and Advance alone
 * moves the position, so line and column stay in step with it. Malformed input leaves through
 * Fail, which throws with the file name and a position. The keyword table serves both directions:
 * Next turns words into tokens with it, and TokenText turns keyword tokens back into words.
 */
#include "pascal/Scanner.h"

#include <cmath>
#include <cstring>

#include "pascal/CompileError.h"

namespace orvo::pascal {
namespace {

struct TKeyword {
  const char* name;
  TTok tok;
};
// Names must be upper-case, since Next compares them with the upper-cased identifier. A keyword
// token without an entry here would never be produced, and TokenText would call it "token".
const TKeyword kKeywords[] = {
    {"AND", TTok::KAnd}, {"ARRAY", TTok::KArray}, {"BEGIN", TTok::KBegin}, {"CASE", TTok::KCase},
    {"CONST", TTok::KConst}, {"DIV", TTok::KDiv}, {"DO", TTok::KDo}, {"DOWNTO", TTok::KDownto},
    {"ELSE", TTok::KElse}, {"END", TTok::KEnd}, {"EXCEPT", TTok::KExcept}, {"EXTERNAL", TTok::KExternal},
    {"FINALLY", TTok::KFinally}, {"FOR", TTok::KFor}, {"FORWARD", TTok::KForward},
    {"FUNCTION", TTok::KFunction}, {"IF", TTok::KIf}, {"IN", TTok::KIn}, {"MOD", TTok::KMod},
    {"NIL", TTok::KNil}, {"NOT", TTok::KNot}, {"OF", TTok::KOf}, {"OR", TTok::KOr},
    {"PROCEDURE", TTok::KProcedure}, {"PROGRAM", TTok::KProgram}, {"RAISE", TTok::KRaise},
    {"RECORD", TTok::KRecord}, {"REPEAT", TTok::KRepeat}, {"SET", TTok::KSet}, {"SHL", TTok::KShl},
    {"SHR", TTok::KShr}, {"THEN", TTok::KThen}, {"TO", TTok::KTo}, {"TRY", TTok::KTry},
    {"TYPE", TTok::KType}, {"UNTIL", TTok::KUntil}, {"USES", TTok::KUses}, {"VAR", TTok::KVar},
    {"WHILE", TTok::KWhile}, {"WITH", TTok::KWith}, {"XOR", TTok::KXor}, {"OUT", TTok::KOut},
    {"IS", TTok::KIs}, {"AS", TTok::KAs},
};

// Takes an int so that the -1 Peek gives at the end fails both tests and ends the scanning loops.
// Bytes above 127 don't count as letters either.
bool IsIdentStart(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
int HexDigit(int c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The source is kept by reference, so the string must outlive the scanner; the file name is
// copied.
TScanner::TScanner(const std::string& source, const std::string& fileName) : src_(source), file_(fileName) {}

void TScanner::Fail(const std::string& msg, int line, int col) { throw TCompileError(file_, line, col, msg); }

void TScanner::Advance() {
  if (pos_ >= src_.size()) return;
  // Only '\n' starts a new line, so "\r\n" counts once and the '\r' just takes a column.
  if (src_[pos_] == '\n') {
    ++line_;
    col_ = 1;
  } else {
    ++col_;
  }
  ++pos_;
}

void TScanner::SkipSpaceAndComments() {
  for (;;) {
    int c = Peek();
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0x1A) {
      Advance();
    } else if (c == '/' && Peek(1) == '/') {
      while (Peek() != -1 && Peek() != '\n') Advance();
    } else if (c == '{') {
      // The opening position is kept so that the error points at the comment's start, not at the
      // end of the text. Comments don't nest: the first '}' closes.
      int l = line_, k = col_;
      while (Peek() != -1 && Peek() != '}') Advance();
      if (Peek() == -1) Fail("Unterminated comment", l, k);
      Advance();
    } else if (c == '(' && Peek(1) == '*') {
      int l = line_, k = col_;
      // Both opening characters are passed before the search, so "(*)" can't close itself with its
      // own star.
      Advance();
      Advance();
      while (Peek() != -1 && !(Peek() == '*' && Peek(1) == ')')) Advance();
      if (Peek() == -1) Fail("Unterminated comment", l, k);
      Advance();
      Advance();
    } else {
      return;
    }
  }
}

TToken TScanner::Next() {
  SkipSpaceAndComments();
  TToken t;
  t.line = line_;
  t.col = col_;
  int c = Peek();
  if (c == -1) {
    t.kind = TTok::End;
    return t;
  }
  if (IsIdentStart(c)) {
    while (IsIdentStart(Peek()) || IsDigit(Peek())) {
      t.text += static_cast<char>(Peek());
      Advance();
    }
    t.upper = t.text;
    for (char& ch : t.upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    t.kind = TTok::Ident;
    for (const auto& k : kKeywords)
      if (t.upper == k.name) t.kind = k.tok;
    return t;
  }
  // A '$' with no hex digit behind it falls through to the illegal character error.
  if (IsDigit(c) || (c == '$' && HexDigit(Peek(1)) >= 0)) {
    uint64_t v = 0;
    bool overflow = false;
    if (c == '$') {
      Advance();
      while (HexDigit(Peek()) >= 0) {
        // If any of the top four bits is in use, multiplying by 16 would push it out. Sixteen
        // digits still fit; a seventeenth after a nonzero first digit sets the flag.
        if (v >> 60) overflow = true;
        v = v * 16 + HexDigit(Peek());
        Advance();
      }
    } else {
      size_t begin = pos_;
      while (IsDigit(Peek())) {
        // Up to this limit v * 10 + 9 still fits in 64 bits. The flag isn't raised as an error
        // yet, because the digits may turn out to be the start of a real constant, which ignores
        // v.
        if (v > (UINT64_MAX - 9) / 10) overflow = true;
        v = v * 10 + (Peek() - '0');
        Advance();
      }
      bool real = false;
      // The dot belongs to the number only if a digit follows, so "1..5" scans as 1, '..' and 5.
      if (Peek() == '.' && IsDigit(Peek(1))) {
        real = true;
        Advance();
        while (IsDigit(Peek())) Advance();
      }
      // Without a digit in the exponent the 'e' is left for the next token: "1e+x" gives 1, the
      // identifier e, '+' and x.
      if ((Peek() == 'e' || Peek() == 'E') &&
          (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
        real = true;
        Advance();
        if (Peek() == '+' || Peek() == '-') Advance();
        while (IsDigit(Peek())) Advance();
      }
      if (real) {
        t.kind = TTok::Real;
        t.dval = std::strtod(src_.substr(begin, pos_ - begin).c_str(), nullptr);
        return t;
      }
    }
    // A minus sign is a token of its own, so 9223372036854775807 is the largest literal and
    // 9223372036854775808 fails even behind a '-'.
    if (overflow || v > static_cast<uint64_t>(INT64_MAX)) Fail("Integer constant too large", t.line, t.col);
    t.kind = TTok::Int;
    t.ival = static_cast<int64_t>(v);
    return t;
  }
  if (c == '\'' || c == '#') {
    t.kind = TTok::Str;
    // Quoted parts and character codes join while they touch: 'a'#13'b' is one token of three
    // bytes, but a blank between the parts ends it.
    for (;;) {
      if (Peek() == '\'') {
        Advance();
        for (;;) {
          int ch = Peek();
          if (ch == -1 || ch == '\n' || ch == '\r') Fail("Unterminated string", t.line, t.col);
          Advance();
          if (ch == '\'') {
            if (Peek() == '\'') {
              t.text += '\'';
              Advance();
              continue;
            }
            break;
          }
          t.text += static_cast<char>(ch);
        }
      } else if (Peek() == '#') {
        Advance();
        uint32_t v = 0;
        bool any = false;
        if (Peek() == '$') {
          Advance();
          while (HexDigit(Peek()) >= 0) {
            v = v * 16 + HexDigit(Peek());
            any = true;
            // Checked after each digit, so v stays small and a long run of digits can't wrap round
            // to a valid code.
            if (v > 255) Fail("Character code out of range", t.line, t.col);
            Advance();
          }
        } else {
          while (IsDigit(Peek())) {
            v = v * 10 + (Peek() - '0');
            any = true;
            if (v > 255) Fail("Character code out of range", t.line, t.col);
            Advance();
          }
        }
        if (!any) Fail("Character code expected", t.line, t.col);
        t.text += static_cast<char>(v);
      } else {
        break;
      }
    }
    return t;
  }
  // The first character is consumed here, so the cases below see the second one in Peek, and two
  // takes it only if it matches.
  Advance();
  auto two = [&](int next, TTok yes, TTok no) {
    if (Peek() == next) {
      Advance();
      return yes;
    }
    return no;
  };
  switch (c) {
    case '+': t.kind = TTok::Plus; break;
    case '-': t.kind = TTok::Minus; break;
    case '*': t.kind = TTok::Star; break;
    case '/': t.kind = TTok::Slash; break;
    case '=': t.kind = TTok::Eq; break;
    case '<':
      if (Peek() == '>') {
        Advance();
        t.kind = TTok::Ne;
      } else {
        t.kind = two('=', TTok::Le, TTok::Lt);
      }
      break;
    case '>': t.kind = two('=', TTok::Ge, TTok::Gt); break;
    case '(': t.kind = TTok::LParen; break;
    case ')': t.kind = TTok::RParen; break;
    case '[': t.kind = TTok::LBrack; break;
    case ']': t.kind = TTok::RBrack; break;
    case ',': t.kind = TTok::Comma; break;
    case ';': t.kind = TTok::Semi; break;
    case ':': t.kind = two('=', TTok::Assign, TTok::Colon); break;
    case '.': t.kind = two('.', TTok::DotDot, TTok::Dot); break;
    case '@': t.kind = TTok::At; break;
    case '^': t.kind = TTok::Caret; break;
    default: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "Illegal character (#%d)", c);
      Fail(buf, t.line, t.col);
    }
  }
  return t;
}

const char* TokenText(TTok t) {
  switch (t) {
    case TTok::End: return "end of file";
    case TTok::Ident: return "identifier";
    case TTok::Int: return "integer constant";
    case TTok::Real: return "real constant";
    case TTok::Str: return "string constant";
    case TTok::Plus: return "'+'";
    case TTok::Minus: return "'-'";
    case TTok::Star: return "'*'";
    case TTok::Slash: return "'/'";
    case TTok::Eq: return "'='";
    case TTok::Ne: return "'<>'";
    case TTok::Lt: return "'<'";
    case TTok::Le: return "'<='";
    case TTok::Gt: return "'>'";
    case TTok::Ge: return "'>='";
    case TTok::LParen: return "'('";
    case TTok::RParen: return "')'";
    case TTok::LBrack: return "'['";
    case TTok::RBrack: return "']'";
    case TTok::Comma: return "','";
    case TTok::Semi: return "';'";
    case TTok::Colon: return "':'";
    case TTok::Assign: return "':='";
    case TTok::Dot: return "'.'";
    case TTok::DotDot: return "'..'";
    case TTok::At: return "'@'";
    case TTok::Caret: return "'^'";
    default: break;
  }
  for (const auto& k : kKeywords)
    if (k.tok == t) return k.name;
  return "token";
}

}  // namespace orvo::pascal
