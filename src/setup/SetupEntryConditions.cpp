#include "setup/SetupEntryConditions.h"

#include "base/StrFormat.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "setup/ExpandConst.h"
#include "setup/MsgBox.h"
#include "setup/SetupSession.h"

namespace orvo {

namespace {

// Script functions take their parameters as text until the runner takes typed values.
std::vector<std::string> ParamsAsText(const TExprParams& params) {
  std::vector<std::string> out;
  for (const auto& p : params) {
    switch (p.kind) {
      case TExprParam::Kind::String: out.push_back(p.str); break;
      case TExprParam::Kind::Integer: out.push_back(Format("%d", p.integer)); break;
      case TExprParam::Kind::Boolean: out.push_back(p.boolean ? "True" : "False"); break;
    }
  }
  return out;
}

}  // namespace

std::string TSetupEntryConditionSession::ActiveLanguageName() const { return ActiveLanguageEntry.Name; }
bool TSetupEntryConditionSession::HasCodeRunner() const { return CodeRunner != nullptr; }

bool TSetupEntryConditionSession::RunBooleanFunction(const std::string& name, const TExprParams& params) {
  return CodeRunner->RunBooleanFunction(name, ParamsAsText(params), true, false);
}

void TSetupEntryConditionSession::RunProcedure(const std::string& name, const TExprParams& params) {
  CodeRunner->RunProcedure(name, ParamsAsText(params), true);
}

std::string TSetupEntryConditionSession::ExpandConst(const std::string& text) { return orvo::ExpandConst(text); }

void TSetupEntryConditionSession::ShowException(const std::exception& e) {
  LoggedMsgBox(ExceptionText(e), "", mbCriticalError, MB_OK, true, IDOK);
}

std::string TSetupEntryConditionSession::InternalErrorText(const std::string& detail) const {
  return FmtSetupMessage1(msgErrorInternal, detail);
}

const TLeadByteSet& TSetupEntryConditionSession::LeadBytes() const { return SetupData.Header.LeadBytes; }

TSetupEntryConditionSession& SetupEntryConditions() {
  static TSetupEntryConditionSession session;
  return session;
}

}  // namespace orvo
