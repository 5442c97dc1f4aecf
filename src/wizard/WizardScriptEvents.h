// The wizard's calls into the package's script, in one place. Each call is
// made only when the package has a script; without one the documented
// default holds. Parameters go as text through the session's code runner
// (the runner converts them to the declared types).
#pragma once
#include <string>

namespace orvo::WizardScript {

bool Loaded();
// Optional events.
void CurPageChanged(int curPageID);
bool ShouldSkipPage(int pageID);           // default False
bool NextButtonClick(int curPageID);       // default True
bool BackButtonClick(int curPageID);       // default True
bool CheckPassword(const std::string& password);  // default False
bool HasUpdateReadyMemo();
std::string UpdateReadyMemo(const std::string& space, const std::string& newLine, const std::string& userInfo,
                            const std::string& dir, const std::string& type, const std::string& components,
                            const std::string& group, const std::string& tasks);
// Functions this edition requires of a script (a script error when missing);
// without a script their defaults hold: empty texts, False.
std::string GetDetailedVersion();
std::string ReturnInstallerLanguage();
bool IsFirstInstall();
void SetEULALang(const std::string& value);

}  // namespace orvo::WizardScript
