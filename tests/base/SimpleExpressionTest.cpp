/*
 * Runs TSimpleExpression over tables of expressions and checks the boolean result, the identifiers
 * it asks about and the exact error messages. Harness carries each run: it copies a Settings into
 * a new expression, installs both callbacks and records each identifier call with its parameters.
 * The recorded call lists matter as much as the results, since short-circuiting shows up there and
 * not in the returned value. Three presets, kComponents, kCheck and kBeforeInstall, stand for the
 * option sets under test.
 */
#include "base/SimpleExpression.h"

#include <gtest/gtest.h>

#include <set>

#include "base/Exception.h"

namespace orvo {
namespace {

// The presets below fill these fields by position, in the order lazy, params, single, implicitOr.
// All four are bool, so reordering them would still compile and quietly change what each preset
// means.
struct Settings {
  bool lazy = true, params = false, single = false, implicitOr = false;
};

// Evaluates `text` with the names in `trueNames` true; records every call.
struct Harness {
  std::set<std::string> trueNames;
  // Grows in step with args: entry i of both belongs to the same call. Neither is cleared by Eval,
  // so a Harness used twice must be cleared or replaced before its lists are compared.
  std::vector<std::string> calls;
  std::vector<TExprParams> args;

  // Each call builds a new expression, so no parser state carries over from one text to the next.
  // The callbacks write into the Harness, which is why the records survive when Eval throws.
  bool Eval(const std::string& text, Settings s) {
    TSimpleExpression e;
    e.Expression = text;
    e.Lazy = s.lazy;
    e.ParametersAllowed = s.params;
    e.SingleIdentifierMode = s.single;
    e.ImplicitOr = s.implicitOr;
    e.OnEvalIdentifier = [this](TSimpleExpression&, const std::string& name, const TExprParams& p) {
      calls.push_back(name);
      args.push_back(p);
      return trueNames.count(name) > 0;
    };
    // Text other than {app} comes back with a leading '?', so a result shows whether expansion ran
    // and on which string.
    e.OnExpandConstant = [](TSimpleExpression&, const std::string& t) { return t == "{app}" ? std::string("C:\\App") : "?" + t; };
    return e.Eval();
  }
};

const Settings kComponents{true, false, false, true};
const Settings kCheck{true, true, false, false};
// Not lazy, with a single identifier: one call with optional parameters is accepted, while
// operators and a second name are errors.
const Settings kBeforeInstall{false, true, true, false};

struct ValueCase {
  const char* text;
  std::set<std::string> trueNames;
  Settings settings;
  bool expected;
  std::vector<std::string> calls;  // identifiers evaluated, in order
};

// Each row checks the value and the call order together. In "a and b or c" with c true, a is
// false, so b is skipped, yet the parser must still step over it to reach c: the calls are a, c
// and the result is true.
TEST(SimpleExpression, ValuesAndLazyEvaluation) {
  const ValueCase cases[] = {
      {"main", {"main"}, kComponents, true, {"main"}},
      {"main and not help", {"main"}, kComponents, true, {"main", "help"}},
      {"main help", {}, kComponents, false, {"main", "help"}},
      {"main help", {"help"}, kComponents, true, {"main", "help"}},
      {"main help", {"main"}, kComponents, true, {"main"}},            // lazy: help not evaluated
      {"a or b and c", {"b", "c"}, kComponents, true, {"a", "b", "c"}},  // and binds tighter
      {"(a or b) and c", {"a"}, kComponents, false, {"a", "c"}},
      {"a and b or c", {"c"}, kComponents, true, {"a", "c"}},           // b skipped: a is false
      {"not not a", {"a"}, kComponents, true, {"a"}},
      {"NOT a AnD b", {"b"}, kComponents, true, {"a", "b"}},           // keywords in any case
      {"main\\help", {"main\\help"}, kComponents, true, {"main\\help"}},  // backslash is part of the name
      {" \t\r\na\x01", {"a"}, kComponents, true, {"a"}},                 // codes 1..32 separate tokens
      {"CheckA or CheckB", {"CheckA"}, kCheck, true, {"CheckA"}},
      {"CheckA and CheckB", {}, kCheck, false, {"CheckA"}},
      {"a or b", {"a"}, Settings{false, false, false, false}, true, {"a", "b"}},  // not Lazy: b still called
      {"ProcA", {}, kBeforeInstall, false, {"ProcA"}},
  };
  for (const auto& c : cases) {
    // A new Harness per row keeps the calls of earlier rows out of the comparison.
    Harness h;
    h.trueNames = c.trueNames;
    EXPECT_EQ(h.Eval(c.text, c.settings), c.expected) << c.text;
    EXPECT_EQ(h.calls, c.calls) << c.text;
  }
}

// With no callback set, a and b both count as true, so "a and not b" gives false and "a and b"
// gives true. The second Eval on the same object also shows that a new Expression is parsed from
// its start.
TEST(SimpleExpression, UnassignedCallbackMakesEveryIdentifierTrue) {
  TSimpleExpression e;
  e.Expression = "a and not b";
  EXPECT_FALSE(e.Eval());
  e.Expression = "a and b";
  EXPECT_TRUE(e.Eval());
}

// Covers how literals become typed parameters: a doubled quote inside a string gives one quote,
// booleans are read in any case, and '' is an empty string rather than a missing parameter.
TEST(SimpleExpression, ParameterLists) {
  Harness h;
  h.trueNames = {"MyCheck"};
  EXPECT_TRUE(h.Eval("MyCheck('it''s', 3, false, TRUE, '')", kCheck));
  ASSERT_EQ(h.args.size(), 1u);
  EXPECT_EQ(h.args[0], (TExprParams{TExprParam::String("it's"), TExprParam::Integer(3), TExprParam::Boolean(false),
                                    TExprParam::Boolean(true), TExprParam::String("")}));
  // args still holds the first call's entry, so without this clear args[0] below would be the old
  // list.
  h.args.clear();
  // The result is false because other is not in trueNames, but MyCheck is true, so other is still
  // called and its parameter lands in args[1]. The lower-case function name must be recognised
  // too. 2147483647 is the largest signed 32-bit value.
  EXPECT_FALSE(h.Eval("MyCheck(expandconstant('{app}')) and other(2147483647)", kCheck));
  EXPECT_EQ(h.args[0], TExprParams{TExprParam::String("C:\\App")});
  EXPECT_EQ(h.args[1], TExprParams{TExprParam::Integer(2147483647)});
  // Ten parameters are allowed.
  EXPECT_NO_THROW(h.Eval("f(1,2,3,4,5,6,7,8,9,10)", kCheck));
}

// Since a is true, b is parsed but not called, and the constant in its parameter list must not be
// expanded either. The counter stays at 0 although the ExpandConstant syntax has been read.
TEST(SimpleExpression, LazyCallsDoNotExpandConstants) {
  TSimpleExpression e;
  e.Expression = "a or b(ExpandConstant('{x}'))";
  e.Lazy = true;
  e.ParametersAllowed = true;
  int expansions = 0;
  e.OnEvalIdentifier = [](TSimpleExpression&, const std::string& n, const TExprParams&) { return n == "a"; };
  e.OnExpandConstant = [&](TSimpleExpression&, const std::string& t) { ++expansions; return t; };
  EXPECT_TRUE(e.Eval());
  EXPECT_EQ(expansions, 0);
}

struct ErrorCase {
  const char* text;
  Settings settings;
  const char* message;
};

// The texts are compared exactly. An empty token in a message means the end of the expression was
// reached. In "a and" the left side is false, so laziness must skip the evaluation of the right
// side but not its syntax check.
TEST(SimpleExpression, SyntaxErrors) {
  const ErrorCase cases[] = {
      {"true", kCheck, "Invalid token 'true' found"},
      {"a and", kComponents, "Invalid token '' found"},
      {"(a or b", kComponents, "Invalid token '' found"},
      {"a)", kComponents, "Invalid token ')' found"},
      {"a b", kCheck, "Invalid token 'b' found"},  // no implicit or for Check
      {"a not b", kComponents, "Invalid token 'not' found"},
      {"main(1)", kComponents, "Invalid token '(' found"},  // no parameter lists in Components
      {"a & b", kComponents, "Invalid symbol '&' found"},
      {"a\xE9", kComponents, "Invalid symbol '\xE9' found"},
      {"'abc", kCheck, "Unexpected end of expression while reading string constant"},
      {"f('ab\ncd')", kCheck, "Unterminated string"},
      {"f('ab\rcd')", kCheck, "Unterminated string"},
      {"f(1,2,3,4,5,6,7,8,9,10,11)", kCheck, "Maximum number of parameters exceeded"},
      {"f(g(1))", kCheck, "Can only call function \"ExpandConstant\" within parameter lists"},
      {"f(ExpandConstant(1))", kCheck, "Invalid token '1' found"},
      {"f(ExpandConstant 'x')", kCheck, "Invalid token ''x'' found"},
      {"f(ExpandConstant('x'), )", kCheck, "Invalid token ')' found"},
      {"f()", kCheck, "Invalid token ')' found"},
      {"f(1 2)", kCheck, "Invalid token '2' found"},
      {"f(99999999999)", kCheck, "'99999999999' is not a valid integer value"},
      {"", kCheck, "Invalid token '' found"},
      {"ProcA ProcB", kBeforeInstall, "Invalid token 'ProcB' found"},
      {"ProcA or ProcB", kBeforeInstall, "Invalid token 'or' found"},
      {"'x'", kBeforeInstall, "Invalid token ''x'' found"},
      {"not ProcA", kBeforeInstall, "Invalid token 'not' found"},
  };
  for (const auto& c : cases) {
    Harness h;
    try {
      h.Eval(c.text, c.settings);
      // Reached when Eval returns normally; without it a row that raises nothing would pass
      // unnoticed.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message) << c.text;
    }
  }
}

// ProcA is called as soon as it has been parsed, and ProcB is rejected after that. A caller
// therefore can't take the exception as proof that nothing ran.
TEST(SimpleExpression, SingleIdentifierModeRunsTheCallBeforeTheSyntaxError) {
  Harness h;
  EXPECT_THROW(h.Eval("ProcA('x') ProcB", kBeforeInstall), Exception);
  EXPECT_EQ(h.calls, std::vector<std::string>{"ProcA"});
}

// Nesting must end in an Exception before recursion uses up the stack. The chain of nots is
// well-formed, so its depth alone has to cause the refusal, while 50 brackets must still be
// accepted.
TEST(SimpleExpression, DeepNestingIsRefusedNotOverflowed) {
  Harness h;
  EXPECT_THROW(h.Eval(std::string(100000, '(') + "a", kComponents), Exception);
  std::string nots;
  for (int i = 0; i < 100000; ++i) nots += "not ";
  EXPECT_THROW(h.Eval(nots + "a", kComponents), Exception);
  // The value is false because trueNames is empty; the point is that Eval returns instead of
  // throwing.
  EXPECT_TRUE(h.Eval(std::string(50, '(') + "a" + std::string(50, ')'), kComponents) == false);
}

}  // namespace
}  // namespace orvo
