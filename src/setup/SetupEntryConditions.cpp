#include "setup/SetupEntryConditions.h"

#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "setup/ExpandConst.h"
#include "setup/MsgBox.h"
#include "setup/SetupSession.h"

namespace orvo {


std::string TSetupEntryConditionSession::ActiveLanguageName() const { return ActiveLanguageEntry.Name; }
bool TSetupEntryConditionSession::HasCodeRunner() const { return CodeRunner != nullptr; }

bool TSetupEntryConditionSession::RunBooleanFunction(const std::string& name, const TExprParams& params) {
  return CodeRunner->RunCheckFunction(name, params);
}

void TSetupEntryConditionSession::RunProcedure(const std::string& name, const TExprParams& params) {
  CodeRunner->RunCheckProcedure(name, params);
}

std::string TSetupEntryConditionSession::ExpandConst(const std::string& text) { return orvo::ExpandConst(text); }

void TSetupEntryConditionSession::ShowException(const std::exception& e) {
  LoggedMsgBox(ExceptionText(e), "", mbCriticalError, MB_OK, true, IDOK);
}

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
