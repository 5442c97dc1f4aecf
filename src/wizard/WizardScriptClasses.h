// Binds the script classes to the UI layer, the wizard and the script pages,
// and implements the page and form factories and the form functions. Programs
// with a wizard call it once before creating a script runner.
#pragma once
#include <functional>
#include <string>
#include <vector>

// windows.h defines "pascal" as a calling convention; the script library's
// namespace has that name.
#ifdef pascal
#undef pascal
#endif
#include "pascal/Runtime.h"

namespace orvo {

class TObject;

void InstallWizardScriptClasses();

// Members and functions of the layers above the wizard (the setup run's main
// form): bound like the wizard's own ones. Adding replaces an earlier one.
using TScriptClassMember = std::function<void(pascal::TNativeCall&, pascal::TMemberKind)>;
void AddScriptClassMember(const std::string& cls, const std::string& member, TScriptClassMember f);
void AddScriptClassFunction(const std::string& upperName, pascal::TNativeHandler f);
// An engine object as a call's result, under the nearest class the script knows.
void SetScriptResultObject(pascal::TNativeCall& c, TObject* o);

// The members of the declared script classes that reach nothing: neither a
// member bound here nor a property of the class's property table
// ("TCLASS.MEMBER", upper-case). Empty when every declared name is bound.
std::vector<std::string> UnboundScriptClassMembers();

}  // namespace orvo
