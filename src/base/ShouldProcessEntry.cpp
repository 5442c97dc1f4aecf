/*
 * Decides whether an entry applies by evaluating its components, tasks, languages and check
 * expressions in that order, each with its own identifier callback. The file, run and icon
 * variants apply their own rules first and then go through ShouldProcessEntry. Errors in the first
 * three expressions reach the caller, while those from a check or from a before/after-install call
 * are shown through the session and go no further.
 */
#include "base/ShouldProcessEntry.h"

#include <cctype>

#include "base/Exception.h"
#include "base/StringFunc.h"

namespace orvo {
namespace {

bool SameTextAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The casts matter: tolower is undefined for negative char values other than EOF.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// An empty list makes every name false.
bool ListContainsText(const TSimpleStringList& list, const std::string& name) {
  for (int i = 0; i < list.Count(); ++i)
    if (SameTextAscii(list[i], name)) return true;
  return false;
}

// Returns the exception for the caller to throw; of the original only the text survives, not its
// class.
Exception ExpressionError(const TEntryConditionSession& session, const std::exception& e) {
  return Exception(session.InternalErrorText("Expression error '" + AddPeriod(ExceptionText(e), session.LeadBytes()) + "'"));
}

// Evaluates one condition expression; any exception becomes an expression error.
bool EvalCondition(TEntryConditionSession& session, TSimpleExpression& expr) {
  try {
    return expr.Eval();
  } catch (const std::exception& e) {
    throw ExpressionError(session, e);
  }
}

bool EvalNameList(TEntryConditionSession& session, const std::string& text, const TSimpleStringList& list) {
  TSimpleExpression expr;
  expr.Expression = text;
  expr.Lazy = true;
  expr.ImplicitOr = true;
  // Holding `list` by reference is enough, since the expression is evaluated before this function
  // returns.
  expr.OnEvalIdentifier = [&list](TSimpleExpression&, const std::string& name, const TExprParams&) {
    return ListContainsText(list, name);
  };
  return EvalCondition(session, expr);
}

bool EvalLanguages(TEntryConditionSession& session, const std::string& text) {
  TSimpleExpression expr;
  expr.Expression = text;
  expr.Lazy = true;
  expr.ImplicitOr = true;
  // Fetched once and kept in a local that outlives the callback referring to it.
  std::string active = session.ActiveLanguageName();
  expr.OnEvalIdentifier = [&active](TSimpleExpression&, const std::string& name, const TExprParams&) {
    return SameTextAscii(name, active);
  };
  return EvalCondition(session, expr);
}

bool EvalCheck(TEntryConditionSession& session, const std::string& text) {
  // Thrown outside EvalCondition, so this text is not wrapped as an expression error.
  if (!session.HasCodeRunner()) throw Exception(session.InternalErrorText("\"Check\" parameter with no CodeRunner"));
  TSimpleExpression expr;
  expr.Expression = text;
  expr.Lazy = true;
  expr.ParametersAllowed = true;
  expr.OnEvalIdentifier = [&session](TSimpleExpression&, const std::string& name, const TExprParams& params) {
    return session.RunBooleanFunction(name, params);
  };
  expr.OnExpandConstant = [&session](TSimpleExpression&, const std::string& s) { return session.ExpandConst(s); };
  return EvalCondition(session, expr);
}

// Sets the script's current file name for the lifetime of the guard.
class TCurrentFileNameGuard {
public:
  // An empty name makes the guard inert, leaving the session's current name as it was.
  TCurrentFileNameGuard(TEntryConditionSession& session, const std::string& name) : session_(session), active_(!name.empty()) {
    if (active_) session_.SetCurrentFileName(name);
  }
  ~TCurrentFileNameGuard() {
    // Clears the name, also when an exception unwinds, but does not bring back an earlier one;
    // guards with names must therefore not be nested.
    if (active_) session_.SetCurrentFileName({});
  }
  // A copy's destructor would clear the name while the first guard still needs it.
  TCurrentFileNameGuard(const TCurrentFileNameGuard&) = delete;
  TCurrentFileNameGuard& operator=(const TCurrentFileNameGuard&) = delete;

private:
  TEntryConditionSession& session_;
  bool active_;
};

}  // namespace

std::string ExceptionText(const std::exception& e) {
  // Message gives the whole string, where what() would end at an embedded zero.
  if (auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  return e.what();
}

bool ShouldProcessEntry(TEntryConditionSession& session, const TSimpleStringList* componentsList,
                        const TSimpleStringList* tasksList, const TEntryConditions& entry) {
  if (entry.components.empty() && entry.tasks.empty() && entry.languages.empty() && entry.check.empty()) return true;
  bool result = true;
  // A null list skips the condition, whereas an empty one is evaluated with every name false.
  if (!entry.components.empty() && componentsList) result = EvalNameList(session, entry.components, *componentsList);
  // Once a condition is false, the later ones are not evaluated, so neither their errors nor the
  // script's side effects occur.
  if (result && !entry.tasks.empty() && tasksList) result = EvalNameList(session, entry.tasks, *tasksList);
  if (result && !entry.languages.empty()) result = EvalLanguages(session, entry.languages);
  if (!result || entry.check.empty()) return result;
  // A failing check is shown and the entry is skipped, so the caller sees an ordinary false.
  try {
    return EvalCheck(session, entry.check);
  } catch (const std::exception& e) {
    session.ShowException(e);
    return false;
  }
}

bool ShouldProcessFileEntry(TEntryConditionSession& session, const TSimpleStringList* componentsList,
                            const TSimpleStringList* tasksList, const TEntryConditions& entry, bool skipAlways,
                            const std::string& destName, bool ignoreCheck) {
  if (skipAlways) return false;
  // Stays alive through the evaluation, so the check's script code runs with destName as the
  // current file.
  TCurrentFileNameGuard guard(session, destName);
  TEntryConditions conditions = entry;
  // Cleared in a copy, as the caller's entry must not change. An entry whose only condition is a
  // check then always applies.
  if (ignoreCheck) conditions.check.clear();
  return ShouldProcessEntry(session, componentsList, tasksList, conditions);
}

bool ShouldProcessRunEntry(TEntryConditionSession& session, const TSimpleStringList* componentsList,
                           const TSimpleStringList* tasksList, const TEntryConditions& entry,
                           bool skipIfSilent, bool skipIfNotSilent, TSetupInstallMode mode) {
  // Every mode other than Normal counts as silent here.
  if (skipIfSilent && mode != TSetupInstallMode::Normal) return false;
  if (skipIfNotSilent && mode == TSetupInstallMode::Normal) return false;
  return ShouldProcessEntry(session, componentsList, tasksList, entry);
}

bool ShouldProcessIconEntry(TEntryConditionSession& session, const TSimpleStringList* componentsList,
                            const TSimpleStringList* tasksList, bool noIcons, const TEntryConditions& entry) {
  // With icons turned off, only an entry tied to tasks can still apply, and it must pass the usual
  // conditions.
  if (noIcons && entry.tasks.empty()) return false;
  return ShouldProcessEntry(session, componentsList, tasksList, entry);
}

// Failures are shown, not thrown, so the caller carries on as after a success. Empty text returns
// before the runner is looked for, so such entries need none.
void ProcessBeforeAfterInstall(TEntryConditionSession& session, const std::string& text,
                               const std::string& currentFileName) {
  if (text.empty()) return;
  try {
    if (!session.HasCodeRunner())
      throw Exception(session.InternalErrorText("\"BeforeInstall\" or \"AfterInstall\" parameter with no CodeRunner"));
    // Declared inside the try block, so the name is already cleared when the handler below shows
    // an error.
    TCurrentFileNameGuard guard(session, currentFileName);
    TSimpleExpression expr;
    expr.Expression = text;
    expr.SingleIdentifierMode = true;
    expr.ParametersAllowed = true;
    bool inCall = false;  // a failure inside the script procedure is not a syntax error
    expr.OnEvalIdentifier = [&](TSimpleExpression&, const std::string& name, const TExprParams& params) {
      inCall = true;
      session.RunProcedure(name, params);
      // Not reached when the procedure throws, so the flag stays true for the handler to see.
      inCall = false;
      // A procedure has no result; the callback must return something, and Eval's value is
      // ignored.
      return true;
    };
    expr.OnExpandConstant = [&session](TSimpleExpression&, const std::string& s) { return session.ExpandConst(s); };
    try {
      expr.Eval();
    } catch (const std::exception& e) {
      // Passes the script's own exception on unchanged to the outer handler. Other failures, such
      // as a constant that cannot be expanded, arrive with the flag false and are wrapped as
      // expression errors.
      if (inCall) throw;
      throw ExpressionError(session, e);
    }
  } catch (const std::exception& e) {
    session.ShowException(e);
  }
}

}  // namespace orvo
