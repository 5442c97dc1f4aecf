// The small boolean expressions of the entries' conditions: component, task and
// language names, Check functions with parameter lists, and the BeforeInstall /
// AfterInstall calls. One object evaluates one expression.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvo {

// A parameter of a call: a string constant (or ExpandConstant's result), a
// decimal number or a Boolean constant.
struct TExprParam {
  enum class Kind { String, Integer, Boolean };
  Kind kind = Kind::String;
  std::string str;
  int32_t integer = 0;
  bool boolean = false;

  static TExprParam String(std::string s) { return {Kind::String, std::move(s), 0, false}; }
  static TExprParam Integer(int32_t i) { return {Kind::Integer, {}, i, false}; }
  static TExprParam Boolean(bool b) { return {Kind::Boolean, {}, 0, b}; }
  bool operator==(const TExprParam&) const = default;
};
using TExprParams = std::vector<TExprParam>;

class TSimpleExpression {
public:
  using TEvalIdentifier = std::function<bool(TSimpleExpression& sender, const std::string& name,
                                             const TExprParams& params)>;
  using TExpandConstant = std::function<std::string(TSimpleExpression& sender, const std::string& text)>;

  static constexpr int kMaxParams = 10;
  // Nesting deeper than this is refused (a damaged package must not exhaust the stack).
  static constexpr int kMaxDepth = 200;

  std::string Expression;
  // In a part whose value cannot change the result, calls are parsed but not evaluated.
  bool Lazy = false;
  TEvalIdentifier OnEvalIdentifier;  // unassigned: every identifier is true
  TExpandConstant OnExpandConstant;  // unassigned: the text as written
  bool ParametersAllowed = false;
  // The whole expression is one call (with its parameters).
  bool SingleIdentifierMode = false;
  // Two operands side by side are joined by "or" ("main help").
  bool ImplicitOr = false;
  int32_t Tag = 0;

  // Raises Exception with the parser's text on a syntax error; callbacks'
  // exceptions pass through.
  bool Eval();

private:
  enum class TTokenId { End, LParen, RParen, Comma, Not, And, Or, Identifier, String, Number, Boolean };
  struct TToken {
    TTokenId id = TTokenId::End;
    std::string text;   // as written, for error texts
    std::string value;  // identifier name or string constant contents
    int32_t number = 0;
    bool boolean = false;
  };

  void Next();
  [[noreturn]] void InvalidToken() const;
  void Enter();
  bool ParseExpression(bool lazy);
  bool ParseTerm(bool lazy);
  bool ParseFactor(bool lazy);
  bool ParseCall(bool lazy);
  TExprParam ParseParameter(bool evaluate);

  size_t pos_ = 0;
  int depth_ = 0;
  TToken token_;
};

}  // namespace orvo
