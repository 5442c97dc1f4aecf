// The session's side of entry conditions: the active language, the script,
// constant expansion and the application's exception display.
#pragma once
#include "base/ShouldProcessEntry.h"

namespace orvo {

class TSetupEntryConditionSession : public TEntryConditionSession {
public:
  std::string ActiveLanguageName() const override;
  bool HasCodeRunner() const override;
  bool RunBooleanFunction(const std::string& name, const TExprParams& params) override;
  void RunProcedure(const std::string& name, const TExprParams& params) override;
  std::string ExpandConst(const std::string& text) override;
  void ShowException(const std::exception& e) override;
  void SetCurrentFileName(const std::string& name) override;
  std::string InternalErrorText(const std::string& detail) const override;
  const TLeadByteSet& LeadBytes() const override;
};

// The session object every entry test of setup uses.
TSetupEntryConditionSession& SetupEntryConditions();

}  // namespace orvo
