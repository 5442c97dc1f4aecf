// Whether an entry of the package applies: its Components, Tasks and Languages
// expressions over the wizard's choices and the active language, then its Check
// function; and the BeforeInstall / AfterInstall calls around an entry.
// The session plugs in through TEntryConditionSession.
#pragma once
#include <exception>
#include <string>

#include "base/LeadBytes.h"
#include "base/SimpleExpression.h"
#include "base/SimpleStringList.h"

namespace orvo {

class TEntryConditionSession {
public:
  virtual ~TEntryConditionSession() = default;
  // `Name` of the active language entry.
  virtual std::string ActiveLanguageName() const = 0;
  // Whether the package's script is loaded (the Check, BeforeInstall and AfterInstall calls need it).
  virtual bool HasCodeRunner() const = 0;
  // The script's Boolean function `name` called with `params`.
  virtual bool RunBooleanFunction(const std::string& name, const TExprParams& params) = 0;
  // The script's procedure `name` called with `params`.
  virtual void RunProcedure(const std::string& name, const TExprParams& params) = 0;
  // Constant expansion for ExpandConstant('...') in parameter lists.
  virtual std::string ExpandConst(const std::string& text) = 0;
  // The application's exception display: logs "Exception message:" and shows the text.
  // Called inside the handler that caught `e`.
  virtual void ShowException(const std::exception& e) = 0;
  // The script's current file name (a file entry's DestName while its conditions run).
  virtual void SetCurrentFileName(const std::string& name) {}
  // Message 54 of the active messages ("Internal error: %1") with `detail` as %1.
  virtual std::string InternalErrorText(const std::string& detail) const { return "Internal error: " + detail; }
  // Lead bytes of the active code page, for adding a period to a text.
  virtual const TLeadByteSet& LeadBytes() const {
    static const TLeadByteSet none;
    return none;
  }
};

// An entry's condition strings (the same four in every entry kind).
struct TEntryConditions {
  std::string components, tasks, languages, check;
};

// The text an exception shows: its message, or the class name for a foreign one.
std::string ExceptionText(const std::exception& e);

// `componentsList` / `tasksList` are the wizard's selections, or null where that
// kind of condition must not be applied. Errors in the Components, Tasks and
// Languages expressions raise message 54 "Expression error '...'"; a failing
// Check is shown through the session and skips the entry.
bool ShouldProcessEntry(TEntryConditionSession& session, const TSimpleStringList* componentsList,
                        const TSimpleStringList* tasksList, const TEntryConditions& entry);

// A file entry: never with file option 19 (`skipAlways`); `ignoreCheck` for the
// disk-space estimate. `destName` is the script's current file name meanwhile.
bool ShouldProcessFileEntry(TEntryConditionSession& session, const TSimpleStringList* componentsList,
                            const TSimpleStringList* tasksList, const TEntryConditions& entry, bool skipAlways,
                            const std::string& destName, bool ignoreCheck);

enum class TSetupInstallMode { Normal, Silent, VerySilent };

// A run entry: run option 4 skips it in silent and very silent runs, option 5 in normal runs.
bool ShouldProcessRunEntry(TEntryConditionSession& session, const TSimpleStringList* componentsList,
                           const TSimpleStringList* tasksList, const TEntryConditions& entry,
                           bool skipIfSilent, bool skipIfNotSilent, TSetupInstallMode mode);

// An icon entry: skipped when the user chose no icons and the entry names no task.
bool ShouldProcessIconEntry(TEntryConditionSession& session, const TSimpleStringList* componentsList,
                            const TSimpleStringList* tasksList, bool noIcons, const TEntryConditions& entry);

// Runs a BeforeInstall or AfterInstall text ("MyProc('x', 1)"). Every failure is
// shown through the session and the installation goes on. `currentFileName`, when
// not empty, is the script's current file name during the call.
void ProcessBeforeAfterInstall(TEntryConditionSession& session, const std::string& text,
                               const std::string& currentFileName = {});

}  // namespace orvo
