/*
 * Answers the entry tests from the session's globals: active language, code runner, messages and
 * header. It keeps no data of its own, so one shared object is enough.
 */
#include "setup/SetupEntryConditions.h"

#include "base/Exception.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "setup/ExpandConst.h"
#include "setup/SetupSession.h"
#include "win/Application.h"

namespace orvo {


std::string TSetupEntryConditionSession::ActiveLanguageName() const { return ActiveLanguageEntry.Name; }
bool TSetupEntryConditionSession::HasCodeRunner() const { return CodeRunner != nullptr; }

bool TSetupEntryConditionSession::RunBooleanFunction(const std::string& name, const TExprParams& params) {
  // CodeRunner is used without a null check here and in RunProcedure, so HasCodeRunner must be
  // true first.
  return CodeRunner->RunCheckFunction(name, params);
}

void TSetupEntryConditionSession::RunProcedure(const std::string& name, const TExprParams& params) {
  CodeRunner->RunCheckProcedure(name, params);
}

// The namespace is needed: the bare name would find this method and call itself without end.
std::string TSetupEntryConditionSession::ExpandConst(const std::string& text) { return orvo::ExpandConst(text); }

// Called inside the handler that caught `e`, so the exception in flight is `e`
// itself, with its own type (the display names foreign exceptions by class).
void TSetupEntryConditionSession::ShowException(const std::exception& e) {
  // Null when no handler is active; the text of `e` is then wrapped in a plain Exception, and its
  // own type is lost.
  std::exception_ptr inFlight = std::current_exception();
  TApplication::Instance().HandleException(inFlight ? inFlight : std::make_exception_ptr(Exception(ExceptionText(e))));
}

// The script host's CurrentFileName reads this global and raises while it is empty.
void TSetupEntryConditionSession::SetCurrentFileName(const std::string& name) { ScriptCurrentFileName = name; }

std::string TSetupEntryConditionSession::InternalErrorText(const std::string& detail) const {
  return FmtSetupMessage1(msgErrorInternal, detail);
}

const TLeadByteSet& TSetupEntryConditionSession::LeadBytes() const { return SetupData.Header.LeadBytes; }

TSetupEntryConditionSession& SetupEntryConditions() {
  static TSetupEntryConditionSession session;
  return session;
}

}  // namespace orvo
