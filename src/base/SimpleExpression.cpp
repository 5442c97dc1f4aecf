/*
 * Evaluates a boolean expression in one pass by recursive descent, without building a tree. Next()
 * cuts one token from Expression into token_; each parse method expects its first token there and
 * leaves the first token after its own part. The `lazy` argument travels down through the parse
 * methods, so a part that cannot change the result is still checked for syntax while its calls may
 * be skipped. Position, depth and token belong to the object and Eval resets them, so a callback
 * must not call Eval on its sender.
 */
#include "base/SimpleExpression.h"

#include <cctype>

#include "base/Exception.h"

namespace orvo {
namespace {

// Both strings must end together: for "an" against "and" the loop stops at i = 2, where b still
// has a character, so the result is false.
bool SameText(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && !b[i];
}

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// A backslash may continue a name but not start one: "main\help" is a single identifier, while
// "\help" is an invalid symbol.
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '\\'; }

}  // namespace

void TSimpleExpression::Next() {
  const std::string& s = Expression;
  // Byte 0 is not taken as a blank, so one inside the text ends in the "Invalid symbol" error.
  while (pos_ < s.size() && static_cast<unsigned char>(s[pos_]) >= 1 && static_cast<unsigned char>(s[pos_]) <= 32)
    ++pos_;
  // A fresh token drops the previous value and number, and its default id is End, which the return
  // below relies on.
  token_ = TToken{};
  if (pos_ >= s.size()) return;  // End, with an empty text
  size_t start = pos_;
  char c = s[pos_];
  auto single = [&](TTokenId id) {
    token_.id = id;
    token_.text = std::string(1, c);
    ++pos_;
  };
  if (c == '(') return single(TTokenId::LParen);
  if (c == ')') return single(TTokenId::RParen);
  if (c == ',') return single(TTokenId::Comma);
  if (c == '\'') {
    ++pos_;
    std::string value;
    for (;;) {
      if (pos_ >= s.size()) throw Exception("Unexpected end of expression while reading string constant");
      char d = s[pos_];
      if (d == '\r' || d == '\n') throw Exception("Unterminated string");
      ++pos_;
      // A doubled quote stands for one quote: 'it''s' has the value it's, while text keeps the
      // doubled form for error messages.
      if (d == '\'') {
        if (pos_ < s.size() && s[pos_] == '\'') {
          value += '\'';
          ++pos_;
          continue;
        }
        break;
      }
      value += d;
    }
    token_.id = TTokenId::String;
    token_.text = s.substr(start, pos_ - start);
    token_.value = std::move(value);
    return;
  }
  if (c >= '0' && c <= '9') {
    while (pos_ < s.size() && s[pos_] >= '0' && s[pos_] <= '9') ++pos_;
    token_.id = TTokenId::Number;
    token_.text = s.substr(start, pos_ - start);
    int64_t v = 0;
    for (char d : token_.text) {
      // The range is tested after each digit, so v is at most INT32_MAX before it is multiplied
      // and cannot overflow 64 bits however long the number is.
      v = v * 10 + (d - '0');
      if (v > INT32_MAX) throw Exception("'" + token_.text + "' is not a valid integer value");
    }
    token_.number = static_cast<int32_t>(v);
    return;
  }
  if (IsIdentStart(c)) {
    while (pos_ < s.size() && IsIdentChar(s[pos_])) ++pos_;
    token_.text = token_.value = s.substr(start, pos_ - start);
    // Keywords match in any case, so a component called "Or" cannot be named in an expression.
    if (SameText(token_.text, "not")) token_.id = TTokenId::Not;
    else if (SameText(token_.text, "and")) token_.id = TTokenId::And;
    else if (SameText(token_.text, "or")) token_.id = TTokenId::Or;
    else if (SameText(token_.text, "true")) token_.id = TTokenId::Boolean, token_.boolean = true;
    else if (SameText(token_.text, "false")) token_.id = TTokenId::Boolean, token_.boolean = false;
    else token_.id = TTokenId::Identifier;
    return;
  }
  throw Exception("Invalid symbol '" + std::string(1, c) + "' found");
}

void TSimpleExpression::InvalidToken() const {
  throw Exception("Invalid token '" + token_.text + "' found");
}

void TSimpleExpression::Enter() {
  // Only tests the limit; the caller raises depth_ itself. Parentheses and "not" both count, as
  // each of them recurses.
  if (depth_ >= kMaxDepth) throw Exception("Expression nested too deeply");
}

bool TSimpleExpression::Eval() {
  pos_ = 0;
  depth_ = 0;
  Next();
  bool result;
  if (SingleIdentifierMode) {
    if (token_.id != TTokenId::Identifier) InvalidToken();
    result = ParseCall(false);
  } else {
    result = ParseExpression(false);
  }
  // The parsers stop at a token they cannot use, so leftovers show up here: "a b" without
  // ImplicitOr fails at "b".
  if (token_.id != TTokenId::End) InvalidToken();
  return result;
}

// expression := term { ("or" | juxtaposition with ImplicitOr before an identifier) term }
bool TSimpleExpression::ParseExpression(bool lazy) {
  Enter();
  ++depth_;
  bool result = ParseTerm(lazy);
  for (;;) {
    if (token_.id == TTokenId::Or) Next();
    else if (!(ImplicitOr && token_.id == TTokenId::Identifier)) break;
    // The right side is parsed even when the result is already true, because its tokens must be
    // consumed and checked; lazy only keeps its calls from running.
    bool right = ParseTerm(lazy || result);
    if (!result) result = right;
  }
  // An exception skips this decrement, which does no harm because Eval sets depth_ to 0 again.
  --depth_;
  return result;
}

// term := factor { "and" factor }
bool TSimpleExpression::ParseTerm(bool lazy) {
  bool result = ParseFactor(lazy);
  while (token_.id == TTokenId::And) {
    Next();
    // After a false left side the rest cannot matter, so it is parsed as lazy and its value is
    // ignored.
    bool right = ParseFactor(lazy || !result);
    if (result) result = right;
  }
  return result;
}

// factor := "(" expression ")" | "not" factor | call
bool TSimpleExpression::ParseFactor(bool lazy) {
  switch (token_.id) {
    case TTokenId::LParen: {
      Next();
      bool result = ParseExpression(lazy);
      if (token_.id != TTokenId::RParen) InvalidToken();
      Next();
      return result;
    }
    case TTokenId::Not: {
      Enter();
      ++depth_;
      Next();
      // In a skipped part this inverts a placeholder value, but the caller that began the lazy
      // part discards it.
      bool result = !ParseFactor(lazy);
      --depth_;
      return result;
    }
    case TTokenId::Identifier:
      return ParseCall(lazy);
    default:
      InvalidToken();
  }
}

// call := identifier [ "(" parameter { "," parameter } ")" ]
bool TSimpleExpression::ParseCall(bool lazy) {
  // The name is copied first because Next() overwrites token_.
  std::string name = token_.value;
  Next();
  // Calls are skipped only when the owner has set Lazy; otherwise each one runs, even where its
  // value cannot change the result.
  bool evaluate = !(lazy && Lazy);
  TExprParams params;
  if (ParametersAllowed && token_.id == TTokenId::LParen) {
    Next();
    for (;;) {
      // Tested before each parameter, so ten pass and an eleventh raises. An empty list "f()" is
      // also refused, since ParseParameter needs a value.
      if (static_cast<int>(params.size()) >= kMaxParams) throw Exception("Maximum number of parameters exceeded");
      params.push_back(ParseParameter(evaluate));
      if (token_.id == TTokenId::Comma) {
        Next();
        continue;
      }
      if (token_.id != TTokenId::RParen) InvalidToken();
      Next();
      break;
    }
  }
  if (!evaluate) return true;
  return OnEvalIdentifier ? OnEvalIdentifier(*this, name, params) : true;
}

// parameter := string | number | boolean | "ExpandConstant" "(" string ")"
TExprParam TSimpleExpression::ParseParameter(bool evaluate) {
  TExprParam p;
  switch (token_.id) {
    case TTokenId::String: p = TExprParam::String(token_.value); break;
    case TTokenId::Number: p = TExprParam::Integer(token_.number); break;
    case TTokenId::Boolean: p = TExprParam::Boolean(token_.boolean); break;
    case TTokenId::Identifier: {
      if (!SameText(token_.value, "ExpandConstant"))
        throw Exception("Can only call function \"ExpandConstant\" within parameter lists");
      Next();
      if (token_.id != TTokenId::LParen) InvalidToken();
      Next();
      if (token_.id != TTokenId::String) InvalidToken();
      std::string text = token_.value;
      Next();
      if (token_.id != TTokenId::RParen) InvalidToken();
      Next();
      // A skipped call must not expand constants either, as the expansion is a callback that can
      // raise.
      if (evaluate && OnExpandConstant) text = OnExpandConstant(*this, text);
      return TExprParam::String(std::move(text));
    }
    default:
      InvalidToken();
  }
  Next();
  return p;
}

}  // namespace orvo
